#pragma once

#include "coordinator/platform_actions.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace archvane {

// The platform actions of the desktop: the system's URL handlers, the file manager, the
// terminal, the clipboard, the save dialog and its warning. On macOS the Finder and Terminal; on
// Linux the desktop's file manager over D-Bus (the folder itself when no file manager answers) and
// the user's terminal emulator.
class DesktopPlatformActions : public QObject, public PlatformActions {
    Q_OBJECT

public:
    // The save dialog is modal to dialogParent (none: application-modal).
    explicit DesktopPlatformActions(QWidget *dialogParent = nullptr, QObject *parent = nullptr);

    void revealInFileManager(const QString &path) override;
    void openUrl(const QUrl &url) override;
    void openTerminal() override;
    void copyToClipboard(const QString &text) override;
    std::optional<QString> chooseSaveLocation(const QString &defaultName) override;
    // A warning over the dialog parent that names the file and the reason; it does not wait
    // for the user.
    void showSaveFailure(const QString &path, const QString &reason) override;
    QStringList chooseFolders(const QString &startFolder) override;
    // Both as an information box over the dialog parent that does not wait for the user.
    void showFolderOffVolume(const QString &folder, const QString &volume) override;
    void showNothingFoundInFolders(const QStringList &folders) override;
    void showScanNotKept(const QString &reason) override;

private:
    QPointer<QWidget> m_dialogParent;
};

// The programs tried, in order, to open a terminal on Linux: $TERMINAL, the system's
// default terminal emulator, then the common ones.
QStringList terminalCandidates();

} // namespace archvane
