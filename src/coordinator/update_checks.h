#pragma once

#include "coordinator/result_list.h"
#include "updates/update_check_queue.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

namespace archvane {

// Update checks of store and Sparkle items in the result list: the item shows "checking"
// until its own result arrives, and a result is written back only to the item that still
// has its id. Every check runs on its own copy of the item, at most kMaxRunningUpdateChecks
// at a time (the others wait, still showing "checking"); results come back on the UI
// thread, and never once this object is gone. The marks of one request are written at once
// and the results that arrive within one frame together, each into its item in place, so
// a check of many items costs the window a few rows' work per frame.
class UpdateChecks : public QObject {
    Q_OBJECT

public:
    // The result list must outlive the checks.
    explicit UpdateChecks(ResultList &results, QObject *parent = nullptr);

    void checkUpdate(QUuid id); // by value: callers pass ids of items in the list it replaces
    void checkAllUpdates();

private:
    void check(const QList<qsizetype> &positions);
    void writeArrivedResults();

    ResultList &m_results;
    UpdateCheckQueue m_queue;
    QList<UpdateResultChange> m_arrived;
    QTimer m_frame;
};

} // namespace archvane
