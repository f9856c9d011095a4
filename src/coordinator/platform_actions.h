#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace archvane {

// What the coordinator hands to the operating system. The desktop implementation lives
// with the views (it needs the GUI toolkit); tests give their own. Every call is
// fire-and-forget on the UI thread: a refusal of the system is not reported, but a file the
// user chose and did not get is.
class PlatformActions {
public:
    virtual ~PlatformActions() = default;

    // A file-manager window with the file or bundle at path selected.
    virtual void revealInFileManager(const QString &path) = 0;
    // Hands an address to whichever application the system opens it with.
    virtual void openUrl(const QUrl &url) = 0;
    // Starts the terminal application or brings it to the front.
    virtual void openTerminal() = 0;
    // Replaces the clipboard's content with exactly this plain text.
    virtual void copyToClipboard(const QString &text) = 0;
    // The modal save panel, preset with the file name, allowed to create folders.
    // The chosen file's path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseSaveLocation(const QString &defaultName) = 0;
    // Tells the user that the file chosen in the save panel could not be written, and why.
    virtual void showSaveFailure(const QString &path, const QString &reason) = 0;
    // The modal folder chooser, opened at startFolder: the folders chosen (paths on this
    // machine), none when the user cancelled.
    virtual QStringList chooseFolders(const QString &startFolder) = 0;
    // Why a folder scan did not start: the chosen folder is not on the scanned volume.
    virtual void showFolderOffVolume(const QString &folder, const QString &volume) = 0;
    // Why a folder scan left the list as it was: no native code in the folders.
    virtual void showNothingFoundInFolders(const QStringList &folders) = 0;
    // Why the result on screen will not be there at the next start: it could not be stored.
    virtual void showScanNotKept(const QString &reason) = 0;
};

} // namespace archvane
