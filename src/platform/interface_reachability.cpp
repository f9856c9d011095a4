/*
 * Polls the network interfaces on a separate thread and reports whether one is usable. start() and
 * stop() queue begin() and end() on the worker, whose timer runs the probe; an answer that differs
 * comes back through changed, queued because sender and receiver live in different threads. m_last
 * belongs to the worker's thread and m_running to the owner's, where start() and stop() must be
 * called, so neither has a lock.
 */
#include "platform/interface_reachability.h"

#include <QNetworkInterface>
#include <QTimer>

#include <optional>

namespace archvane {

// Runs the probe in the monitor's thread and passes on only answers that differ.
class InterfaceProbeWorker : public QObject {
    Q_OBJECT
public:
    // The timer is a child of the worker, so moveToThread() takes it along.
    InterfaceProbeWorker(InterfaceReachability::Probe probe, std::chrono::milliseconds interval)
        : m_probe(std::move(probe)), m_timer(this)
    {
        m_timer.setInterval(interval);
        connect(&m_timer, &QTimer::timeout, this, &InterfaceProbeWorker::check);
    }

    void begin()
    {
        // Forgetting the last answer makes the check below report even when nothing changed since
        // end().
        m_last.reset();
        check();
        m_timer.start();
    }

    void end() { m_timer.stop(); }

Q_SIGNALS:
    void changed(bool online);

private:
    void check()
    {
        const bool online = m_probe();
        // An empty m_last equals neither true nor false, so the first answer passes.
        if (m_last == online)
            return;
        m_last = online;
        Q_EMIT changed(online);
    }

    InterfaceReachability::Probe m_probe;
    QTimer m_timer;
    std::optional<bool> m_last;
};

bool anyUsableInterface(const QList<InterfaceState> &interfaces)
{
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const InterfaceState &i) { return i.up && !i.loopback && i.hasAddress; });
}

bool machineHasUsableInterface()
{
    QList<InterfaceState> states;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        states.append({flags.testFlag(QNetworkInterface::IsUp) &&
                           flags.testFlag(QNetworkInterface::IsRunning),
                       flags.testFlag(QNetworkInterface::IsLoopBack),
                       !interface.addressEntries().isEmpty()});
    }
    return anyUsableInterface(states);
}

InterfaceReachability::InterfaceReachability(Probe probe, std::chrono::milliseconds interval,
                                             QObject *parent)
    : ReachabilitySource(parent), m_worker(new InterfaceProbeWorker(std::move(probe), interval))
{
    m_queue.setObjectName(QStringLiteral("de.quillmere.Archvane.network"));
    m_worker->moveToThread(&m_queue);
    // Qt still carries out deferred deletes as a thread ends, so the worker is destroyed in its
    // own thread.
    connect(&m_queue, &QThread::finished, m_worker, &QObject::deleteLater);
    // A probe still under way when stop() was called answers into the void.
    connect(m_worker, &InterfaceProbeWorker::changed, this, [this](bool online) {
        if (m_running)
            Q_EMIT reported(online);
    });
    m_queue.start();
}

InterfaceReachability::~InterfaceReachability()
{
    // A running probe must return before quit() takes effect, so wait() can last that long;
    // m_queue must not be destroyed while it runs.
    m_queue.quit();
    m_queue.wait();
}

void InterfaceReachability::start()
{
    m_running = true;
    QMetaObject::invokeMethod(m_worker, &InterfaceProbeWorker::begin, Qt::QueuedConnection);
}

void InterfaceReachability::stop()
{
    m_running = false;
    QMetaObject::invokeMethod(m_worker, &InterfaceProbeWorker::end, Qt::QueuedConnection);
}

} // namespace archvane

#include "interface_reachability.moc"
