/*
 * Drives the welcome sheet as a user would, against a local HTTP server and a reachability source
 * controlled by the test. openSheet() wires both into WelcomeServices, shows the sheet and returns
 * once the catalogue fetch has ended and the first path report has been delivered. The tests then
 * click, press keys or change the online state and look at the rows, the opened URLs and the
 * monitor. Opened URLs are collected in a list instead of reaching a browser.
 */
#include "ui/welcome_view.h"

#include "platform/reachability_source.h"
#include "support/http_test_server.h"
#include "support/isolated_settings.h"
#include "support/qt_printers.h"
#include "ui/app_icon_view.h"
#include "ui/view_text.h"
#include "widget_application.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace archvane;

namespace {

// A path report the test decides, delivered like a real one: after start(), on the loop.
class ScriptedReachability : public ReachabilitySource {
public:
    explicit ScriptedReachability(bool online) : m_online(online) {}
    void start() override
    {
        ++starts;
        // The queued call lets start() return before the report goes out, so the sheet has to cope
        // with a time in which the state is unknown. The value is read on delivery, not when
        // start() runs, and the call is dropped if this object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT reported(m_online); }, Qt::QueuedConnection);
    }
    void stop() override { ++stops; }
    // Unlike start(), this emits inside the call. The value is stored as well, so a report still
    // in the queue carries the new state.
    void setOnline(bool online)
    {
        m_online = online;
        Q_EMIT reported(online);
    }
    // The counters tell a monitor that was started or stopped once from one that was started or
    // stopped repeatedly.
    int starts = 0;
    int stops = 0;

private:
    bool m_online;
};

QByteArray pngIcon()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x99, 0x66));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class WelcomeViewTest : public ::testing::Test {
protected:
    // Returns a sheet that has settled, so callers can check it without further waiting. The
    // services hold lambdas that use this fixture; the sheet must not outlive it, which holds as
    // long as tests keep it in a local variable.
    std::unique_ptr<WelcomeView> openSheet(const QUrl &site, bool online)
    {
        WelcomeServices services;
        services.makerSite = site;
        services.openUrl = [this](const QUrl &url) { opened << url; };
        services.makeMonitor = [this, online] {
            auto source = std::make_unique<ScriptedReachability>(online);
            // The monitor takes ownership of the source, so a plain pointer is kept for the test.
            // It is valid only as long as that source lives, and the next openSheet() call
            // overwrites it.
            reachability = source.get();
            return std::make_unique<NetworkMonitor>(std::move(source));
        };
        auto view = std::make_unique<WelcomeView>(std::move(services));
        // The spy is attached before show(), so that a signal sent while the sheet opens is not
        // missed.
        QSignalSpy fetched(view.get(), &WelcomeView::appsChanged);
        view->show();
        EXPECT_TRUE(fetched.wait(10'000)) << "the catalogue fetch finishes";
        QCoreApplication::processEvents(); // the first path report
        return view;
    }

    // Before the server, which would otherwise make an application without widgets.
    QApplication &app = test::widgetApplication();
    test::IsolatedSettings settings;
    test::HttpTestServer server;
    QList<QUrl> opened;
    ScriptedReachability *reachability = nullptr;
};

TEST_F(WelcomeViewTest, OfflineTheListIsHiddenThoughTheBuiltInListIsLoaded)
{
    // The refused connection makes the fetch fail. The sheet still reports appsChanged, which
    // openSheet() waits for, and keeps the built-in apps.
    const QUrl unreachable = test::HttpTestServer::refusedUrl();
    const auto view = openSheet(unreachable, false);

    EXPECT_EQ(view->apps(), builtInApps());
    EXPECT_FALSE(view->appList()->isVisible());
    EXPECT_TRUE(view->appRows().isEmpty()) << "no rows, so no icon requests, while hidden";
    EXPECT_TRUE(view->moreAppsLink()->isVisible());
    QTest::mouseClick(view->moreAppsLink(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), fixedLinksFor(unreachable).welcomeWebSite);
}

TEST_F(WelcomeViewTest, OnlineTheCatalogueEntriesAreShownInFileOrder)
{
    server.setReply(QStringLiteral("/icon.png"), test::HttpTestServer::Reply::ok(pngIcon()));
    // One usable entry and three with a broken, file or javascript address. The last has no icon
    // key at all, the second an explicit null. All four must still become rows.
    const QByteArray catalogue = R"([
        {"name": "Lumen", "tagline": "Licht für Notizen", "url": "https://maker.test/lumen",
         "icon": ")" + server.url(QStringLiteral("/icon.png")).toEncoded() +
                                 R"("},
        {"name": "Kiln", "tagline": "Brennt Listen", "url": "http://[kaputt", "icon": null},
        {"name": "Leck", "tagline": "Liest mit", "url": "file:///etc/passwd",
         "icon": "file:///etc/passwd"},
        {"name": "Skript", "tagline": "Läuft mit", "url": "javascript:void"}
    ])";
    server.setReply(QStringLiteral("/apps.json"), test::HttpTestServer::Reply::ok(catalogue));

    const auto view = openSheet(server.url(), true);

    ASSERT_TRUE(view->appList()->isVisible());
    const QList<LinkButton *> rows = view->appRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(view->apps().at(0).name, QStringLiteral("Lumen"));
    EXPECT_EQ(view->apps().at(1).name, QStringLiteral("Kiln"));

    // The first icon loads from the server; the second entry has none and keeps the placeholder,
    // as does the one whose icon is a local file.
    auto *firstIcon = rows.at(0)->findChild<AppIconView *>();
    auto *secondIcon = rows.at(1)->findChild<AppIconView *>();
    auto *localIcon = rows.at(2)->findChild<AppIconView *>();
    ASSERT_TRUE(firstIcon && secondIcon && localIcon);
    // The icon may have arrived while openSheet() was waiting. Its signal would then be over, and
    // waiting for it would time out, so the image is checked first.
    if (!firstIcon->hasImage()) {
        QSignalSpy loaded(firstIcon, &AppIconView::loadFinished);
        ASSERT_TRUE(loaded.wait(10'000));
    }
    EXPECT_TRUE(firstIcon->hasImage());
    EXPECT_FALSE(secondIcon->hasImage());
    EXPECT_FALSE(localIcon->hasImage());

    // An entry URL that is no valid http(s) URL opens the site root instead.
    for (LinkButton *row : rows)
        QTest::mouseClick(row, Qt::LeftButton);
    // The rows were clicked in order, so opened.at(i) belongs to apps().at(i). Index 0 is the one
    // valid address, and the loop below starts at 1.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened.at(0), QUrl(QStringLiteral("https://maker.test/lumen")));
    for (qsizetype i = 1; i < opened.size(); ++i)
        EXPECT_EQ(opened.at(i), server.url(QStringLiteral("/")))
            << view->apps().at(i).url.toStdString();

    // The online state decides continuously.
    reachability->setOnline(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->appList()->isVisible());
    reachability->setOnline(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->appList()->isVisible());
    // The list comes back with the same four rows; adding them again without clearing would give
    // eight.
    EXPECT_EQ(view->appRows().size(), 4);
}

TEST_F(WelcomeViewTest, ReturnClosesTheSheetAndStopsItsMonitor)
{
    server.setReply(QStringLiteral("/apps.json"), test::HttpTestServer::Reply::ok("[]"));
    const auto view = openSheet(server.url(), true);
    EXPECT_EQ(view->apps(), builtInApps()) << "an empty catalogue falls back to the built-in list";
    // Kept aside because the second openSheet() points reachability at another source.
    ScriptedReachability *first = reachability;
    ASSERT_TRUE(view->network()->isStarted());
    EXPECT_EQ(first->starts, 1);

    QTest::keyClick(view.get(), Qt::Key_Return);

    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->result(), QDialog::Accepted);
    EXPECT_FALSE(view->network()->isStarted());
    EXPECT_EQ(first->stops, 1);

    // Reopening: a new sheet with a new monitor, and the catalogue is fetched again.
    const auto again = openSheet(server.url(), true);
    // The closed sheet is still held by view, so the first source is alive and its address cannot
    // have been reused. That makes comparing the pointers meaningful.
    EXPECT_NE(reachability, first);
    EXPECT_TRUE(again->network()->isStarted());
    int catalogueRequests = 0;
    // Only catalogue requests count, one for each opened sheet, whatever else was asked of the
    // server.
    for (const auto &request : server.requests())
        catalogueRequests += request.target == "/apps.json";
    EXPECT_EQ(catalogueRequests, 2);
}

} // namespace
