#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// The kind of a scanned object. The order is the order of the sidebar's kind list.
enum class ItemKind {
    application,
    embeddedHelper,
    commandLineTool,
    launchService,
    audioPlugin,
    systemExtension,
    other
};

QList<ItemKind> allItemKinds();
QString serializedName(ItemKind kind);
std::optional<ItemKind> itemKindFromSerialized(QAnyStringView name);
QString displayName(ItemKind kind); // "Programme", … in the start-up language
QString symbolName(ItemKind kind);  // "app.badge", "terminal", …

} // namespace archvane
