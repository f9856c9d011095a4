#pragma once

#include "model/scan_item.h"
#include "platform/folder_handle.h"
#include "scan/candidate_discovery.h"
#include "scan/homebrew.h"
#include "scan/rooted_path.h"
#include "scan/runtimes.h"

#include <QByteArrayList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace archvane {

// The objects of one scan (bundles, formulae, runtimes, components), inspected on a few
// worker threads (or on the caller's thread alone) and handed back in the order they were
// started, so the caller sees exactly what one thread inspecting them one after another
// would give. Whether an object is inspected at all is the caller's decision, made before
// it is started.
class ObjectInspections {
public:
    struct Bundle {
        BundleCandidate candidate;
        std::optional<fs::FolderHandle::Found> found; // what looking up its path gave
    };
    struct Formula {
        HomebrewKeg keg;
    };
    struct Runtime {
        RuntimeFolder folder;
    };
    struct Component {
        ComponentCandidate candidate;
        const ScanVolume *volume; // the one its file is on
        // Open; none for a candidate with its path without links, opened by the worker.
        std::optional<ResolvedFile> file;
    };
    using Object = std::variant<Bundle, Formula, Runtime, Component>;

    struct Outcome {
        std::optional<ScanItem> item; // none for an object passed over or of no item
        QByteArrayList unreadableFolders;
        QList<DamagedMachOFile> damagedFiles;
    };

    // count: how many objects there are at most. With workers of 1 or less, every object is
    // inspected on the caller's thread as it is started.
    ObjectInspections(const ScanVolume &volume, int count, int workers);
    ~ObjectInspections();
    ObjectInspections(const ObjectInspections &) = delete;
    ObjectInspections &operator=(const ObjectInspections &) = delete;

    // The next object in order: to inspect, or to pass over (an outcome without item takes
    // its place).
    void start(Object object);
    void skip();

    // The outcome of the next object in order when it is ready, without waiting.
    std::optional<Outcome> nextIfReady();
    // The same, waiting for it; nothing when every started object has been handed back.
    std::optional<Outcome> next();
    // Going away drops the objects no worker has picked up yet and waits for the ones
    // being inspected; what was not handed back is lost.

private:
    // One or several objects, inspected one after another by one worker.
    struct Job {
        std::vector<std::pair<std::size_t, Object>> objects; // with their index
    };
    enum class State { waiting, done };
    struct Slot {
        State state = State::waiting;
        Outcome outcome;
    };

    Outcome inspect(Object &object) const;
    // Queues the objects started and not queued yet as one job, once there is room.
    void flush();
    void work();
    std::optional<Outcome> take(std::unique_lock<std::mutex> &lock, bool wait);

    const ScanVolume &m_volume;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;  // workers wait for jobs
    std::condition_variable m_slotDone;  // the caller waits for the next outcome
    std::condition_variable m_queueRoom; // the caller waits for room in the queue
    std::deque<Job> m_queue;
    Job m_forming; // small objects started, not queued yet (the caller's only)
    std::vector<Slot> m_slots;
    std::size_t m_started = 0; // slots given out
    std::size_t m_handedBack = 0;
    std::size_t m_maxQueued = 0;
    bool m_closing = false;
    std::vector<std::jthread> m_workers; // last: they stop before the rest goes
};

} // namespace archvane
