#pragma once

#include <QAnyStringView>
#include <QString>

namespace archvane {

// The state of an item's last update check, with its payload (a version or a reason).
class UpdateCheckResult {
public:
    enum class Case { notChecked, checking, upToDate, updateAvailable, noFeed, failed };

    UpdateCheckResult() = default;
    static UpdateCheckResult notChecked() { return {Case::notChecked, {}}; }
    static UpdateCheckResult checking() { return {Case::checking, {}}; }
    static UpdateCheckResult upToDate(const QString &latest) { return {Case::upToDate, latest}; }
    static UpdateCheckResult updateAvailable(const QString &latest)
    {
        return {Case::updateAvailable, latest};
    }
    static UpdateCheckResult noFeed() { return {Case::noFeed, {}}; }
    static UpdateCheckResult failed(const QString &reason) { return {Case::failed, reason}; }

    Case kind() const { return m_case; }
    // The version of upToDate / updateAvailable, the reason of failed; empty otherwise.
    const QString &payload() const { return m_payload; }

    // "—", "Prüfe …", "Aktuell (1.2)", "Update verfügbar → 1.3", "Keine Quelle", "Fehler: …"
    QString displayText() const;

    bool operator==(const UpdateCheckResult &) const = default;

private:
    UpdateCheckResult(Case c, QString payload) : m_case(c), m_payload(std::move(payload)) {}

    Case m_case = Case::notChecked;
    QString m_payload;
};

QString serializedName(UpdateCheckResult::Case c);
std::optional<UpdateCheckResult::Case> updateCheckCaseFromSerialized(QAnyStringView name);

size_t qHash(const UpdateCheckResult &result, size_t seed = 0);

} // namespace archvane
