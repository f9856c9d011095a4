#pragma once

class QDialog;
class QWidget;

namespace archvane {

// Shows the dialog as a sheet of the window that holds `owner`: window-modal (a real sheet
// on macOS), closed with the dialog's own accept/reject, deleted when closed.
void presentSheet(QDialog *dialog, QWidget *owner);

} // namespace archvane
