/*
 * Turns the reachability that QNetworkInformation tracks into online or offline reports. create()
 * gives null unless a backend loads. start() subscribes to changes and then reports the current
 * state before it returns, so receivers must be connected to reported() beforehand to get that
 * first answer.
 */
#include "platform/system_reachability.h"

namespace archvane {

std::unique_ptr<SystemReachability> SystemReachability::create()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return nullptr;
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return nullptr;
    return std::unique_ptr<SystemReachability>(new SystemReachability(information));
}

SystemReachability::SystemReachability(QNetworkInformation *information)
    : m_information(information)
{
}

void SystemReachability::start()
{
    // A repeated start() replaces the old connection; otherwise each change would be reported
    // twice.
    stop();
    m_changes = connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                        [this](QNetworkInformation::Reachability reachability) {
                            Q_EMIT reported(isUsable(reachability));
                        });
    Q_EMIT reported(isUsable(m_information->reachability()));
}

void SystemReachability::stop() { disconnect(m_changes); }

bool SystemReachability::isUsable(QNetworkInformation::Reachability reachability)
{
    using R = QNetworkInformation::Reachability;
    // Unknown counts as offline, just as Disconnected does.
    return reachability == R::Online || reachability == R::Site || reachability == R::Local;
}

} // namespace archvane
