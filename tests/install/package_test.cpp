#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace archvane {
namespace {

QString output(const QString &program, const QStringList &arguments)
{
    const test::ProgramRun run = test::runProgram(program, arguments, 240000);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << ": " << run.err.toStdString();
    return run.outText();
}

// CPack builds the .deb from the same install rules as the installed tree; this checks what
// CPack adds: the file list with its owners and modes, and the declared dependencies.
TEST(DebianPackage, HoldsTheInstalledFilesAndDeclaresItsLibraries)
{
    test::TempDir dir;
    output(QStringLiteral(ARCHVANE_CPACK),
           {QStringLiteral("--config"), QStringLiteral(ARCHVANE_BINARY_DIR "/CPackConfig.cmake"),
            QStringLiteral("-B"), dir.path()});
    const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("archvane_*.deb")});
    ASSERT_EQ(debs.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
    const QString deb = dir.file(debs.first());
    EXPECT_TRUE(debs.first().startsWith(u"archvane_" ARCHVANE_VERSION "_"))
        << debs.first().toStdString();

    const QString listing = output(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    for (const char *file :
         {" root/root ", "./usr/bin/archvane-cli", "./usr/bin/archvane",
          "./usr/share/applications/de.quillmere.archvane.desktop",
          "./usr/share/metainfo/de.quillmere.archvane.metainfo.xml",
          "./usr/share/icons/hicolor/scalable/apps/de.quillmere.archvane.svg",
          "./usr/share/icons/hicolor/256x256/apps/de.quillmere.archvane.png",
          "./usr/share/man/man1/archvane-cli.1", "./usr/share/man/man1/archvane.1",
          "./usr/share/bash-completion/completions/archvane-cli",
          "./usr/share/zsh/vendor-completions/_archvane-cli",
          "./usr/share/fish/vendor_completions.d/archvane-cli.fish"})
        EXPECT_TRUE(listing.contains(QLatin1String(file))) << file << "\n" << listing.toStdString();
    EXPECT_TRUE(listing.contains(u"-rwxr-xr-x root/root")) << listing.toStdString();

    const QString depends =
        output(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    for (const char *package : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6svg6",
                                "libsqlite3-0", "libssl3", "libplist", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << ": " << depends.toStdString();
}

} // namespace
} // namespace archvane
