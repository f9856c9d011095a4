#include "ui/toolkit/mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace archvane {
namespace {

// The text with "&" before the first letter not in `used`, which takes it; a literal "&"
// doubled. A text with no free letter keeps none.
QString withMnemonic(const QString &text, QSet<QChar> &used)
{
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar key = plain[i].toLower();
        if (!plain[i].isLetter() || used.contains(key))
            continue;
        used.insert(key);
        QString marked = plain;
        marked.insert(i, QLatin1Char('&'));
        return marked;
    }
    return plain;
}

void assignIn(const QList<QAction *> &actions)
{
    QSet<QChar> used;
    for (QAction *action : actions) {
        if (!action->isSeparator())
            action->setText(withMnemonic(action->text(), used));
        if (action->menu())
            assignIn(action->menu()->actions());
    }
}

} // namespace

void assignMnemonics(QMenuBar *bar) { assignIn(bar->actions()); }

} // namespace archvane
