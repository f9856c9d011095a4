// archvane-view-snapshot --view settings-general|settings-search|settings-about|welcome|
//                               install-guide
//                        --output FILE [--appearance light|dark]
//                        [--language german|english] [--online]
//
// Shows one of the application's secondary windows with the given appearance and view
// language and saves a picture of it. The welcome sheet fetches its catalogue from an
// address on this machine where nothing listens, so it shows the built-in list without
// leaving the machine; --online makes its network monitor report a connection.

#include "coordinator/item_actions.h"
#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"
#include "platform/reachability_source.h"
#include "settings/fixed_links.h"
#include "settings/preferences.h"
#include "ui/brand.h"
#include "ui/rosetta_install_guide.h"
#include "ui/settings_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/view_text.h"
#include "ui/welcome_view.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

namespace {

using namespace archvane;

// Reports a connection as soon as it is started.
class AlwaysOnline : public ReachabilitySource {
public:
    void start() override
    {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT reported(true); }, Qt::QueuedConnection);
    }
    void stop() override {}
};

const QUrl kNowhere(QStringLiteral("http://127.0.0.1:9/"));

// The install guide's buttons do nothing in a picture.
class NoActions : public PlatformActions {
public:
    void revealInFileManager(const QString &) override {}
    void openUrl(const QUrl &) override {}
    void openTerminal() override {}
    void copyToClipboard(const QString &) override {}
    std::optional<QString> chooseSaveLocation(const QString &) override { return std::nullopt; }
    void showSaveFailure(const QString &, const QString &) override {}
    QStringList chooseFolders(const QString &) override { return {}; }
    void showFolderOffVolume(const QString &, const QString &) override {}
    void showNothingFoundInFolders(const QStringList &) override {}
    void showScanNotKept(const QString &) override {}
};

// The settings views in the order of the window's tabs.
const QStringList kSettingsTabs = {QStringLiteral("settings-general"),
                                   QStringLiteral("settings-search"),
                                   QStringLiteral("settings-about")};
const QStringList kViews =
    kSettingsTabs + QStringList{QStringLiteral("welcome"), QStringLiteral("install-guide")};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("view"), QStringLiteral("Window to show."), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("output"), QStringLiteral("PNG file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light or dark."),
                      QStringLiteral("mode"), QStringLiteral("light")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("german or english."),
                      QStringLiteral("language"), QStringLiteral("german")});
    parser.addOption({QStringLiteral("online"), QStringLiteral("Report a network connection.")});
    parser.process(app);
    const QString view = parser.value(QStringLiteral("view"));
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty() || !kViews.contains(view)) {
        std::fprintf(stderr,
                     "usage: archvane-view-snapshot --view %s --output FILE "
                     "[--appearance light|dark] [--language german|english] [--online]\n",
                     qPrintable(kViews.join(u'|')));
        return 2;
    }

    installApplicationIcon();
    applyAppearance(appearanceModeFromSerialized(parser.value(QStringLiteral("appearance"))));
    ViewLanguage::instance().setLanguage(
        appLanguageFromSerialized(parser.value(QStringLiteral("language"))));

    // The guide needs only the platform actions, which do nothing here.
    NoActions actions;
    ItemActions itemActions(actions);
    // The settings window shows the stored scan options; no cache is read.
    ScanCoordinator coordinator(ScanCacheStore(std::nullopt), actions);
    std::unique_ptr<QWidget> window;
    if (view == QLatin1String("install-guide")) {
        window = std::make_unique<RosettaInstallGuide>(
            itemActions, QStringLiteral("softwareupdate --install-rosetta"));
    } else if (view == QLatin1String("welcome")) {
        WelcomeServices services;
        services.makerSite = kNowhere;
        services.openUrl = [](const QUrl &) {};
        if (parser.isSet(QStringLiteral("online")))
            services.makeMonitor = [] {
                return std::make_unique<NetworkMonitor>(std::make_unique<AlwaysOnline>());
            };
        window = std::make_unique<WelcomeView>(std::move(services));
    } else {
        auto settings = std::make_unique<SettingsView>(
            coordinator, fixedLinksFor(QUrl(QStringLiteral("https://quillmere.de"))),
            SettingsActions{.openUrl = [](const QUrl &) {}, .relaunch = [] { return true; }});
        settings->tabs()->setCurrentIndex(int(kSettingsTabs.indexOf(view)));
        window = std::move(settings);
    }
    window->show();

    // Long enough for the refused catalogue request and the icons' placeholders.
    int status = 1;
    QTimer::singleShot(1500, [&] {
        status = window->grab().save(output) ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "archvane-view-snapshot: cannot write %s\n", qPrintable(output));
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
