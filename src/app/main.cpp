#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"
#include "settings/endpoints.h"
#include "settings/preferences.h"
#include "ui/brand.h"
#include "ui/content_view.h"
#include "ui/desktop_platform_actions.h"
#include "ui/screenshot.h"
#include "ui/settings_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/welcome_view.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct LaunchOptions {
    archvane::ScanLocations locations;
    std::optional<QString> screenshot;
};

// "--root DIR" and "--home DIR" as in the command-line program, and "--screenshot FILE".
// Everything else (the demo-data arguments among them) is left for the coordinator.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList &arguments)
{
    LaunchOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool takesValue =
            argument == u"--root"_s || argument == u"--home"_s || argument == u"--screenshot"_s;
        if (!takesValue)
            continue;
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "archvane: %s needs a value\n", qPrintable(argument));
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (argument == u"--screenshot"_s) {
            options.screenshot = QFileInfo(value).absoluteFilePath();
            continue;
        }
        const QFileInfo folder(value);
        if (!folder.isDir()) {
            std::fprintf(stderr, "archvane: %s %s: no such folder\n", qPrintable(argument),
                         qPrintable(value));
            return std::nullopt;
        }
        if (argument == u"--root"_s)
            options.locations.root = folder.absoluteFilePath();
        else
            options.locations.home = folder.absoluteFilePath();
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Archvane"_s);
    QApplication::setApplicationName(u"Archvane"_s);
    QApplication::setApplicationVersion(QStringLiteral(ARCHVANE_VERSION));

    // "--store-endpoint URL" and "--maker-site URL" first: the fixed links of this run are
    // built from the maker site.
    const archvane::Result<QStringList> arguments =
        archvane::takeEndpointOptions(QApplication::arguments());
    if (!arguments) {
        std::fprintf(stderr, "archvane: %s\n", qPrintable(arguments.error().message));
        return 2;
    }
    const std::optional<LaunchOptions> options = parseLaunchOptions(*arguments);
    if (!options)
        return 2;

    archvane::applyLanguageAtStart();
    archvane::applyAppearance(archvane::storedAppearanceMode());
    archvane::installApplicationIcon();

    archvane::DesktopPlatformActions actions;
    archvane::ScanCoordinatorSetup setup;
    setup.locations = options->locations;
    archvane::ScanCoordinator coordinator(archvane::ScanCacheStore(), actions, setup);

    archvane::ContentView window(coordinator, *arguments);
    QObject::connect(&window, &archvane::ContentView::settingsRequested,
                     [] { archvane::showSettingsWindow(); });
    // A new sheet, with its own network monitor, at every start.
    window.setWelcomeSheetFactory([](std::function<void()> onDismiss) {
        auto *welcome = new archvane::WelcomeView;
        QObject::connect(welcome, &QDialog::accepted, welcome, std::move(onDismiss));
        return static_cast<QDialog *>(welcome);
    });
    if (options->screenshot)
        archvane::takeScreenshotWhenReady(window, coordinator, *options->screenshot);
    window.show();
    return app.exec();
}
