#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"
#include "scan/location_options.h"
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
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSize>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct LaunchOptions {
    archvane::ScanLocations locations;
    std::optional<QString> screenshot;
    std::optional<QSize> windowSize;
};

// "--root DIR" and "--home DIR" as in the command-line program, the endpoint options, and
// "--screenshot FILE" with "--window-size WIDTHxHEIGHT". Everything else (the demo-data arguments
// among them) is left for the coordinator and the platform. The endpoints become the override of
// this run first thing: the fixed links of this run are built from the maker site.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    archvane::LocationOptions locationOptions;
    locationOptions.addTo(parser);
    const archvane::EndpointOptions endpointOptions;
    endpointOptions.addTo(parser);
    const QCommandLineOption screenshot(u"screenshot"_s, u"Save a picture of the window."_s,
                                        u"FILE"_s);
    const QCommandLineOption windowSize(u"window-size"_s, u"The window's size, e.g. 1180x720."_s,
                                        u"WIDTHxHEIGHT"_s);
    parser.addOptions({screenshot, windowSize});
    std::optional<QString> error;
    // Options of others pass; a value missing after one of ours then reads as empty, which
    // our options refuse.
    if (!parser.parse(arguments) && parser.unknownOptionNames().isEmpty())
        error = parser.errorText();
    if (!error)
        error = locationOptions.read(parser);
    if (!error)
        error = locationOptions.notAMacVolume();
    if (!error)
        error = endpointOptions.read(parser);
    if (error) {
        std::fprintf(stderr, "archvane: %s\n", qPrintable(*error));
        return std::nullopt;
    }
    LaunchOptions options{locationOptions.locations(), std::nullopt, std::nullopt};
    if (parser.isSet(screenshot))
        options.screenshot = QFileInfo(parser.value(screenshot)).absoluteFilePath();
    if (parser.isSet(windowSize)) {
        const QStringList sides = parser.value(windowSize).split(u'x');
        bool wide = false;
        bool high = false;
        const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
        const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
        if (!wide || !high || width <= 0 || height <= 0) {
            std::fprintf(stderr, "archvane: --window-size: not WIDTHxHEIGHT: %s\n",
                         qPrintable(parser.value(windowSize)));
            return std::nullopt;
        }
        options.windowSize = QSize(width, height); // the window's minimum still holds
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application object: it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("archvane %s\n", ARCHVANE_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Archvane"_s);
    QApplication::setApplicationName(u"Archvane"_s);
    QApplication::setApplicationVersion(QStringLiteral(ARCHVANE_VERSION));
    // The installed desktop entry (resources/linux): the desktop shows its name and icon
    // for our windows (the Wayland app id, the X11 window class).
    QGuiApplication::setDesktopFileName(u"de.quillmere.archvane"_s);

    // First, so that even a message about the options is in the start-up language.
    archvane::applyLanguageAtStart();
    const QStringList arguments = QApplication::arguments();
    const std::optional<LaunchOptions> options = parseLaunchOptions(arguments);
    if (!options)
        return 2;

    archvane::applyAppearance(archvane::storedAppearanceMode());
    archvane::installApplicationIcon();

    archvane::DesktopPlatformActions actions;
    archvane::ScanCoordinatorSetup setup;
    setup.locations = options->locations;
    archvane::ScanCoordinator coordinator(archvane::ScanCacheStore(), actions, setup);

    archvane::ContentView window(coordinator, arguments);
    QObject::connect(&window, &archvane::ContentView::settingsRequested,
                     [&coordinator] { archvane::showSettingsWindow(coordinator); });
    // A new sheet, with its own network monitor, at every start.
    window.setWelcomeSheetFactory([](std::function<void()> onDismiss) {
        auto *welcome = new archvane::WelcomeView;
        QObject::connect(welcome, &QDialog::accepted, welcome, std::move(onDismiss));
        return static_cast<QDialog *>(welcome);
    });
    if (options->windowSize)
        window.resize(*options->windowSize);
    if (options->screenshot)
        archvane::takeScreenshotWhenReady(window, coordinator, *options->screenshot);
    window.show();
    return app.exec();
}
