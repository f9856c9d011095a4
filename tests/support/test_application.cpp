/*
 * Returns the application object the process already has, or creates one that lives until exit.
 */
#include "support/test_application.h"

namespace archvane::test {

QCoreApplication &testApplication()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return *existing;
    // QCoreApplication keeps referring to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "archvane-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace archvane::test
