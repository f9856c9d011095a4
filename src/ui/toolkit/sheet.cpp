/*
 * Ties a dialog to the owner's window and opens it without blocking; it must be allocated with
 * new, as closing deletes it.
 */
#include "ui/toolkit/sheet.h"

#include <QDialog>

namespace archvane {

void presentSheet(QDialog *dialog, QWidget *owner)
{
    // setParent hides the dialog, so it comes before open; the Dialog flag keeps it a window of
    // its own.
    if (owner && dialog->parentWidget() != owner->window())
        dialog->setParent(owner->window(), dialog->windowFlags() | Qt::Dialog);
#ifdef Q_OS_MACOS
    dialog->setWindowFlag(Qt::Sheet);
#endif
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace archvane
