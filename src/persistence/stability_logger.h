#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace archvane {

// Appends one line per application event to the stability log. A serial object: events
// are written one at a time on the logger's own thread, in the order they were submitted;
// callers never wait. Every failure drops only its own line.
class StabilityLogger {
public:
    // stability.log in the application's folder; nothing without a support folder.
    static std::optional<QString> defaultLogFile();

    explicit StabilityLogger(std::optional<QString> logFile = defaultLogFile());
    // Writes what is still queued, then stops the thread.
    ~StabilityLogger();
    StabilityLogger(const StabilityLogger &) = delete;
    StabilityLogger &operator=(const StabilityLogger &) = delete;

    std::optional<QString> logFileURL() const { return m_logFile; }

    // Queues the event; the line gets the time at which it is written.
    void log(const QString &event, const QMap<QString, QString> &details);
    // Blocks until every event submitted so far is written (tests and shutdown).
    void waitForIdle();

    // "[" ISO 8601 time "] event=" name " " sorted key=value pairs, control characters in
    // keys and values (line feeds, carriage returns, escapes) replaced by spaces, ended by a
    // line feed. The space after the name is always there.
    static QByteArray formatLine(const QDateTime &timestamp, const QString &event,
                                 const QMap<QString, QString> &details);

private:
    struct Event {
        QString name;
        QMap<QString, QString> details;
    };

    void run();
    void write(const Event &event) const;

    const std::optional<QString> m_logFile;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Event> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once everything it uses exists
};

} // namespace archvane
