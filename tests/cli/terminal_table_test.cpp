// The scan's table as a person reads it on a terminal of 80 and of 200 columns, and whole
// when it goes into a pipe.
#include "platform/terminal.h"
#include "support/temp_dir.h"
#include "support/test_application.h"
#include "support/volume_builder.h"

#include <QFile>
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
QString runScan(const QStringList &arguments, std::optional<int> terminalColumns,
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
    process.start(kCli, QStringList{u"--language"_s, u"de"_s, u"scan"_s} + arguments);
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
    const struct {
        const char *label;
        std::optional<int> terminal;
        std::optional<QString> columns;
        const char *golden;
        int widest;
    } cases[] = {
        {"COLUMNS=80 on a wider terminal", 200, u"80"_s, "terminal-80.txt", 80},
        {"a terminal of 200 columns", 200, std::nullopt, "terminal-200.txt", 200},
        {"a pipe, COLUMNS set", std::nullopt, u"80"_s, "piped.txt", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString table = runScan(arguments(), c.terminal, c.columns);
        const QString expected = golden(QString::fromLatin1(c.golden));
        EXPECT_EQ(table.toStdString(), expected.toStdString());
        if (table != expected) { // what it printed, beside the build, to compare and take over
            QFile actual(QStringLiteral(ARCHVANE_BINARY_DIR "/tests/") +
                         QString::fromLatin1(c.golden) + QStringLiteral(".actual"));
            EXPECT_TRUE(actual.open(QIODevice::WriteOnly) && actual.write(table.toUtf8()) >= 0);
        }
        for (const QString &line : table.split(u'\n')) {
            if (c.widest > 0) {
                EXPECT_LE(terminalCells(line), c.widest) << line.toStdString();
            }
        }
    }
}

} // namespace
} // namespace archvane
