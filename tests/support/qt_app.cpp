#include "support/qt_app.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace archvane::test {
namespace {

QCoreApplication *ownApplication = nullptr;

void deleteOwnApplication()
{
    delete ownApplication;
    ownApplication = nullptr;
}

// A real event loop (not processEvents), so deferred deletions happen as in the programs.
void runLoop(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

} // namespace

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "archvane-tests";
    static char *argv[] = {name, nullptr};
    ownApplication = new QCoreApplication(argc, argv);
    // Torn down before Qt's own globals, so its children (network manager) end cleanly.
    std::atexit(deleteOwnApplication);
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    runLoop([&] { return condition() || deadline.hasExpired(); });
    return condition();
}

void processEventsFor(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    runLoop([&] { return deadline.hasExpired(); });
}

} // namespace archvane::test
