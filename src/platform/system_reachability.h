#pragma once

#include "platform/reachability_source.h"

#include <QNetworkInformation>

#include <memory>

namespace archvane {

// The platform's own reachability (QNetworkInformation), where a backend for it loads.
class SystemReachability : public ReachabilitySource {
    Q_OBJECT
public:
    // Nothing when the platform has no reachability backend.
    static std::unique_ptr<SystemReachability> create();

    void start() override;
    void stop() override;

    // A path is usable when it reaches at least the local network.
    static bool isUsable(QNetworkInformation::Reachability reachability);

private:
    explicit SystemReachability(QNetworkInformation *information);

    QNetworkInformation *m_information;
    QMetaObject::Connection m_changes;
};

} // namespace archvane
