#include "updates/appcast.h"

#include "platform/strings.h"
#include "updates/fetch_failure.h"
#include "updates/version_compare.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QXmlStreamReader>

namespace archvane {
namespace {

const QString kItem = QStringLiteral("item");
const QString kEnclosure = QStringLiteral("enclosure");
const QString kVersion = QStringLiteral("sparkle:version");
const QString kShortVersion = QStringLiteral("sparkle:shortVersionString");
// The reader keeps a record per open element; real feeds nest a handful deep.
constexpr int kMaxElementDepth = 256;

QString sortKey(const AppcastEntry &entry)
{
    return entry.version.value_or(entry.shortVersion.value_or(QStringLiteral("0")));
}

} // namespace

void AppcastParser::startElement(const QString &name, const QMap<QString, QString> &attributes)
{
    m_currentText.clear();
    if (name == kItem) {
        m_current = AppcastEntry{};
    } else if (name == kEnclosure && m_current && !attributes.isEmpty()) {
        if (const auto it = attributes.find(kVersion); it != attributes.end())
            m_current->version = *it;
        if (const auto it = attributes.find(kShortVersion); it != attributes.end())
            m_current->shortVersion = *it;
    }
}

void AppcastParser::characters(const QString &text) { m_currentText += text; }

void AppcastParser::endElement(const QString &name)
{
    const QString text = m_currentText.trimmed();
    if (m_current) {
        if (name == kVersion && !text.isEmpty()) {
            m_current->version = text;
        } else if (name == kShortVersion && !text.isEmpty()) {
            m_current->shortVersion = text;
        } else if (name == kItem) {
            m_entries.append(*m_current);
            m_current.reset();
        }
    }
    m_currentText.clear();
}

std::optional<AppcastEntry> latestEntry(const QByteArray &feed)
{
    AppcastParser parser;
    QXmlStreamReader reader(feed);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxElementDepth) {
                reader.raiseError(QStringLiteral("elements nested too deep"));
                break;
            }
            QMap<QString, QString> attributes;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                attributes.insert(attribute.qualifiedName().toString(),
                                  attribute.value().toString());
            parser.startElement(reader.qualifiedName().toString(), attributes);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                parser.characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            parser.endElement(reader.qualifiedName().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || parser.entries().isEmpty())
        return std::nullopt;
    const QList<AppcastEntry> &entries = parser.entries();
    const AppcastEntry *best = &entries.first();
    for (const AppcastEntry &entry : entries) {
        if (isNewer(sortKey(entry), sortKey(*best)))
            best = &entry;
    }
    return *best;
}

UpdateCheckResult appcastResult(const HttpResponse &response,
                                const std::optional<QString> &currentVersion,
                                const std::optional<QString> &currentBuild)
{
    if (const std::optional<UpdateCheckResult> failure = fetchFailure(response))
        return *failure;
    const std::optional<AppcastEntry> entry = latestEntry(response.body);
    if (!entry)
        return UpdateCheckResult::failed(localized("Appcast nicht lesbar"));
    if (!currentVersion && !currentBuild)
        return installedVersionUnknown();
    const QString shown =
        entry->shortVersion.value_or(entry->version.value_or(QStringLiteral("?")));
    bool newer = false; // also when the feed has nothing to compare with what is installed
    if (currentBuild && entry->version)
        newer = isNewer(*entry->version, *currentBuild);
    else if (currentVersion && entry->shortVersion)
        newer = isNewer(*entry->shortVersion, *currentVersion);
    return newer ? UpdateCheckResult::updateAvailable(shown) : UpdateCheckResult::upToDate(shown);
}

void checkAppcast(const QUrl &feedURL, const std::optional<QString> &currentVersion,
                  const std::optional<QString> &currentBuild, QObject *context,
                  std::function<void(UpdateCheckResult)> done, const RequestLimits &limits)
{
    QPointer<QObject> guard(context);
    httpGet(feedURL, limits, context, [=, done = std::move(done)](const HttpResponse &response) {
        if (!guard)
            return;
        // A feed may be tens of megabytes: parse it off the caller's (UI) thread.
        QtConcurrent::run([=] {
            return appcastResult(response, currentVersion, currentBuild);
        }).then(guard.data(), done);
    });
}

} // namespace archvane
