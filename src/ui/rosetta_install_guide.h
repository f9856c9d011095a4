#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace archvane {

class ProminentButton;
class ItemActions;

// The sheet that explains the two ways to install Rosetta 2 and lets the user copy the
// installation command or open the terminal. Return presses "Fertig".
class RosettaInstallGuide : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCopiedMilliseconds = 1500;

    RosettaInstallGuide(ItemActions &actions, QString command, QWidget *parent = nullptr);

    bool copied() const { return m_copied; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *terminalButton() const { return m_terminal; }
    ProminentButton *doneButton() const { return m_done; }

private:
    void copyCommand();
    void setCopied(bool copied);

    ItemActions &m_actions;
    QString m_command;
    bool m_copied = false;
    QPushButton *m_copy;
    QPushButton *m_terminal;
    ProminentButton *m_done;
};

} // namespace archvane
