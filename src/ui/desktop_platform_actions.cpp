/*
 * Hands requests to reveal, open, copy and ask to the desktop through Qt, with a separate branch
 * per platform where the desktops differ. The two file dialogs hold the caller until the user
 * answers, and a cancelled one comes back as an empty result. The messages go through one helper
 * that opens a box and returns at once. Their texts are therefore passed as functions that own
 * copies of their data, since they can run again long after the call that made them.
 */
#include "ui/desktop_platform_actions.h"

#include "coordinator/action_urls.h"
#include "ui/view_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>

#include <functional>

#ifdef ARCHVANE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace archvane {
namespace {

// The fallback of revealInFileManager(): it opens the parent directory and selects nothing, so
// "/opt/tool/bin/app" opens "/opt/tool/bin".
void openContainingFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// A box's title and text in the view language of the moment.
struct BoxTexts {
    QString title;
    QString text;
};

// A message box over the parent; it does not wait for the user. Its texts are made again
// after every change of the view language while it is open (Qt's own buttons follow by
// themselves).
QMessageBox *showBox(QWidget *parent, QMessageBox::Icon icon,
                     const std::function<BoxTexts()> &texts)
{
    auto *box = new QMessageBox(icon, {}, {}, QMessageBox::Ok, parent);
    // The box deletes itself when closed, so a caller may use the returned pointer right away but
    // must not keep it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is built with an empty title and text; this function is the only place that fills
    // them.
    onViewLanguage(box, [box, texts] {
        const BoxTexts now = texts();
        box->setWindowTitle(now.title);
        box->setText(now.text);
    });
    box->open();
    return box;
}

void showNotice(QWidget *parent, const std::function<BoxTexts()> &texts)
{
    showBox(parent, QMessageBox::Information, texts);
}

} // namespace

// The dialog parent is watched, not owned: once that widget is destroyed the pointer reads null,
// and later dialogs open without a parent.
DesktopPlatformActions::DesktopPlatformActions(QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_dialogParent(dialogParent)
{
}

void DesktopPlatformActions::revealInFileManager(const QString &path)
{
#if defined(Q_OS_MACOS)
    // The path is an argument of its own and passes through no shell, so spaces in it need no
    // quoting.
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path});
#elif defined(ARCHVANE_HAS_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The call takes a list of file URLs, not plain paths.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: a file manager that is slow to start must not hold the UI thread.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [path](QDBusPendingCallWatcher *w) {
        // The empty reply type checks only for an error, such as no service answering under that
        // name; then the folder is opened instead.
        if (QDBusPendingReply<>(*w).isError())
            openContainingFolder(path);
        // Without this, each finished watcher would stay until this object is destroyed.
        w->deleteLater();
    });
#else
    openContainingFolder(path);
#endif
}

void DesktopPlatformActions::openUrl(const QUrl &url) { QDesktopServices::openUrl(url); }

void DesktopPlatformActions::openTerminal()
{
#ifdef Q_OS_MACOS
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLatin1(kTerminalApplicationPath)));
#else
    // The first program that starts ends the loop; a false result means it could not be launched,
    // and the next one is tried.
    for (const QString &program : terminalCandidates()) {
        if (QProcess::startDetached(program, {}, QDir::homePath()))
            return;
    }
#endif
}

void DesktopPlatformActions::copyToClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

std::optional<QString> DesktopPlatformActions::chooseSaveLocation(const QString &defaultName)
{
    // QFileDialog lets the user create folders by default.
    const QString chosen = QFileDialog::getSaveFileName(m_dialogParent, viewText("Exportieren"),
                                                        QDir::home().filePath(defaultName));
    // A cancelled dialog returns an empty string, which becomes nullopt so that callers cannot
    // take it for a path.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void DesktopPlatformActions::showSaveFailure(const QString &path, const QString &reason)
{
    // The reason is the system's, in the words it was given in.
    showBox(m_dialogParent, QMessageBox::Warning, [path] {
        return BoxTexts{
            viewText("Export fehlgeschlagen"),
            viewText("„%1“ konnte nicht gesichert werden.", QDir::toNativeSeparators(path))};
    })->setInformativeText(reason);
}

QStringList DesktopPlatformActions::chooseFolders(const QString &startFolder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(m_dialogParent, viewText("Ordner scannen"), startFolder);
    // The dialog picks a single directory, so the list holds one entry, or none after a cancel.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

void DesktopPlatformActions::showFolderOffVolume(const QString &folder, const QString &volume)
{
    showNotice(m_dialogParent, [folder, volume] {
        // Both paths go into one arg() call: with chained calls, a folder name containing "%2"
        // would itself be replaced by the volume.
        return BoxTexts{
            viewText("Ordner nicht auf dem Volume"),
            viewText("„%1“ liegt nicht auf dem gescannten Volume. Wähle einen Ordner in „%2“.")
                .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(volume))};
    });
}

void DesktopPlatformActions::showNothingFoundInFolders(const QStringList &folders)
{
    showNotice(m_dialogParent, [folders] {
        // Two folders /a and /b become „/a“, „/b“ in the sentence, built anew on each run so the
        // quotation marks follow the language.
        QStringList shown;
        for (const QString &folder : folders)
            shown << viewText("„%1“", QDir::toNativeSeparators(folder));
        return BoxTexts{viewText("Nichts gefunden"),
                        viewText("In %1 ist kein nativer Code. Die Liste bleibt, wie sie war.",
                                 shown.join(QStringLiteral(", ")))};
    });
}

void DesktopPlatformActions::showScanNotKept(const QString &reason)
{
    showNotice(m_dialogParent, [reason] {
        return BoxTexts{viewText("Scan nicht gespeichert"),
                        viewText("Beim nächsten Start fehlt dieser Scan: %1", reason)};
    });
}

QStringList terminalCandidates()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("TERMINAL");
    // Unset and empty count alike. With TERMINAL=xterm the list starts and ends with xterm, which
    // merely means a second try.
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal")
               << QStringLiteral("konsole") << QStringLiteral("xfce4-terminal")
               << QStringLiteral("xterm");
    return candidates;
}

} // namespace archvane
