#pragma once

#include "updates/update_check_queue.h"

#include <QObject>
#include <QUuid>

namespace archvane {

class ResultList;
class UpdateCheckResult;

// Update checks of store and Sparkle items in the result list: the item shows "checking"
// until its own result arrives, and a result is written back only to the item that still
// has its id. Every check runs on its own copy of the item, at most kMaxRunningUpdateChecks
// at a time (the others wait, still showing "checking"); results come back on the UI
// thread, and never once this object is gone.
class UpdateChecks : public QObject {
    Q_OBJECT

public:
    // The result list must outlive the checks.
    explicit UpdateChecks(ResultList &results, QObject *parent = nullptr);

    void checkUpdate(QUuid id); // by value: callers pass ids of items in the list it replaces
    void checkAllUpdates();

private:
    void setUpdateResult(QUuid id, const UpdateCheckResult &result);

    ResultList &m_results;
    UpdateCheckQueue m_queue;
};

} // namespace archvane
