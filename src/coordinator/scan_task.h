#pragma once

#include <stop_token>

namespace archvane {

// The handle of a running scan. Whoever holds a copy may cancel it; the scan then ends
// early and its result is discarded.
class ScanTask {
public:
    void cancel() const { m_source.request_stop(); }
    bool isCancelled() const { return m_source.stop_requested(); }
    std::stop_token stopToken() const { return m_source.get_token(); }

    bool operator==(const ScanTask &) const = default;

private:
    mutable std::stop_source m_source; // copies share one stop state
};

} // namespace archvane
