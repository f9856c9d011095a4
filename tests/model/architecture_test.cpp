/*
 * Checks with small tables how the CPU slices of a binary become a compatibility status, a summary
 * text and a serialized name. The status is tested twice, through deriveStatus and through
 * ArchitectureReport, whose third member marks kernel code and changes the result for Intel
 * slices.
 */
#include "model/architecture.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

struct DeriveCase {
    QList<CPUArch> architectures;
    bool isMachO;
    CompatibilityStatus expected;
};

TEST(CompatibilityStatusTest, DerivesFromArchitectures)
{
    // One Apple Silicon slice is enough for native, wherever it stands in the list; failing that,
    // x86_64 gives needsRosetta. An empty list means unknown, but a list that holds
    // CPUArch::unknown means incompatible.
    const DeriveCase cases[] = {
        {{CPUArch::arm64}, true, CompatibilityStatus::native},
        {{CPUArch::x86_64, CPUArch::arm64e}, true, CompatibilityStatus::native},
        {{CPUArch::x86_64, CPUArch::i386}, true, CompatibilityStatus::needsRosetta},
        {{CPUArch::i386, CPUArch::ppc}, true, CompatibilityStatus::incompatible},
        {{CPUArch::arm}, true, CompatibilityStatus::incompatible},
        {{CPUArch::unknown}, true, CompatibilityStatus::incompatible},
        {{}, true, CompatibilityStatus::unknown},
        {{CPUArch::arm64}, false, CompatibilityStatus::unknown},
    };
    for (const DeriveCase &c : cases)
        EXPECT_EQ(deriveStatus(c.architectures, c.isMachO), c.expected);
}

// Rosetta translates no kernel code: an Intel kernel extension cannot load at all.
TEST(ArchitectureReportTest, KernelCodeWithoutAppleSiliconSliceCannotRun)
{
    const struct {
        QList<CPUArch> architectures;
        CompatibilityStatus expected;
    } cases[] = {
        {{CPUArch::x86_64}, CompatibilityStatus::incompatible},
        {{CPUArch::x86_64, CPUArch::arm64e}, CompatibilityStatus::native},
        {{CPUArch::i386}, CompatibilityStatus::incompatible},
        {{}, CompatibilityStatus::unknown},
    };
    for (const auto &c : cases) {
        EXPECT_EQ((ArchitectureReport{c.architectures, true, true}).status(), c.expected);
        // Without the kernel flag the report must agree with deriveStatus for the same slices.
        EXPECT_EQ((ArchitectureReport{c.architectures, true, false}).status(),
                  deriveStatus(c.architectures, true));
    }
}

TEST(ArchitectureReportTest, SummaryText)
{
    // The slices appear in list order, here x86_64 before arm64.
    EXPECT_EQ((ArchitectureReport{{CPUArch::x86_64, CPUArch::arm64}, true}).summaryText(),
              QStringLiteral("x86_64 + arm64"));
    EXPECT_EQ((ArchitectureReport{{}, true}).summaryText(), QStringLiteral("keine Slices"));
    EXPECT_EQ(ArchitectureReport::notMachO().summaryText(), QStringLiteral("\u2014"));
}

TEST(CPUArchTest, MapsMachOTypesIgnoringCapabilityBits)
{
    // The top byte of the subtype holds capability bits: 0x80000002 without it is 2, which is
    // arm64e. Subtypes 0 and 1 stay plain arm64.
    EXPECT_EQ(cpuArchFromMachO(0x0100000C, 0x80000002), CPUArch::arm64e);
    EXPECT_EQ(cpuArchFromMachO(0x0100000C, 0), CPUArch::arm64);
    EXPECT_EQ(cpuArchFromMachO(0x0100000C, 1), CPUArch::arm64);
    EXPECT_EQ(cpuArchFromMachO(0x01000007, 8), CPUArch::x86_64);
    EXPECT_EQ(cpuArchFromMachO(0x01000012, 0), CPUArch::ppc64);
    EXPECT_EQ(cpuArchFromMachO(99, 0), CPUArch::unknown);
    for (CPUArch arch : allCPUArchs())
        EXPECT_EQ(cpuArchFromSerialized(serializedName(arch)), arch);
    // Names are matched with their case, so "ARM64" finds nothing.
    EXPECT_FALSE(cpuArchFromSerialized(QStringLiteral("ARM64")).has_value());
}

} // namespace
} // namespace archvane
