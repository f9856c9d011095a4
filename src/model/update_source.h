#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// How an object is updated. homebrew: a formula of the Homebrew that installed it.
enum class UpdateSource : quint8 {
    macAppStore,
    sparkle,
    developerID,
    unsigned_,
    homebrew,
    unknown
};

QList<UpdateSource> allUpdateSources();
QString serializedName(UpdateSource source); // "unsigned" for unsigned_
std::optional<UpdateSource> updateSourceFromSerialized(QAnyStringView name);
QString displayName(UpdateSource source);

} // namespace archvane
