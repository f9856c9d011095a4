#pragma once

#include "platform/http_client.h"

#include <atomic>
#include <functional>
#include <memory>

namespace archvane {

// One GET for the transfer thread.
struct TransferOrder {
    QUrl url;
    RequestLimits limits;
    // Set by the one who ordered it when the answer is no longer wanted: the transfer ends
    // without one (wakeTransfers() makes that happen at once).
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // Runs on the transfer thread with the outcome; must not block.
    std::function<void(HttpResponse)> finished;
};

// Hands a GET to the process's one transfer thread, which runs every transfer at once
// through libcurl and is started on first use.
void startTransfer(TransferOrder order);

// Makes the transfer thread look at its transfers now, for instance after a cancellation.
void wakeTransfers();

} // namespace archvane
