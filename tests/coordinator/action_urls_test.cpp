/*
 * Checks the addresses the app opens for searches and system settings, down to the exact encoded
 * text. The first test covers the encoding of a single query value, and the second shows that
 * names and vendors keep that encoding inside whole URLs.
 */
#include "coordinator/action_urls.h"

#include "platform/query_value.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

// Letters, digits and "-._~" stay as they are. Everything else is written as its UTF-8 bytes, so
// "ü" becomes the two escapes %C3%BC and a space becomes %20, not "+".
TEST(ActionUrlsTest, queryValuesKeepOnlyTheUnreservedCharacters)
{
    const struct {
        QString value;
        QString encoded;
    } cases[] = {
        {u"Tom & Jerry"_s, u"Tom%20%26%20Jerry"_s},
        {u"Müller Äpp"_s, u"M%C3%BCller%20%C3%84pp"_s},
        {u"a+b=c;d,e!f$g'h(i)j*k"_s, u"a%2Bb%3Dc%3Bd%2Ce%21f%24g%27h%28i%29j%2Ak"_s},
        {u"x:y@z/w?v-u.t_s~r"_s, u"x%3Ay%40z%2Fw%3Fv-u.t_s~r"_s},
        {u"#%\"<>[]"_s, u"%23%25%22%3C%3E%5B%5D"_s},
        {u"日本"_s, u"%E6%97%A5%E6%9C%AC"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeQueryValue(c.value), c.encoded) << c.value.toStdString();
}

TEST(ActionUrlsTest, storeAndWebSearchAddresses)
{
    // The "&" in the name matters: left unescaped, it would end the query value after "Tom ".
    ScanItem item;
    item.name = u"Tom & Jerry Müller"_s;
    const std::optional<QUrl> store = appStoreSearchUrl(item);
    ASSERT_TRUE(store);
#ifdef Q_OS_MACOS
    EXPECT_EQ(store->toString(QUrl::FullyEncoded),
              u"macappstore://apps.apple.com/search?term=Tom%20%26%20Jerry%20M%C3%BCller");
#else
    EXPECT_EQ(store->toString(QUrl::FullyEncoded),
              u"https://apps.apple.com/search?term=Tom%20%26%20Jerry%20M%C3%BCller");
#endif

    const std::optional<QUrl> withoutVendor = nativeVersionSearchUrl(item);
    ASSERT_TRUE(withoutVendor);
    EXPECT_EQ(
        withoutVendor->toString(QUrl::FullyEncoded),
        u"https://duckduckgo.com/?q=Tom%20%26%20Jerry%20M%C3%BCller%20Apple%20Silicon%20macOS");
    // A vendor goes in front of the name, separated by a space; without one, the query above
    // starts with the name.
    item.vendor = u"Äpfel GmbH"_s;
    EXPECT_EQ(
        nativeVersionSearchUrl(item)->toString(QUrl::FullyEncoded),
        u"https://duckduckgo.com/?q=%C3%84pfel%20GmbH%20Tom%20%26%20Jerry%20M%C3%BCller%20Apple%20"
        u"Silicon%20macOS");

    EXPECT_EQ(fullDiskAccessSettingsUrl()->toString(QUrl::FullyEncoded),
              u"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
}

} // namespace
} // namespace archvane
