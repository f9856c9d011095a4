#include "scan/system_info.h"

#include "support/temp_dir.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace archvane {
namespace {

TEST(SystemInfoTest, RosettaPathsAreTheSystemsOwn)
{
    EXPECT_EQ(rosettaPaths(), (QStringList{"/Library/Apple/usr/libexec/oah/libRosettaRuntime",
                                           "/Library/Apple/usr/share/rosetta",
                                           "/Library/Apple/usr/libexec/oah/RosettaLinux"}));
}

TEST(SystemInfoTest, AnyOnePresentPathIsEnough)
{
    test::TempDir dir;
    const QStringList paths{dir.file("libRosettaRuntime"), dir.file("rosetta"),
                            dir.file("RosettaLinux")};
    EXPECT_FALSE(anyPathExists(paths));
    dir.mkdir("rosetta"); // a folder counts as well as a file
    EXPECT_TRUE(anyPathExists(paths));
    EXPECT_FALSE(anyPathExists({}));
}

TEST(SystemInfoTest, OnlyArmMachinesAreAppleSilicon)
{
    for (const char *machine : {"arm64", "aarch64"})
        EXPECT_TRUE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
    for (const char *machine : {"x86_64", "i686", "armv7l", "arm64e-ish", ""})
        EXPECT_FALSE(isAppleSiliconMachine(QLatin1String(machine))) << machine;
}

TEST(SystemInfoTest, CurrentDescribesThisMachine)
{
    const SystemInfo info = SystemInfo::current();
    const QString cpu = QSysInfo::currentCpuArchitecture();
    EXPECT_EQ(info.isAppleSilicon, cpu == QLatin1String("arm64"));
    EXPECT_EQ(info.rosettaInstalled, anyPathExists(rosettaPaths()));
#ifndef __APPLE__
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_TRUE(info.osVersion.startsWith(QSysInfo::prettyProductName()));
    EXPECT_TRUE(info.osVersion.endsWith(QStringLiteral("(Kernel %1)").arg(names.release)))
        << info.osVersion.toStdString();
#else
    EXPECT_TRUE(info.osVersion.startsWith(QStringLiteral("Version ")))
        << info.osVersion.toStdString();
    EXPECT_TRUE(info.osVersion.contains(QStringLiteral(" (Build ")))
        << info.osVersion.toStdString();
#endif
}

} // namespace
} // namespace archvane
