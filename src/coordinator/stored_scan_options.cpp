#include "coordinator/stored_scan_options.h"

#include "settings/preferences.h"

#include <QSettings>

#include <array>
#include <utility>

namespace archvane {
namespace {

const QString kGroup = QStringLiteral("scanOptions");

// The settings key of each switch; the names of their JSON form.
const std::array<std::pair<const char *, bool ScanOptions::*>, 6> kSwitches{{
    {"includeApplications", &ScanOptions::includeApplications},
    {"includeSystemApps", &ScanOptions::includeSystemApps},
    {"includeCommandLineTools", &ScanOptions::includeCommandLineTools},
    {"includeLaunchServices", &ScanOptions::includeLaunchServices},
    {"includeAudioPlugins", &ScanOptions::includeAudioPlugins},
    {"includeExtensions", &ScanOptions::includeExtensions},
}};

} // namespace

std::optional<ScanOptions> storedScanOptions()
{
    const auto settings = applicationSettings();
    if (!settings->childGroups().contains(kGroup))
        return std::nullopt;
    settings->beginGroup(kGroup);
    ScanOptions options;
    for (const auto &[key, member] : kSwitches) {
        // A value that is not a plain true or false (an edited file) keeps the default.
        const QString text = settings->value(QLatin1String(key)).toString();
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            options.*member = text == QLatin1String("true");
    }
    return options;
}

void storeScanOptions(const ScanOptions &options)
{
    const auto settings = applicationSettings();
    settings->beginGroup(kGroup);
    for (const auto &[key, member] : kSwitches)
        settings->setValue(QLatin1String(key), options.*member);
}

} // namespace archvane
