#pragma once

#include <QObject>

namespace archvane {

// Where the network monitor's path reports come from. Lives on the UI thread; a first
// report follows soon after start(), then one whenever the answer may have changed.
class ReachabilitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void reported(bool online);
};

} // namespace archvane
