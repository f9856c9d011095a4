/*
 * Lets a test wait inside a nested event loop: both functions turn their stop rule into a
 * predicate, which runLoop() polls every 2 ms.
 */
#include "support/qt_app.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace archvane::test {
namespace {

// A real event loop (not processEvents), so deferred deletions happen as in the programs.
void runLoop(const std::function<bool()> &done)
{
    // When the predicate already holds, the loop is not entered and pending events stay pending.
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

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    runLoop([&] { return condition() || deadline.hasExpired(); });
    // Asked again, because the loop may have ended on the deadline.
    return condition();
}

void processEventsFor(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    runLoop([&] { return deadline.hasExpired(); });
}

} // namespace archvane::test
