/*
 * Runs DesktopPlatformActions inside a Qt application and catches its outward effects in the
 * process: URL handlers collect what would be opened, an object on a private bus plays the file
 * manager, and a shell script plays the terminal. The fixture installs the handlers before a test,
 * removes them afterwards and ends the bus daemon if one was started. The two reveal tests start
 * the bus first, because Qt connects to the session bus once and keeps that connection. The box
 * and dialog tests build a window of their own and restore German at the end, since the language
 * is shared state.
 */
#include "ui/desktop_platform_actions.h"

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/view_text.h"
#include "widget_application.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// Receives what the desktop services would hand to other applications.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // The handlers find this slot through the string "open", so a rename compiles but breaks the
    // lookup at run time.
    void open(const QUrl &url) { urls << url; }
};

// A file manager on the test's own bus that records what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // Q_SCRIPTABLE puts the slot on the bus, as the object is registered with
    // ExportScriptableSlots. Its name and its two parameters, a string list and a string, are what
    // a D-Bus caller has to match.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
};

// Each test starts a private session bus before the process first talks to one.
class DesktopPlatformActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::widgetApplication();
        // With a handler for its scheme, a URL goes to opened instead of to a program on the
        // desktop. A scheme missing from this list would still go out.
        for (const char *scheme : {"file", "https", "macappstore"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    }
    void TearDown() override
    {
        // The handler table belongs to the process, while opened dies with the fixture.
        for (const char *scheme : {"file", "https", "macappstore"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Tests without a bus never start the process and skip this. Waiting after the kill lets
        // the daemon end before QProcess is destroyed.
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished();
        }
    }

    // The address of a fresh bus daemon, set as the session bus of this process.
    QString startSessionBus()
    {
        // With --nofork the daemon stays the direct child of bus, so killing bus ends it. The
        // address goes to file descriptor 1, the output that is read below.
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        // A program that cannot be started and one that prints nothing within five seconds both
        // give an empty address, on which the callers skip their test.
        if (!bus.waitForStarted() || !bus.waitForReadyRead(5000))
            return {};
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        return address;
    }

    // The box a failed save of the report opens over the shown window.
    static QMessageBox *failedSaveBox(QWidget &window, DesktopPlatformActions &overWindow)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        overWindow.showSaveFailure(u"/proc/rosetta-bericht.csv"_s, u"Permission denied"_s);
        // The box has to be a child of the window and still open when showSaveFailure returns; a
        // call that blocked until the box was closed would not get here.
        return window.findChild<QMessageBox *>();
    }

    OpenedUrls opened;
    QProcess bus;
    DesktopPlatformActions actions;
};

TEST_F(DesktopPlatformActionsTest, revealsTheItemThroughTheDesktopFileManager)
{
    const QString address = startSessionBus();
    if (address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    // A second, named connection puts the fake on the same daemon. It lives in this process, so
    // the event loop has to run before a call reaches it.
    QDBusConnection service = QDBusConnection::connectToBus(address, u"file-manager"_s);
    FakeFileManager fileManager;
    // The object goes first: whoever sees the service name on the bus then already finds the
    // object behind it.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.FileManager1"_s));

    actions.revealInFileManager(u"/Applications/Ä & B.app"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown,
              QStringList{QUrl::fromLocalFile(u"/Applications/Ä & B.app"_s).toString()});
    // One more round of events gives a late fallback the chance to show up before the list is
    // expected to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.urls.isEmpty()); // no fallback when the file manager answered
    QDBusConnection::disconnectFromBus(u"file-manager"_s);
}

TEST_F(DesktopPlatformActionsTest, opensTheFolderWhenNoFileManagerAnswers)
{
    if (startSessionBus().isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    actions.revealInFileManager(u"/Applications/Tool.app/Contents/MacOS/tool"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !opened.urls.isEmpty(); }));
    // The folder around the item is expected, not the item: opening a URL of the tool itself would
    // ask the desktop to launch it.
    EXPECT_EQ(opened.urls,
              QList<QUrl>{QUrl::fromLocalFile(u"/Applications/Tool.app/Contents/MacOS"_s)});
}

TEST_F(DesktopPlatformActionsTest, opensUrlsAndFillsTheClipboard)
{
    // The %26 has to survive as it is; a bare ampersand would end the q parameter after "Tom ".
    const QUrl search(u"https://duckduckgo.com/?q=Tom%20%26%20Jerry"_s);
    actions.openUrl(search);
    EXPECT_EQ(opened.urls, QList<QUrl>{search});

    QGuiApplication::clipboard()->setText(u"old"_s);
    actions.copyToClipboard(u"softwareupdate --install-rosetta"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"softwareupdate --install-rosetta");
}

