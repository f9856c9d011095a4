#pragma once

#include <QString>

class QWidget;

namespace archvane {

class ScanCoordinator;

// For the documentation's pictures: once a result is there, selects the most telling item
// (the first that needs attention, else the first row), lets the window settle, writes the
// window as a PNG to path and quits the application.
void takeScreenshotWhenReady(QWidget &window, ScanCoordinator &coordinator, const QString &path);

} // namespace archvane
