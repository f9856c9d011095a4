#pragma once

#include "platform/reachability_source.h"

#include <QList>
#include <QThread>

#include <chrono>
#include <functional>

namespace archvane {

class InterfaceProbeWorker;

// What decides whether one network interface gives a usable path.
struct InterfaceState {
    bool up = false; // administratively up and running
    bool loopback = false;
    bool hasAddress = false;
};
bool anyUsableInterface(const QList<InterfaceState> &interfaces);
// The machine's interfaces right now.
bool machineHasUsableInterface();

// Reachability of our own where the platform offers none: whether an interface other than
// loopback is up with an address, checked on a timer on a serial thread of its own. Reports
// the first answer after start() and then each change.
class InterfaceReachability : public ReachabilitySource {
    Q_OBJECT
public:
    using Probe = std::function<bool()>;
    explicit InterfaceReachability(Probe probe = machineHasUsableInterface,
                                   std::chrono::milliseconds interval = std::chrono::seconds(2),
                                   QObject *parent = nullptr);
    ~InterfaceReachability() override;

    void start() override;
    void stop() override;

private:
    QThread m_queue;
    InterfaceProbeWorker *m_worker; // lives in m_queue, deleted when it finishes
    bool m_running = false;
};

} // namespace archvane
