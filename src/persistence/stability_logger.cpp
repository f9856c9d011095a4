#include "persistence/stability_logger.h"

#include "model/scan_item_json.h"
#include "persistence/app_folder.h"
#include "platform/control_characters.h"
#include "platform/file_system.h"

#include <QFileInfo>

namespace archvane {

std::optional<QString> StabilityLogger::defaultLogFile()
{
    return applicationFile(QStringLiteral("stability.log"));
}

StabilityLogger::StabilityLogger(std::optional<QString> logFile)
    : m_logFile(std::move(logFile)), m_thread([this] { run(); })
{
}

StabilityLogger::~StabilityLogger()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StabilityLogger::log(const QString &event, const QMap<QString, QString> &details)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({event, details});
    }
    m_changed.notify_all();
}

void StabilityLogger::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

QByteArray StabilityLogger::formatLine(const QDateTime &timestamp, const QString &event,
                                       const QMap<QString, QString> &details)
{
    QString line = QLatin1Char('[') + isoDateText(timestamp) + QStringLiteral("] event=") + event +
                   QLatin1Char(' ');
    bool first = true;
    for (auto it = details.cbegin(); it != details.cend(); ++it) { // QMap iterates in key order
        // The event is the line's first field, once: nothing reads a second one.
        if (it.key() == QLatin1String("event"))
            continue;
        if (!first)
            line += QLatin1Char(' ');
        first = false;
        // A control character (line feed, carriage return, escape …) in a name from the
        // volume would forge a line or reach the terminal that shows the log.
        line += controlsAsSpaces(it.key()) + QLatin1Char('=') + controlsAsSpaces(it.value());
    }
    line += QLatin1Char('\n');
    return line.toUtf8();
}

void StabilityLogger::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and everything is written
        Event event = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        write(event);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

// Opened, appended and closed per line, so every line is on disk once written and a
// deleted file comes back with the next event.
void StabilityLogger::write(const Event &event) const
{
    if (!m_logFile || !fs::createDirectories(QFileInfo(*m_logFile).absolutePath()))
        return;
    // A line that cannot be written is dropped: the log must never stop what it records.
    static_cast<void>(fs::append(
        *m_logFile, formatLine(QDateTime::currentDateTimeUtc(), event.name, event.details)));
}

} // namespace archvane
