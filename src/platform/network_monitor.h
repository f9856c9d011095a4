#pragma once

#include "platform/reachability_source.h"

#include <QObject>

#include <memory>

namespace archvane {

// Whether the machine currently has a usable network path, for views that offer online
// content. False until the first report after start(). Used on the UI thread only.
class NetworkMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY onlineChanged)
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)
public:
    // On the platform's reachability where it has one, else on the machine's interfaces.
    explicit NetworkMonitor(QObject *parent = nullptr);
    explicit NetworkMonitor(std::unique_ptr<ReachabilitySource> source, QObject *parent = nullptr);
    ~NetworkMonitor() override;

    bool isOnline() const { return m_online; }
    bool isStarted() const { return m_started; }

    // A second start() while started does nothing.
    void start();
    // Ends the reports; isOnline keeps its last value (a report already on its way may
    // still set it).
    void stop();

Q_SIGNALS:
    void onlineChanged(bool online);
    void startedChanged(bool started);

private:
    void setOnline(bool online);
    void setStarted(bool started);

    std::unique_ptr<ReachabilitySource> m_source;
    bool m_online = false;
    bool m_started = false;
};

} // namespace archvane
