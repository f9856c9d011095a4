// Arbitrary bytes as a file through the Mach-O header reader. Besides not crashing, every
// report keeps the reader's promises: Mach-O exactly when there are architectures, each at
// most once, no more than the table limit, and only for files that pass the magic pre-test.
#include "fuzz_file.h"
#include "scan/macho_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace archvane;
    static const QString path = fuzz::scratchFolder() + QStringLiteral("/executable");
    fuzz::writeFile(path, data, size);
    const ArchitectureReport report = analyzeExecutable(path);
    fuzz::require(report.isMachO == !report.architectures.isEmpty());
    fuzz::require(report.architectures.size() <= 63);
    for (qsizetype i = 0; i < report.architectures.size(); ++i)
        fuzz::require(report.architectures.indexOf(report.architectures[i]) == i);
    fuzz::require(!report.isMachO || hasMachOMagic(path));
    fuzz::require(report.isMachO || report.status() == CompatibilityStatus::unknown);
    return 0;
}
