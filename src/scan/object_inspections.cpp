#include "scan/object_inspections.h"

#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/resolved_bundle.h"

#include <utility>

namespace archvane {

ObjectInspections::ObjectInspections(const ScanVolume &volume, int count, int workers)
    : m_volume(volume), m_slots(static_cast<std::size_t>(std::max(count, 0)))
{
    if (workers <= 1)
        return;
    // A few waiting jobs per worker keep every worker busy while the caller hands back
    // outcomes in order; each holds an open folder or file, so the queue stays short.
    m_maxQueued = 4 * static_cast<std::size_t>(workers);
    m_workers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

ObjectInspections::~ObjectInspections()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
        m_queue.clear();
    }
    m_jobReady.notify_all();
    m_workers.clear(); // joins
}

namespace {

template <typename... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

} // namespace

ObjectInspections::Outcome ObjectInspections::inspect(Object &object) const
{
    Outcome outcome;
    std::visit(
        Overloaded{
            [&](Bundle &bundle) {
                const ResolvedBundle resolved =
                    resolveBundle(m_volume, bundle.candidate.path, std::move(bundle.found));
                BundleWalk walk;
                outcome.item = inspectBundle(m_volume, resolved, bundle.candidate.kind, &walk);
                if (outcome.item && bundle.candidate.name)
                    outcome.item->name = *bundle.candidate.name;
                outcome.unreadableFolders = std::move(walk.unreadableFolders);
                outcome.damagedFiles = std::move(walk.damagedFiles);
            },
            [&](const Formula &formula) {
                outcome.item = formulaItem(m_volume, formula.keg, &outcome.unreadableFolders,
                                           &outcome.damagedFiles);
            },
            [&](const Runtime &runtime) {
                outcome.item = runtimeItem(m_volume, runtime.folder, &outcome.unreadableFolders,
                                           &outcome.damagedFiles);
            },
            [&](Component &component) {
                const ComponentCandidate &candidate = component.candidate;
                // By its path without links: a link put on the way meanwhile leads nowhere.
                if (!component.file)
                    component.file = component.volume->openFile(
                        candidate.linkFreePath,
                        [&](const QByteArray &path) { return path == candidate.linkFreePath; });
                if (component.file)
                    outcome.item = makeComponentItem(
                        candidate.path, candidate.kind, candidate.label, *component.file,
                        component.volume->locations(), &outcome.damagedFiles);
            },
        },
        object);
    return outcome;
}

void ObjectInspections::start(Object object)
{
    const std::size_t index = m_started++;
    if (m_workers.empty()) {
        m_slots[index].outcome = inspect(object);
        m_slots[index].state = State::done;
        return;
    }
    // A tool that the worker opens itself takes less than waking a worker for it and
    // handing it over: such tools go to the workers several at a time.
    constexpr std::size_t kSmallObjectsPerJob = 16;
    const auto *component = std::get_if<Component>(&object);
    const bool small = component && !component->file;
    m_forming.objects.emplace_back(index, std::move(object));
    if (!small || m_forming.objects.size() >= kSmallObjectsPerJob)
        flush();
}

void ObjectInspections::flush()
{
    if (m_forming.objects.empty())
        return;
    std::unique_lock lock(m_mutex);
    // A full queue is topped up again once half of it is taken: woken for every job taken,
    // this thread would be switched in and out once per job (most of a small tool's cost).
    if (m_queue.size() >= m_maxQueued)
        m_queueRoom.wait(lock, [this] { return m_queue.size() <= m_maxQueued / 2; });
    m_queue.push_back(std::exchange(m_forming, {}));
    lock.unlock();
    m_jobReady.notify_one();
}

void ObjectInspections::skip()
{
    const std::lock_guard lock(m_mutex);
    m_slots[m_started++].state = State::done;
}

void ObjectInspections::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobReady.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        if (m_queue.empty())
            return; // closing
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        const bool room = m_queue.size() == m_maxQueued / 2;
        lock.unlock();
        if (room)
            m_queueRoom.notify_one();
        for (auto &[index, object] : job.objects) {
            Outcome outcome = inspect(object);
            lock.lock();
            m_slots[index].outcome = std::move(outcome);
            m_slots[index].state = State::done;
            const bool awaited = index == m_handedBack; // the only one the caller may wait for
            lock.unlock();
            if (awaited)
                m_slotDone.notify_one();
        }
        lock.lock();
    }
}

std::optional<ObjectInspections::Outcome>
ObjectInspections::take(std::unique_lock<std::mutex> &lock, bool wait)
{
    if (m_handedBack == m_started)
        return std::nullopt;
    Slot &slot = m_slots[m_handedBack];
    if (wait)
        m_slotDone.wait(lock, [&slot] { return slot.state == State::done; });
    if (slot.state != State::done)
        return std::nullopt;
    ++m_handedBack;
    return std::move(slot.outcome);
}

std::optional<ObjectInspections::Outcome> ObjectInspections::nextIfReady()
{
    std::unique_lock lock(m_mutex);
    return take(lock, false);
}

std::optional<ObjectInspections::Outcome> ObjectInspections::next()
{
    flush(); // the one awaited may not be queued yet
    std::unique_lock lock(m_mutex);
    return take(lock, true);
}

} // namespace archvane
