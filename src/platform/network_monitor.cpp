#include "platform/network_monitor.h"

#include "platform/interface_reachability.h"
#include "platform/system_reachability.h"

namespace archvane {
namespace {

std::unique_ptr<ReachabilitySource> platformSource()
{
    if (std::unique_ptr<SystemReachability> system = SystemReachability::create())
        return system;
    return std::make_unique<InterfaceReachability>();
}

} // namespace

NetworkMonitor::NetworkMonitor(QObject *parent) : NetworkMonitor(platformSource(), parent) {}

NetworkMonitor::NetworkMonitor(std::unique_ptr<ReachabilitySource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    // Queued even from the UI thread: each report becomes a task of its own, in report
    // order, that a destroyed monitor never runs.
    connect(m_source.get(), &ReachabilitySource::reported, this, &NetworkMonitor::setOnline,
            Qt::QueuedConnection);
}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::start()
{
    if (m_started)
        return;
    setStarted(true);
    m_source->start();
}

void NetworkMonitor::stop()
{
    m_source->stop();
    setStarted(false);
}

void NetworkMonitor::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    Q_EMIT onlineChanged(online);
}

void NetworkMonitor::setStarted(bool started)
{
    if (m_started == started)
        return;
    m_started = started;
    Q_EMIT startedChanged(started);
}

} // namespace archvane
