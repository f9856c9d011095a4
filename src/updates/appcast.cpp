#include "updates/appcast.h"

#include "platform/strings.h"
#include "updates/fetch_failure.h"
#include "updates/version_compare.h"

#include <QBuffer>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QXmlStreamReader>

namespace archvane {
namespace {

const QString kItem = QStringLiteral("item");
const QString kEnclosure = QStringLiteral("enclosure");
const QString kVersion = QStringLiteral("sparkle:version");
const QString kShortVersion = QStringLiteral("sparkle:shortVersionString");
// The reader keeps a record per open element; real feeds nest a handful deep.
constexpr int kMaxElementDepth = 256;
// The reader holds a whole start tag or text in memory, a start tag at many times its size;
// real ones, release notes included, are kilobytes.
constexpr qint64 kMaxTokenBytes = 1024 * 1024;

// Hands the feed to the XML reader a few kilobytes at a time (given the array itself, the
// reader would decode all of it at once into UTF-16 text, twice its size) and ends it, as
// if the feed stopped there, once one token has taken more than kMaxTokenBytes.
class TokenBoundedFeed : public QBuffer {
public:
    explicit TokenBoundedFeed(const QByteArray &feed)
    {
        setData(feed);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void tokenEnded() { m_sinceToken = 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 allowed = kMaxTokenBytes - m_sinceToken;
        if (allowed <= 0)
            return 0;
        const qint64 read = QBuffer::readData(data, std::min(maxSize, allowed));
        m_sinceToken += std::max<qint64>(read, 0);
        return read;
    }

private:
    qint64 m_sinceToken = 0;
};

QString sortKey(const AppcastEntry &entry)
{
    return entry.version.value_or(entry.shortVersion.value_or(QStringLiteral("0")));
}

} // namespace

void AppcastParser::startElement(const QString &name, const QMap<QString, QString> &attributes)
{
    m_currentText.clear();
    if (name == kItem) {
        m_current = AppcastEntry{};
    } else if (name == kEnclosure && m_current && !attributes.isEmpty()) {
        if (const auto it = attributes.find(kVersion); it != attributes.end())
            m_current->version = *it;
        if (const auto it = attributes.find(kShortVersion); it != attributes.end())
            m_current->shortVersion = *it;
    }
}

void AppcastParser::characters(QStringView text) { m_currentText += text; }

void AppcastParser::endElement(const QString &name)
{
    const QString text = m_currentText.trimmed();
    if (m_current) {
        if (name == kVersion && !text.isEmpty()) {
            m_current->version = text;
        } else if (name == kShortVersion && !text.isEmpty()) {
            m_current->shortVersion = text;
        } else if (name == kItem) {
            if (!m_newest || isNewer(sortKey(*m_current), sortKey(*m_newest)))
                m_newest = std::move(m_current);
            m_current.reset();
        }
    }
    m_currentText.clear();
}

std::optional<AppcastEntry> latestEntry(const QByteArray &feed)
{
    AppcastParser parser;
    TokenBoundedFeed device(feed);
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    // A device that ends early leaves the reader waiting for more ("premature end"), so an
    // invalid token ends the loop, not only atEnd().
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        device.tokenEnded();
        if (token == QXmlStreamReader::Invalid)
            break;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxElementDepth) {
                reader.raiseError(QStringLiteral("elements nested too deep"));
                break;
            }
            // Only the attributes the handler reads: a start tag may carry millions.
            QMap<QString, QString> attributes;
            for (const QString &name : {kVersion, kShortVersion}) {
                if (reader.attributes().hasAttribute(name))
                    attributes.insert(name, reader.attributes().value(name).toString());
            }
            parser.startElement(reader.qualifiedName().toString(), attributes);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                parser.characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            parser.endElement(reader.qualifiedName().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return parser.newest();
}

UpdateCheckResult appcastResult(const HttpResponse &response,
                                const std::optional<QString> &currentVersion,
                                const std::optional<QString> &currentBuild)
{
    if (const std::optional<UpdateCheckResult> failure = fetchFailure(response))
        return *failure;
    const std::optional<AppcastEntry> entry = latestEntry(response.body);
    if (!entry)
        return UpdateCheckResult::failed(localized("Appcast nicht lesbar"));
    if (!currentVersion && !currentBuild)
        return installedVersionUnknown();
    const QString shown =
        entry->shortVersion.value_or(entry->version.value_or(QStringLiteral("?")));
    bool newer = false; // also when the feed has nothing to compare with what is installed
    if (currentBuild && entry->version)
        newer = isNewer(*entry->version, *currentBuild);
    else if (currentVersion && entry->shortVersion)
        newer = isNewer(*entry->shortVersion, *currentVersion);
    return newer ? UpdateCheckResult::updateAvailable(shown) : UpdateCheckResult::upToDate(shown);
}

void checkAppcast(const QUrl &feedURL, const std::optional<QString> &currentVersion,
                  const std::optional<QString> &currentBuild, QObject *context,
                  std::function<void(UpdateCheckResult)> done, const RequestLimits &limits)
{
    QPointer<QObject> guard(context);
    httpGet(feedURL, limits, context, [=, done = std::move(done)](const HttpResponse &response) {
        if (!guard)
            return;
        // A feed may be tens of megabytes: parse it off the caller's (UI) thread.
        QtConcurrent::run([=] {
            return appcastResult(response, currentVersion, currentBuild);
        }).then(guard.data(), done);
    });
}

} // namespace archvane
