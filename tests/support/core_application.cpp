#include "support/core_application.h"

#include <QCoreApplication>

namespace archvane::test {

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "archvane-tests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other statics at exit is not safe.
    static const QCoreApplication *application = new QCoreApplication(argc, argv);
    (void)application;
}

} // namespace archvane::test
