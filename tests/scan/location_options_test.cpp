/*
 * Checks how the command line options --root and --home turn into a ScanLocations and which
 * message refuses a bad folder. Each argument list goes through a parser and a LocationOptions of
 * its own, so no case sees what another one set. The folders are real ones in a temporary folder,
 * because the options look at the disk.
 */
#include "scan/location_options.h"

#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;

struct Parsed {
    std::optional<QString> error; // the parser's, else the options' own
    ScanLocations locations;
};

Parsed parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    LocationOptions options;
    options.addTo(parser);
    // A syntax error ends here, before read() is called: a --home without its value gives Qt's own
    // text and default locations.
    if (!parser.parse(QStringList{QStringLiteral("archvane")} + arguments))
        return {parser.errorText(), {}};
    // Braces evaluate from left to right, so read() has taken in the values before locations() is
    // asked for them.
    return {options.read(parser), options.locations()};
}

TEST(LocationOptionsTest, GivenFoldersBecomeTheScanLocations)
{
    TempDir dir;
    const QString volume = dir.mkdir(QStringLiteral("volume"));
    const QString home = dir.mkdir(QStringLiteral("volume/Users/anna"));

    EXPECT_EQ(parse({}).locations, ScanLocations());
    const Parsed both = parse({QStringLiteral("--root"), volume, QStringLiteral("--home"), home});
    EXPECT_EQ(both.error, std::nullopt);
    EXPECT_EQ(both.locations, (ScanLocations{volume, home}));

    // A relative folder is taken from the working folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const Parsed relative = parse({QStringLiteral("--root"), QStringLiteral("volume")});
    // The working folder belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(previous);
    EXPECT_EQ(relative.error, std::nullopt);
    EXPECT_EQ(relative.locations.root, volume);
    EXPECT_EQ(relative.locations.home, std::nullopt);
}

TEST(LocationOptionsTest, RefusesWhatIsNoFolderAndAHomeOutsideTheVolume)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("file"), "not a folder");
    const QString volume = dir.mkdir(QStringLiteral("volume"));
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{QStringLiteral("--root"), QStringLiteral("/nonexistent/volume")},
         QStringLiteral("--root /nonexistent/volume: kein solcher Ordner")},
        {{QStringLiteral("--home"), file},
         QStringLiteral("--home %1: kein solcher Ordner").arg(file)},
        {{QStringLiteral("--root"), QString()}, QStringLiteral("--root : kein solcher Ordner")},
        {{QStringLiteral("--home")}, QStringLiteral("Missing value after '--home'.")},
        // What a scan of the volume reads is on the volume: a home elsewhere would give nothing.
        {{QStringLiteral("--root"), volume, QStringLiteral("--home"), dir.path()},
         QStringLiteral("--home %1: nicht im Volume von --root %2").arg(dir.path(), volume)},
    };
    // The arguments are printed on failure because the rows have no names.
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.arguments).error, c.message) << c.arguments.join(u' ').toStdString();
}

} // namespace
} // namespace archvane
