/*
 * Queues a check for each item that offers one, then runs a local event loop that the last
 * callback quits.
 */
#include "cli/update_checks.h"

#include "updates/update_check.h"
#include "updates/update_check_queue.h"

#include <QEventLoop>

namespace archvane::cli {

void runUpdateChecks(QList<ScanItem> &items,
                     const std::function<void(int completed, int total)> &progress)
{
    QEventLoop loop;
    UpdateCheckQueue queue;
    int total = 0;
    int completed = 0;
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!offersUpdateCheck(items[index]))
            continue;
        items[index].updateResult = UpdateCheckResult::checking();
        ++total;
        // index is captured by value because the loop moves on; the references to locals and to
        // items hold only because this function waits below.
        queue.check(items[index], [&, index](UpdateCheckResult result) {
            items[index].updateResult = std::move(result);
            progress(++completed, total);
            if (completed == total)
                loop.quit();
        });
    }
    // Without a queued check no callback would quit the loop.
    if (total == 0)
        return;
    progress(0, total);
    loop.exec();
}

} // namespace archvane::cli
