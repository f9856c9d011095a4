#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace archvane {

// A proxy server as the system's settings name it.
struct ProxyServer {
    QString host;
    int port = 0;
};

// The manual proxy settings of the system (macOS: System Settings › Network › Proxies), as
// plain values. An automatic configuration (a PAC file, WPAD) is not among them: running
// its script could stall every transfer behind it.
struct SystemProxySettings {
    std::optional<ProxyServer> http;  // the web proxy, for http
    std::optional<ProxyServer> https; // the secure web proxy, for https (a CONNECT tunnel)
    // The hosts and domains reached directly: "example.com" (and below it), "*.local",
    // "169.254/16"; "*" for all.
    QStringList exceptions;
    bool excludeSimpleHostnames = false; // hosts without a dot are reached directly
};

// The proxy libcurl is to reach url through under these settings: "http://host:port", or
// empty for a direct connection.
QByteArray curlProxyFor(const QUrl &url, const SystemProxySettings &settings);

// Whether the environment sets a proxy variable libcurl reads (http_proxy, https_proxy,
// HTTPS_PROXY, all_proxy, ALL_PROXY, no_proxy, NO_PROXY, not empty). The upper-case
// HTTP_PROXY is not one: a web server's CGI environment sets it from a request header.
bool environmentSetsProxy();

// The system's proxy settings; on macOS from the dynamic store, elsewhere none.
std::optional<SystemProxySettings> systemProxySettings();

// The proxy to set on a transfer to url: nothing when the environment sets one (libcurl reads
// the environment itself, as curl and git do) or the system has no settings; else the
// system's choice for url (empty: direct).
std::optional<QByteArray> proxyOverride(const QUrl &url,
                                        const std::optional<SystemProxySettings> &system);

} // namespace archvane
