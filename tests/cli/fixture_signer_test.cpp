/*
 * Runs the signer tool as a separate process on command lines it has to refuse, and checks the
 * exit code, a fragment of the message and that no output file appeared. Each table row holds just
 * the arguments that make it fail; the loop puts the same --output path in front of them. The rows
 * therefore depend on each other in one way: the output file must still be missing when the next
 * row starts.
 */
#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::TempDir;

// Filled by position in runSigner, so the field order has to match its return statement.
struct SignerRun {
    int exitCode = -1;
    QString err;
};

SignerRun runSigner(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(ARCHVANE_FIXTURE_SIGNER), arguments);
    // EXPECT instead of ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

TEST(FixtureSignerTest, RefusesWhatItCannotSign)
{
    TempDir dir;
    const QString out = dir.file(u"out"_qs);
    const struct {
        const char *name;
        QStringList arguments;
        // A fragment that must occur in standard error, not the whole text.
        QString message;
    } cases[] = {
        {"unsigned x86_64 output has no LC_CODE_SIGNATURE",
         {u"--input"_qs, test::fixturePath(u"x86_64"_qs), u"--identifier"_qs, u"x"_qs,
          u"--adhoc"_qs},
         u"-adhoc_codesign"_qs},
        {"an object file is no linked executable",
         {u"--input"_qs, test::fixturePath(u"arm64.o"_qs), u"--identifier"_qs, u"x"_qs,
          u"--adhoc"_qs},
         u"LC_CODE_SIGNATURE"_qs},
        {"--arch needs a universal file",
         {u"--input"_qs, test::fixturePath(u"arm64"_qs), u"--identifier"_qs, u"x"_qs, u"--adhoc"_qs,
          u"--arch"_qs, u"arm64"_qs},
         u"universal"_qs},
        {"no such slice",
         {u"--input"_qs, test::fixturePath(u"universal-x86_64-adhoc-arm64"_qs), u"--identifier"_qs,
          u"x"_qs, u"--adhoc"_qs, u"--arch"_qs, u"i386"_qs},
         u"no slice"_qs},
        {"a certificate signature needs a subject",
         {u"--input"_qs, test::fixturePath(u"arm64"_qs), u"--identifier"_qs, u"x"_qs},
         u"--common-name"_qs},
        {"malformed subject",
         {u"--input"_qs, test::fixturePath(u"arm64"_qs), u"--identifier"_qs, u"x"_qs,
          u"--subject"_qs, u"CN=no slash"_qs},
         u"--subject"_qs},
        {"unknown attribute type",
         {u"--input"_qs, test::fixturePath(u"arm64"_qs), u"--identifier"_qs, u"x"_qs,
          u"--subject"_qs, u"/NOPE=x"_qs},
         u"subject"_qs},
        {"identifier missing",
         {u"--input"_qs, test::fixturePath(u"arm64"_qs), u"--adhoc"_qs},
         u"required"_qs},
    };
    for (const auto &c : cases) {
        const SignerRun run = runSigner(QStringList{u"--output"_qs, out} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        // The path is shared, so a file left by one row would make the rows after it fail here
        // too.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}

} // namespace
} // namespace archvane
