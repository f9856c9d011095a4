/*
 * Builds two fixed items and, when the launch arguments ask for it, feeds them to the session in
 * place of a scan. A second argument then drives the selection and the filters of the result list
 * through a fixed sequence. The second argument has no effect without the first.
 */
#include "coordinator/demo_seed.h"

#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"

namespace archvane {
namespace {

const QString kSeedArgument = QStringLiteral("UITEST_SEED_DATA");
const QString kAutomateFilterArgument = QStringLiteral("UITEST_AUTOMATE_PROGRAM_FILTER");

ScanItem demoItem(const QString &name, CPUArch arch, CompatibilityStatus status,
                  const QString &identifier, const QString &version, const QString &build,
                  const QString &category, qint64 size)
{
    ScanItem item;
    item.name = name;
    item.path = QStringLiteral("/Applications/%1.app").arg(name);
    item.kind = ItemKind::application;
    item.architecture = {{arch}, true};
    item.status = status;
    item.bundleIdentifier = identifier;
    item.version = version;
    item.buildNumber = build;
    // Vendor and kind are the same for both items, so with the application filter set the vendor
    // list holds "Example" with a count of 2.
    item.vendor = QStringLiteral("Example");
    item.teamIdentifier = QStringLiteral("ABCDE12345");
    item.categoryDescription = category;
    item.sizeOnDisk = size;
    item.lastModified = QDateTime::currentDateTimeUtc();
    item.updateSource = UpdateSource::developerID;
    return item;
}

} // namespace

QList<ScanItem> demoItems()
{
    return {demoItem(QStringLiteral("Demo Intel App"), CPUArch::x86_64,
                     CompatibilityStatus::needsRosetta, QStringLiteral("com.example.demo-intel"),
                     QStringLiteral("1.0"), QStringLiteral("100"), QStringLiteral("Produktivität"),
                     10240000),
            demoItem(QStringLiteral("Demo Native App"), CPUArch::arm64, CompatibilityStatus::native,
                     QStringLiteral("com.example.demo-native"), QStringLiteral("2.0"),
                     QStringLiteral("200"), QStringLiteral("Entwicklung"), 22000000)};
}

void loadDemoSeedIfRequested(const QStringList &launchArguments, ScanSession &session,
                             ResultList &results)
{
    if (!launchArguments.contains(kSeedArgument))
        return;
    session.adoptResult(demoItems(), QDateTime::currentDateTimeUtc());
    session.logEvent(QStringLiteral("ui_test_seed_loaded"));
    if (!launchArguments.contains(kAutomateFilterArgument))
        return;

    // Read after adoptResult, since the sequence works on what the result list holds by then, not
    // on demoItems() itself.
    const QList<ScanItem> &items = results.items();
    // first() must not be called on an empty list; the selection is cleared instead.
    results.setSelection(items.isEmpty() ? std::nullopt : std::optional(items.first().id));
    results.setKindFilter(ItemKind::application);
    // The result list emits signals but writes no log, so each step logs its own event, whether or
    // not the setter changed anything.
    session.logEvent(QStringLiteral("kind_filter_changed"));
    results.setStatusFilter(StatusFilter::all);
    session.logEvent(QStringLiteral("status_filter_changed"));
    // Clearing the kind also clears a vendor filter, as vendors are offered only within a kind.
    results.setKindFilter(std::nullopt);
    session.logEvent(QStringLiteral("kind_filter_changed"));
    session.logEvent(QStringLiteral("ui_test_program_filter_completed"));
}

} // namespace archvane
