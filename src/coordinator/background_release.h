#pragma once

#include <QThreadPool>

#include <tuple>
#include <utility>

namespace archvane {

// Freeing a list of thousands of items and what was derived from it costs the UI thread
// milliseconds; a worker drops these references instead (other holders, such as a running
// save, keep theirs).
template <typename... Held> void releaseInBackground(Held... held)
{
    QThreadPool::globalInstance()->start(
        [held = std::make_tuple(std::move(held)...)]() mutable { held = {}; });
}

} // namespace archvane
