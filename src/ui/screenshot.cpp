/*
 * Polls the session until a scan has finished, selects a row, waits again and saves the window as
 * a picture. The exit code is 0 if the file was written and 1 if not.
 */
#include "ui/screenshot.h"

#include "coordinator/scan_coordinator.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace archvane {
namespace {

// An item is preferred only if its urgency needs attention and it also has Rosetta helpers.
// Without rows the selection stays as it is.
void selectTellingItem(ScanCoordinator &coordinator)
{
    const QList<ScanItem> &rows = coordinator.results().filteredItems();
    if (rows.isEmpty())
        return;
    for (const ScanItem &item : rows) {
        if (needsAttention(coordinator.results().recommendation(item).urgency) &&
            !item.rosettaHelpers.isEmpty()) {
            coordinator.filters().setSelection(item.id);
            return;
        }
    }
    coordinator.filters().setSelection(rows.first().id);
}

} // namespace

void takeScreenshotWhenReady(QWidget &window, ScanCoordinator &coordinator, const QString &path)
{
    auto *poll = new QTimer(&window);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, &coordinator, path, poll] {
        // That no scan is running is not enough, as this also holds before the first one.
        if (coordinator.session().isScanning() || !coordinator.session().hasScannedOnce())
            return;
        // Stopped first so that the picture is taken once; deleted later because the timer is
        // still emitting its signal.
        poll->stop();
        poll->deleteLater();
        selectTellingItem(coordinator);
        QTimer::singleShot(600, &window, [&window, path] {
            const bool saved = window.grab().save(path, "PNG");
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                         qPrintable(path));
            QApplication::exit(saved ? 0 : 1);
        });
    });
    poll->start();
}

} // namespace archvane
