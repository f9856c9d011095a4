#pragma once

#include <QApplication>
#include <QStandardPaths>

namespace archvane::test {

// The one QApplication of the widget tests (offscreen platform), made on first use. Test
// mode keeps settings, caches and logs out of the real user folders.
inline QApplication &widgetTestApp()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "ui_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace archvane::test