TEST_F(DesktopPlatformActionsTest, startsTheUsersTerminal)
{
    const test::TempDir dir;
    // $0 is the path the script was started by, so a script named terminal leaves terminal.started
    // beside it as proof that it ran.
    const QString script = dir.write(u"terminal"_s, "#!/bin/sh\ntouch \"$0.started\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TERMINAL", script.toUtf8());
    EXPECT_EQ(terminalCandidates().first(), script);

    actions.openTerminal();
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(script + u".started"_s); }));
    qunsetenv("TERMINAL");
}

// An export that was not written: a warning over the main window names the file and the
// reason, without holding up the caller until it is closed.
TEST_F(DesktopPlatformActionsTest, aFailedSaveIsShownOverTheWindow)
{
    struct Case {
        AppLanguage language;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {AppLanguage::german, u"Export fehlgeschlagen"_s,
         u"„/proc/rosetta-bericht.csv“ konnte nicht gesichert werden."_s},
        {AppLanguage::english, u"Export failed"_s,
         u"“/proc/rosetta-bericht.csv” could not be saved."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ViewLanguage::instance().setLanguage(c.language);
        QWidget window;
        DesktopPlatformActions overWindow(&window);
        QMessageBox *alert = failedSaveBox(window, overWindow);
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(alert));
        EXPECT_EQ(alert->icon(), QMessageBox::Warning);
        EXPECT_EQ(alert->windowTitle(), c.title);
        EXPECT_EQ(alert->text(), c.text);
        EXPECT_EQ(alert->informativeText(), u"Permission denied"_s);
        // Turns null when the box is deleted, so it can still be asked when alert no longer points
        // to anything.
        QPointer<QMessageBox> closed = alert;
        alert->button(QMessageBox::Ok)->click();
        // deleteLater only posts an event; this delivers such events now, without a running event
        // loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull()) << "gone once the user closed it";
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

// A box that is open when the language changes speaks the new one at once; the system's
// reason stays as it was given.
TEST_F(DesktopPlatformActionsTest, anOpenBoxFollowsTheLanguage)
{
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    QWidget window;
    DesktopPlatformActions overWindow(&window);
    QMessageBox *alert = failedSaveBox(window, overWindow);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), u"Export fehlgeschlagen"_s);
    // No events are processed before the checks, so the box has to change its texts within
    // setLanguage.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(alert->windowTitle(), u"Export failed"_s);
    EXPECT_EQ(alert->text(), u"“/proc/rosetta-bericht.csv” could not be saved."_s);
    EXPECT_EQ(alert->informativeText(), u"Permission denied"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(alert->text(), u"„/proc/rosetta-bericht.csv“ konnte nicht gesichert werden."_s);
    alert->button(QMessageBox::Ok)->click();
}

// The folder and save dialogs say what they are for, in the window's language, not Qt's
// generic titles.
TEST_F(DesktopPlatformActionsTest, theDialogsNameWhatTheyAreFor)
{
    struct Case {
        AppLanguage language;
        QString folders;
        QString save;
    };
    const Case cases[] = {
        {AppLanguage::german, u"Ordner scannen"_s, u"Exportieren"_s},
        {AppLanguage::english, u"Scan folders"_s, u"Export"_s},
    };
    test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folders.toStdString());
        ViewLanguage::instance().setLanguage(c.language);
        QWidget window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        DesktopPlatformActions overWindow(&window);
        QStringList titles;
        // Each dialog runs its own loop: read its title, then cancel it.
        const auto cancelNextDialog = [&titles] {
            // Queued before the dialog opens, because the choose calls return only once it is
            // closed; the timer then fires in the dialog's own loop.
            QTimer::singleShot(0, [&titles] {
                QWidget *dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                titles << dialog->windowTitle();
                dialog->close();
            });
        };
        cancelNextDialog();
        EXPECT_EQ(overWindow.chooseFolders(dir.path()), QStringList());
        cancelNextDialog();
        EXPECT_EQ(overWindow.chooseSaveLocation(u"rosetta-bericht.csv"_s), std::nullopt);
        EXPECT_EQ(titles, (QStringList{c.folders, c.save}));
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

} // namespace
} // namespace archvane

#include "desktop_platform_actions_test.moc"
