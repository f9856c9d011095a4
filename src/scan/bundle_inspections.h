#pragma once

#include "model/scan_item.h"
#include "platform/folder_handle.h"
#include "scan/rooted_path.h"
#include "scan/scan_engine.h"

#include <QByteArrayList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace archvane {

// The bundles of one scan, inspected on a few worker threads (or on the caller's thread
// alone) and handed back in the order they were started, so the caller sees exactly what
// one thread inspecting them one after another would give.
class BundleInspections {
public:
    struct Outcome {
        std::optional<ScanItem> item; // none for a candidate passed over
        QByteArrayList unreadableFolders;
        QList<DamagedMachOFile> damagedFiles;
    };

    // count: how many candidates there are at most. With workers of 1 or less, every
    // bundle is inspected on the caller's thread as it is started.
    BundleInspections(const ScanVolume &volume, int count, int workers);
    ~BundleInspections();
    BundleInspections(const BundleInspections &) = delete;
    BundleInspections &operator=(const BundleInspections &) = delete;

    // The next candidate in order: to inspect (found is what looking up its path gave), or
    // to pass over (an outcome without item takes its place).
    void start(BundleCandidate candidate, std::optional<fs::FolderHandle::Found> found);
    void skip();

    // The outcome of the next candidate in order when it is ready, without waiting.
    std::optional<Outcome> nextIfReady();
    // The same, waiting for it; nothing when every started candidate has been handed back.
    std::optional<Outcome> next();
    // Going away drops the candidates no worker has picked up yet and waits for the ones
    // being inspected; what was not handed back is lost.

private:
    struct Job {
        std::size_t index;
        BundleCandidate candidate;
        std::optional<fs::FolderHandle::Found> found;
    };
    enum class State { waiting, running, done };
    struct Slot {
        State state = State::waiting;
        Outcome outcome;
    };

    Outcome inspect(Job &job) const;
    void work();
    std::optional<Outcome> take(std::unique_lock<std::mutex> &lock, bool wait);

    const ScanVolume &m_volume;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;  // workers wait for jobs
    std::condition_variable m_slotDone;  // the caller waits for the next outcome
    std::condition_variable m_queueRoom; // the caller waits for room in the queue
    std::deque<Job> m_queue;
    std::vector<Slot> m_slots;
    std::size_t m_started = 0; // slots given out
    std::size_t m_handedBack = 0;
    std::size_t m_maxQueued = 0;
    bool m_closing = false;
    std::vector<std::jthread> m_workers; // last: they stop before the rest goes
};

} // namespace archvane
