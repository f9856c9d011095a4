// The scan's and the roll-up's tables as a person reads them on a terminal of 80 and of 200
// columns, and whole when they go into a pipe.
#include "platform/terminal.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

const QString kCli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");

// Runs archvane-cli with its output on a terminal of the given size (or into a pipe without
// one) and returns what it wrote, lines ending in "\n" as they do in the pipe.
QString runOnTerminal(const QStringList &arguments, std::optional<int> terminalColumns,
                      std::optional<QString> columnsVariable)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"COLUMNS"_s);
    if (columnsVariable)
        environment.insert(u"COLUMNS"_s, *columnsVariable);
    process.setProcessEnvironment(environment);
    int terminal = -1;
    int program = -1;
    if (terminalColumns) {
        winsize size{};
        size.ws_row = 50;
        size.ws_col = static_cast<unsigned short>(*terminalColumns);
        if (::openpty(&terminal, &program, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return {};
        }
        process.setChildProcessModifier([program] { ::dup2(program, STDOUT_FILENO); });
    }
    process.start(kCli, QStringList{u"--language"_s, u"de"_s} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    if (!terminalColumns)
        return QString::fromUtf8(process.readAllStandardOutput());
    ::close(program);
    QByteArray shown;
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(terminal);
    return QString::fromUtf8(shown.replace("\r\n", "\n"));
}

QString golden(const QString &name)
{
    QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/cli/golden/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Where a table goes: a terminal of that size (none: a pipe), with COLUMNS set or not.
struct TerminalCase {
    const char *label;
    std::optional<int> terminal;
    std::optional<QString> columns;
    const char *golden;
    int widest; // cells; 0 for a pipe
};

// The table as its golden file has it, and no line wider than `widest` cells (0: any width).
void expectGolden(const QString &table, const char *name, int widest)
{
    const QString expected = golden(QString::fromLatin1(name));
    EXPECT_EQ(table.toStdString(), expected.toStdString());
    if (table != expected) { // what it printed, beside the build, to compare and take over
        QFile actual(QStringLiteral(ARCHVANE_BINARY_DIR "/tests/") + QString::fromLatin1(name) +
                     QStringLiteral(".actual"));
        EXPECT_TRUE(actual.open(QIODevice::WriteOnly) && actual.write(table.toUtf8()) >= 0);
    }
    for (const QString &line : table.split(u'\n')) {
        if (widest > 0) {
            EXPECT_LE(terminalCells(line), widest) << line.toStdString();
        }
    }
}

class TerminalTableTest : public ::testing::Test {
protected:
    TerminalTableTest() : volume(dir)
    {
        test::testApplication();
        // A name in wide characters, one with a decomposed accent (e and U+0301), and paths
        // long enough to be shortened.
        volume.application(u"Applications/写真エディタ.app"_s, "x86_64");
        volume.application(u"Applications/Cafe\u0301 Kasse.app"_s, "x86_64");
        volume.application(u"Applications/Werkzeuge/Grafik und Layout/Entwürfe/Native.app"_s,
                           "arm64");
        volume.application(u"Applications/Mixed.app"_s, "arm64");
        volume.machO(u"Applications/Mixed.app/Contents/MacOS/helper"_s, "x86_64");
        volume.machO(u"usr/local/bin/oldtool"_s, "x86_64");
        volume.folder(u"Users/anna"_s);
    }

    QStringList arguments() const
    {
        return {u"--root"_s, dir.path(), u"--home"_s, dir.file(u"Users/anna"_s)};
    }

    test::TempDir dir;
    test::VolumeBuilder volume;
};

TEST_F(TerminalTableTest, FitsTheTerminalAndIsWholeInAPipe)
{
    const TerminalCase cases[] = {
        {"COLUMNS=80 on a wider terminal", 200, u"80"_s, "terminal-80.txt", 80},
        {"a terminal of 200 columns", 200, std::nullopt, "terminal-200.txt", 200},
        {"a pipe, COLUMNS set", std::nullopt, u"80"_s, "piped.txt", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectGolden(runOnTerminal(QStringList{u"scan"_s} + arguments(), c.terminal, c.columns),
                     c.golden, c.widest);
    }
}

TEST_F(TerminalTableTest, RollupFitsTheTerminalAndIsWholeInAPipe)
{
    // Software that needs attention, with long bundle identifiers (and vendors taken from
    // them), several versions, and an urgency that says more than its status.
    const auto app = [this](const QString &path, const QString &identifier, const QString &version,
                            const char *fixture) {
        const QString executable = QFileInfo(path).completeBaseName();
        volume.propertyList(path + u"/Contents/Info.plist"_s,
                            u"<key>CFBundleExecutable</key><string>%1</string>"
                            "<key>CFBundleIdentifier</key><string>%2</string>"
                            "<key>CFBundleShortVersionString</key><string>%3</string>"_s.arg(
                                executable, identifier, version));
        volume.machO(path + u"/Contents/MacOS/"_s + executable, QString::fromLatin1(fixture));
    };
    app(u"Applications/写真エディタ.app"_s, u"jp.shashinhenshukoubou-kabushikigaisha.editor"_s,
        u"12.4.1"_s, "x86_64");
    app(u"Applications/Café Kasse.app"_s, u"de.kassensysteme-mittelstand-nord.cafe"_s,
        u"2024.11.3"_s, "x86_64");
    app(u"Applications/Werkzeuge/Café Kasse.app"_s, u"de.kassensysteme-mittelstand-nord.cafe"_s,
        u"2023.2.17"_s, "x86_64");
    app(u"Applications/Bildarchiv.app"_s, u"com.bildarchiv-verwaltungsgesellschaft.archiv"_s,
        u"7.0"_s, "arm64");
    volume.machO(u"Applications/Bildarchiv.app/Contents/MacOS/konverter"_s, u"x86_64"_s);
    const QString report = dir.file(u"report.json"_s);
    ASSERT_TRUE(runOnTerminal(QStringList{u"scan"_s} + arguments() +
                                  QStringList{u"--format"_s, u"json"_s, u"--output"_s, report},
                              std::nullopt, std::nullopt)
                    .isEmpty());
    const TerminalCase cases[] = {
        {"COLUMNS=80 on a wider terminal", 200, u"80"_s, "rollup-terminal-80.txt", 80},
        {"a terminal of 200 columns", 200, std::nullopt, "rollup-terminal-200.txt", 200},
        {"a pipe, COLUMNS set", std::nullopt, u"80"_s, "rollup-piped.txt", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectGolden(runOnTerminal({u"summarize"_s, report}, c.terminal, c.columns), c.golden,
                     c.widest);
    }
}

} // namespace
} // namespace archvane
