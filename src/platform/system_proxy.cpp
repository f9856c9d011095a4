/*
 * Turns the system's manual proxy settings into the one proxy URL that a transfer is given.
 * systemProxySettings() copies the settings into plain values, and proxyOverride() consults them
 * only when the environment sets no proxy variable. curlProxyFor() then picks a server by the
 * URL's scheme, drops it when the host is an exception, and has the rest written as a URL. An
 * empty result means a direct connection, std::nullopt that nothing is overridden.
 */
#include "platform/system_proxy.h"

#include <QRegularExpression>

#ifdef __APPLE__
#include <CoreFoundation/CoreFoundation.h>
#include <SystemConfiguration/SystemConfiguration.h>
#endif

namespace archvane {
namespace {

// The IPv4 address in text, as a number; nothing for any other text. With partial, as the
// network of an exception ("169.254" is 169.254.0.0).
std::optional<quint32> ipv4Address(const QString &text, bool partial)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() > 4 || (!partial && parts.size() != 4))
        return std::nullopt;
    quint32 address = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        uint part = 0;
        if (i < parts.size()) {
            bool ok = false;
            part = parts[i].toUInt(&ok);
            // The first character has to be a digit because toUInt() alone would also take a sign,
            // as in "+10".
            if (!ok || part > 255 || parts[i].isEmpty() || !parts[i].front().isDigit())
                return std::nullopt;
        }
        // The first part ends up in the highest byte and missing parts count as 0: "169.254" gives
        // 0xA9FE0000.
        address = (address << 8) | part;
    }
    return address;
}

// "10.0.0.0/8", "169.254/16": whether host is an IPv4 address in that network.
bool inNetwork(const QString &host, const QString &exception)
{
    const qsizetype slash = exception.indexOf(u'/');
    bool ok = false;
    const uint bits = exception.mid(slash + 1).toUInt(&ok);
    const auto network = ipv4Address(exception.left(slash), true);
    const auto address = ipv4Address(host, false);
    if (!ok || bits > 32 || !network || !address)
        return false;
    // 16 bits give 0xFFFF0000. 0 bits are handled apart, since shifting a 32-bit value by 32 is
    // undefined.
    const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
    return (*address & mask) == (*network & mask);
}

// Expects host in lower case, as curlProxyFor() passes it; only the entry is normalised here. The
// slash is tested first, so an entry with one is only ever read as a network.
bool isException(const QString &host, const QString &entry)
{
    const QString exception = entry.trimmed().toLower();
    if (exception.isEmpty())
        return false;
    if (exception.contains(u'/'))
        return inNetwork(host, exception);
    if (exception.contains(u'*')) {
        // The expression is anchored to the whole host: "*.local" matches "printer.local", but not
        // "local" itself.
        const QRegularExpression pattern(
            QRegularExpression::wildcardToRegularExpression(exception));
        return pattern.match(host).hasMatch();
    }
    // As in no_proxy: the host itself and the hosts below it.
    const QString domain = exception.startsWith(u'.') ? exception.mid(1) : exception;
    return host == domain || host.endsWith(u'.' + domain);
}

QByteArray proxyUrl(const ProxyServer &server)
{
    // Port 0 is what enabledServer() gives for a missing or unusable port, so such a server ends
    // here as no proxy.
    if (server.port < 1 || server.port > 65535 || server.host.trimmed().isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server.host.trimmed(), QUrl::StrictMode);
    url.setPort(server.port);
    // A host that is no host name or address (a space, an "@") would let the settings say
    // more than a server; it is no proxy.
    return url.isValid() && !url.host().isEmpty() ? url.toEncoded() : QByteArray();
}

#ifdef __APPLE__
// The value is borrowed from the dictionary and not released here. A value of another type, or one
// that doesn't fit an int, counts as absent.
std::optional<int> number(CFDictionaryRef settings, CFStringRef key)
{
    const auto value = static_cast<CFTypeRef>(CFDictionaryGetValue(settings, key));
    int result = 0;
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &result))
        return std::nullopt;
    return result;
}

// Copies the characters, so the result outlives the dictionary it came from.
QString text(CFTypeRef value)
{
    return value && CFGetTypeID(value) == CFStringGetTypeID()
               ? QString::fromCFString(static_cast<CFStringRef>(value))
               : QString();
}

// Needs the enable flag to be present and not 0. A host or port that is missing still gives a
// server, which proxyUrl() later turns down.
std::optional<ProxyServer> enabledServer(CFDictionaryRef settings, CFStringRef enable,
                                         CFStringRef host, CFStringRef port)
{
    if (number(settings, enable).value_or(0) == 0)
        return std::nullopt;
    return ProxyServer{text(CFDictionaryGetValue(settings, host)),
                       number(settings, port).value_or(0)};
}
#endif

} // namespace

QByteArray curlProxyFor(const QUrl &url, const SystemProxySettings &settings)
{
    const QString scheme = url.scheme().toLower();
    std::optional<ProxyServer> server;
    if (scheme == u"https")
        server = settings.https;
    else if (scheme == u"http")
        server = settings.http;
    if (!server)
        return {};
    const QString host = url.host().toLower();
    // An IPv6 address has no dot either; the colon keeps it from being taken for a simple name.
    if (settings.excludeSimpleHostnames && !host.contains(u'.') && !host.contains(u':'))
        return {};
    for (const QString &exception : settings.exceptions)
        if (isException(host, exception))
            return {};
    return proxyUrl(*server);
}

bool environmentSetsProxy()
{
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

std::optional<SystemProxySettings> systemProxySettings()
{
#ifdef __APPLE__
    const CFDictionaryRef store = SCDynamicStoreCopyProxies(nullptr);
    if (!store)
        return std::nullopt;
    SystemProxySettings settings{
        .http = enabledServer(store, kSCPropNetProxiesHTTPEnable, kSCPropNetProxiesHTTPProxy,
                              kSCPropNetProxiesHTTPPort),
        .https = enabledServer(store, kSCPropNetProxiesHTTPSEnable, kSCPropNetProxiesHTTPSProxy,
                               kSCPropNetProxiesHTTPSPort),
        .exceptions = {},
        .excludeSimpleHostnames =
            number(store, kSCPropNetProxiesExcludeSimpleHostnames).value_or(0) != 0,
    };
    const auto exceptions =
        static_cast<CFTypeRef>(CFDictionaryGetValue(store, kSCPropNetProxiesExceptionsList));
    if (exceptions && CFGetTypeID(exceptions) == CFArrayGetTypeID()) {
        const auto list = static_cast<CFArrayRef>(exceptions);
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
            settings.exceptions.append(text(CFArrayGetValueAtIndex(list, i)));
    }
    // The store is owned here (a Copy function made it), and everything read from it above has
    // been copied by now.
    CFRelease(store);
    return settings;
#else
    // Elsewhere the environment is the one setting, as for curl and git.
    return std::nullopt;
#endif
}

std::optional<QByteArray> proxyOverride(const QUrl &url,
                                        const std::optional<SystemProxySettings> &system)
{
    if (environmentSetsProxy() || !system)
        return std::nullopt;
    return curlProxyFor(url, *system);
}

} // namespace archvane
