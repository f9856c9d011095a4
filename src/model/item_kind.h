#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// The kind of a scanned object. The order is the order of the sidebar's kind list.
enum class ItemKind : quint8 {
    application,
    embeddedHelper,
    commandLineTool,
    launchService,
    audioPlugin,
    systemExtension,
    runtime, // a language runtime, one version of a version manager, a conda environment
    package, // the native code of a project's package, found by scanning chosen folders
    other
};

// How many kinds there are (a table indexed by kind has this size).
inline constexpr size_t kItemKindCount = static_cast<size_t>(ItemKind::other) + 1;

QList<ItemKind> allItemKinds();
QString serializedName(ItemKind kind);
std::optional<ItemKind> itemKindFromSerialized(QAnyStringView name);
QString displayName(ItemKind kind);  // "Programme", … in the start-up language
QString singularName(ItemKind kind); // "Programm", …: the kind of one item
// One item of the kind as the texts about it name it: at the start of a sentence ("Diese
// App", "Dieses Paket") and inside one ("die App", "das Paket").
QString thisItemPhrase(ItemKind kind);
QString theItemPhrase(ItemKind kind);
QString symbolName(ItemKind kind); // "app.badge", "terminal", …

} // namespace archvane
