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
#include "ui/view_text.h"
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

// The app's own options, as a launch reads them and --help lists them.
struct LaunchParser {
    LaunchParser()
    {
        locationOptions.addTo(parser);
        endpointOptions.addTo(parser);
        parser.addOptions({screenshot, windowSize, version, help});
    }

    QCommandLineParser parser;
    archvane::LocationOptions locationOptions;
    const archvane::EndpointOptions endpointOptions;
    const QCommandLineOption screenshot{
        u"screenshot"_s, archvane::viewText("Ein Bild des Fensters sichern."), u"FILE"_s};
    const QCommandLineOption windowSize{
        u"window-size"_s, archvane::viewText("Die Größe des Fensters, z. B. 1180x720."),
        u"WIDTHxHEIGHT"_s};
    const QCommandLineOption version{u"version"_s, archvane::viewText("Die Version zeigen.")};
    const QCommandLineOption help{QStringList{u"h"_s, u"help"_s},
                                  archvane::viewText("Diese Hilfe zeigen.")};
};

// "--root DIR" and "--home DIR" as in the command-line program, the endpoint options, and
// "--screenshot FILE" with "--window-size WIDTHxHEIGHT". Everything else (the demo-data arguments
// among them) is left for the coordinator and the platform. The endpoints become the override of
// this run first thing: the fixed links of this run are built from the maker site.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList &arguments)
{
    LaunchParser launch;
    QCommandLineParser &parser = launch.parser;
    std::optional<QString> error;
    // Options of others pass; a value missing after one of ours then reads as empty, which
    // our options refuse.
    if (!parser.parse(arguments) && parser.unknownOptionNames().isEmpty())
        error = parser.errorText();
    if (!error)
        error = launch.locationOptions.read(parser);
    if (!error)
        error = launch.locationOptions.notAMacVolume();
    if (!error)
        error = launch.endpointOptions.read(parser);
    if (error) {
        std::fprintf(stderr, "archvane: %s\n", qPrintable(*error));
        return std::nullopt;
    }
    LaunchOptions options{launch.locationOptions.locations(), std::nullopt, std::nullopt};
    if (parser.isSet(launch.screenshot))
        options.screenshot = QFileInfo(parser.value(launch.screenshot)).absoluteFilePath();
    if (parser.isSet(launch.windowSize)) {
        const QStringList sides = parser.value(launch.windowSize).split(u'x');
        bool wide = false;
        bool high = false;
        const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
        const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
        if (!wide || !high || width <= 0 || height <= 0) {
            std::fprintf(stderr, "archvane: --window-size: not WIDTHxHEIGHT: %s\n",
                         qPrintable(parser.value(launch.windowSize)));
            return std::nullopt;
        }
        options.windowSize = QSize(width, height); // the window's minimum still holds
    }
    return options;
}

void nameTheApplication()
{
    QCoreApplication::setOrganizationName(u"Archvane"_s);
    QCoreApplication::setApplicationName(u"Archvane"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ARCHVANE_VERSION));
}

// The options in the language of the app's settings, without a window (nor a display).
int printHelp(int argc, char *argv[])
{
    QCoreApplication core(argc, argv);
    nameTheApplication();
    archvane::applyLanguageAtStart();
    LaunchParser launch; // its texts bring Qt's own for the parser's headings

    // The parser names the program's path; the usage names the program.
    QString text = launch.parser.helpText();
    text.replace(0, text.indexOf(u'\n'),
                 archvane::viewText("Aufruf: %1 [Optionen]", u"archvane"_s));
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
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
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return printHelp(argc, argv);
    }
    QApplication app(argc, argv);
    nameTheApplication();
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
    archvane::ScanCoordinator coordinator(
        archvane::ScanCacheStore(archvane::ScanCacheStore::cacheFileFor(setup.locations)), actions,
        setup);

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
