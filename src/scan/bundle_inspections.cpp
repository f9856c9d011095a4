/*
 * Spreads the inspection of bundles over worker threads and returns the outcomes in starting
 * order. start() and skip() each claim the next slot; a worker takes a job from the queue,
 * inspects it unlocked and fills the slot with the job's index. next() and nextIfReady() read the
 * slots strictly in turn, so an early finisher waits for those before it. The mutex guards the
 * queue and, while workers run, the slot contents.
 */
#include "scan/bundle_inspections.h"

#include "scan/bundle_inspector.h"
#include "scan/resolved_bundle.h"

namespace archvane {

// Keeps a reference to volume, which has to outlive this object. The slots are never added to
// later, so start() and skip() together may be called at most count times.
BundleInspections::BundleInspections(const ScanVolume &volume, int count, int workers)
    : m_volume(volume), m_slots(static_cast<std::size_t>(std::max(count, 0)))
{
    if (workers <= 1)
        return;
    // A few waiting jobs per worker keep every worker busy while the caller hands back
    // outcomes in order; each holds an open folder, so the queue stays short.
    m_maxQueued = 2 * static_cast<std::size_t>(workers);
    m_workers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

BundleInspections::~BundleInspections()
{
    {
        // Set under the lock, so that no worker can miss it between testing its condition and
        // going to sleep.
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        m_queue.clear();
    }
    m_jobReady.notify_all();
    m_workers.clear(); // joins
}

// Runs without the lock, on several workers at once: it uses only the volume and its own job,
// whose parts it moves from. A name given by the candidate replaces the one found in the bundle.
BundleInspections::Outcome BundleInspections::inspect(Job &job) const
{
    const ResolvedBundle bundle = resolveBundle(m_volume, job.candidate.path, std::move(job.found));
    BundleWalk walk;
    Outcome outcome;
    outcome.item = inspectBundle(m_volume, bundle, job.candidate.kind, &walk);
    if (outcome.item && job.candidate.name)
        outcome.item->name = *job.candidate.name;
    outcome.unreadableFolders = std::move(walk.unreadableFolders);
    outcome.damagedFiles = std::move(walk.damagedFiles);
    return outcome;
}

void BundleInspections::start(BundleCandidate candidate,
                              std::optional<fs::FolderHandle::Found> found)
{
    // Counted outside the lock, as the workers never touch m_started; start(), skip() and the two
    // next functions therefore belong on one thread.
    const std::size_t index = m_started++;
    Job job{index, std::move(candidate), std::move(found)};
    if (m_workers.empty()) {
        m_slots[index].outcome = inspect(job);
        m_slots[index].state = State::done;
        return;
    }
    std::unique_lock lock(m_mutex);
    // Can't block for good: workers put outcomes into slots and never wait for the caller to
    // collect them.
    m_queueRoom.wait(lock, [this] { return m_queue.size() < m_maxQueued; });
    m_queue.push_back(std::move(job));
    lock.unlock();
    m_jobReady.notify_one();
}

void BundleInspections::skip()
{
    const std::lock_guard lock(m_mutex);
    m_slots[m_started++].state = State::done;
}

void BundleInspections::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobReady.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        if (m_queue.empty())
            return; // closing
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_slots[job.index].state = State::running;
        lock.unlock();
        m_queueRoom.notify_one();
        Outcome outcome = inspect(job);
        lock.lock();
        m_slots[job.index].outcome = std::move(outcome);
        m_slots[job.index].state = State::done;
        m_slotDone.notify_one();
    }
}

std::optional<BundleInspections::Outcome>
BundleInspections::take(std::unique_lock<std::mutex> &lock, bool wait)
{
    if (m_handedBack == m_started)
        return std::nullopt;
    Slot &slot = m_slots[m_handedBack];
    // Any finished slot wakes the caller, so the condition looks at the one whose turn it is.
    // Without workers every slot is done already.
    if (wait)
        m_slotDone.wait(lock, [&slot] { return slot.state == State::done; });
    if (slot.state != State::done)
        return std::nullopt;
    ++m_handedBack;
    return std::move(slot.outcome);
}

std::optional<BundleInspections::Outcome> BundleInspections::nextIfReady()
{
    std::unique_lock lock(m_mutex);
    return take(lock, false);
}

std::optional<BundleInspections::Outcome> BundleInspections::next()
{
    std::unique_lock lock(m_mutex);
    return take(lock, true);
}

} // namespace archvane
