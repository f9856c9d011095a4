#pragma once

#include <QApplication>

namespace archvane::test {

// The QApplication of the widget tests (offscreen platform), created on first use.
inline QApplication &widgetApplication()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "archvane-ui-tests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: a static QApplication would be torn down at exit after Qt's own
    // statics (input devices of the mouse and key helpers) and crash there.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

} // namespace archvane::test
