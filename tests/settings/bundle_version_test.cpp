/*
 * Checks the version text made from a bundle's information dictionary, which has the form "short
 * version (build)". Most cases go through a real property list file, so reading and formatting are
 * tested together.
 */
#include "settings/bundle_version.h"

#include "platform/property_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace archvane;

namespace {

// Wraps the given keys in a complete property list and reads it back. The map is returned by
// value, so it outlives the temporary folder. A file that cannot be read gives an empty map.
QVariantMap infoFile(const QByteArray &dictBody)
{
    test::TempDir dir;
    const QString path =
        dir.write(QStringLiteral("Info.plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                      dictBody + "</dict></plist>\n");
    return readPropertyListFile(path).value_or(QVariantMap{});
}

TEST(BundleVersionTest, ShortVersionAndBuildWithTheirFallbacks)
{
    const struct {
        QByteArray dict;
        const char *expected;
    } cases[] = {
        {"<key>CFBundleShortVersionString</key><string>2.4</string>"
         "<key>CFBundleVersion</key><string>87</string>",
         "2.4 (87)"},
        {"<key>CFBundleVersion</key><string>87</string>", "1.0 (87)"},
        {"", "1.0 (1)"},
        // A short version that is not a string counts as absent; the build is shown as it is.
        {"<key>CFBundleShortVersionString</key><integer>3</integer>"
         "<key>CFBundleVersion</key><integer>12</integer>",
         "1.0 (12)"},
        {"<key>CFBundleShortVersionString</key><string>5.0</string>", "5.0 (1)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versionText(infoFile(c.dict)), QString::fromLatin1(c.expected))
            << c.dict.toStdString();
}

TEST(BundleVersionTest, WithoutABundleTheProjectVersionIsShown)
{
    // The test program has no bundle: the project version stands in for the short version, and the
    // build falls back to 1.
    EXPECT_EQ(versionText(runningBundleInfo()),
              QStringLiteral(ARCHVANE_VERSION) + QStringLiteral(" (1)"));
}

} // namespace
