/*
 * Builds a horizontal line with no parent; the caller must give it one or delete it.
 */
#include "ui/toolkit/divider.h"

#include <QFrame>

namespace archvane {

QFrame *makeDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace archvane
