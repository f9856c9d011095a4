/*
 * Checks which proxy a URL gets, first from the system's settings alone and then with the
 * environment taken into account. curlProxyFor turns a URL and the settings into a proxy URL,
 * empty for a direct connection. proxyOverride looks at the environment first and gives
 * std::nullopt when libcurl is to be left to itself. Environment variables belong to the whole
 * process, so the fixture clears them around each test.
 */
#include "platform/system_proxy.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

constexpr const char *kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",   "no_proxy",
                                           "NO_PROXY",   "HTTP_PROXY"};

SystemProxySettings settings(std::optional<ProxyServer> http, std::optional<ProxyServer> https = {},
                             QStringList exceptions = {}, bool excludeSimpleHostnames = false)
{
    SystemProxySettings result;
    result.http = std::move(http);
    result.https = std::move(https);
    result.exceptions = std::move(exceptions);
    result.excludeSimpleHostnames = excludeSimpleHostnames;
    return result;
}

// Each test starts and ends with no proxy variable set.
class SystemProxyTest : public ::testing::Test {
protected:
    // Proxy variables inherited from the shell that runs the tests would otherwise decide the
    // results.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const char *name : kProxyVariables)
            qunsetenv(name);
    }
};

// Which proxy a request takes under the system's manual settings: the web proxy for http,
// the secure web proxy for https, none for the exceptions and (when asked) simple host names.
TEST_F(SystemProxyTest, ChoosesTheProxyOfTheSchemeUnlessTheHostIsAnException)
{
    const ProxyServer web{u"web.proxy.example"_qs, 3128};
    // The exceptions include one with spaces around it, a shortened network (169.254/16), one in
    // mixed case, and two that must match nothing: the empty one and bad/99. If the empty one
    // counted as a suffix, every host would go direct.
    const SystemProxySettings both =
        settings(web, ProxyServer{u"secure.proxy.example"_qs, 8443},
                 {u"*.local"_qs, u"example.com"_qs, u" .corp.example "_qs, u"169.254/16"_qs,
                  u"10.0.0.0/8"_qs, u"*.Internal.EXAMPLE"_qs, u""_qs, u"bad/99"_qs},
                 true);
    const SystemProxySettings httpOnly = settings(web);
    const SystemProxySettings odd =
        settings(ProxyServer{u"::1"_qs, 8080}, ProxyServer{u"user@evil.example"_qs, 443});
    const SystemProxySettings noPort =
        settings(ProxyServer{u"web.proxy.example"_qs, 0}, ProxyServer{u" "_qs, 443});
    const SystemProxySettings all = settings(web, {}, {u"*"_qs});
    struct Case {
        const char *url;
        const SystemProxySettings &settings;
        QByteArray proxy; // empty: direct
    };
    const Case cases[] = {
        {"http://itunes.apple.com/lookup", both, "http://web.proxy.example:3128"},
        {"https://itunes.apple.com/lookup", both, "http://secure.proxy.example:8443"},
        {"HTTPS://ITUNES.APPLE.COM/lookup", both, "http://secure.proxy.example:8443"},
        {"https://itunes.apple.com/lookup", httpOnly, ""},
        {"ftp://itunes.apple.com/", both, ""},
        {"http://printer.local/", both, ""},
        {"http://local/", both, ""},
        {"http://example.com/", both, ""},
        {"http://www.example.com/", both, ""},
        {"http://notexample.com/", both, "http://web.proxy.example:3128"},
        {"http://wiki.corp.example/", both, ""},
        {"http://corp.example/", both, ""},
        {"http://169.254.10.1/", both, ""},
        {"http://169.255.10.1/", both, "http://web.proxy.example:3128"},
        {"http://10.200.3.4:8080/", both, ""},
        {"http://11.0.0.1/", both, "http://web.proxy.example:3128"},
        {"http://git.internal.example/", both, ""},
        {"http://intranet/", both, ""},
        {"http://intranet/", httpOnly, "http://web.proxy.example:3128"},
        {"http://[::1]:9/", both, "http://web.proxy.example:3128"},
        {"http://itunes.apple.com/", all, ""},
        {"http://itunes.apple.com/", odd, "http://[::1]:8080"},
        {"https://itunes.apple.com/", odd, ""},
        {"http://itunes.apple.com/", noPort, ""},
        {"https://itunes.apple.com/", noPort, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(curlProxyFor(QUrl(QString::fromLatin1(c.url)), c.settings), c.proxy);
    }
}

// The environment comes first, as for curl and git: any variable libcurl reads leaves the
// system's settings unasked. HTTP_PROXY is not read (a CGI environment sets it from a
// request header), and neither is an empty variable.
TEST_F(SystemProxyTest, TheEnvironmentWinsOverTheSystemsSettings)
{
    const QUrl url(u"http://itunes.apple.com/lookup"_qs);
    const SystemProxySettings system = settings(ProxyServer{u"web.proxy.example"_qs, 3128});
    EXPECT_FALSE(environmentSetsProxy());
    EXPECT_EQ(proxyOverride(url, system), QByteArray("http://web.proxy.example:3128"));
    EXPECT_EQ(proxyOverride(url, std::nullopt), std::nullopt);

    for (const char *name : kProxyVariables) {
        SCOPED_TRACE(name);
        const bool read = QByteArrayView(name) != "HTTP_PROXY";
        qputenv(name, "http://127.0.0.1:1");
        EXPECT_EQ(environmentSetsProxy(), read);
        // One variable is enough, even no_proxy alone or https_proxy for this http URL: the
        // system's proxy is then left out altogether.
        EXPECT_EQ(proxyOverride(url, system).has_value(), !read);
        qputenv(name, "");
        EXPECT_FALSE(environmentSetsProxy());
        // Removed again so that the next variable is tested alone.
        qunsetenv(name);
    }
}

} // namespace
} // namespace archvane
