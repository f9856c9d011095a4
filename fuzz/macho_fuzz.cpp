// Arbitrary bytes as a file through the Mach-O reader. Besides not crashing, every result
// keeps the reader's promises: Mach-O exactly when there are architectures, each at most
// once, no more than the table limit, and only for files that pass the magic pre-test;
// every failure names its reason; slices handed out for reading lie inside the file; the
// signature reader on the same bytes finishes too.
#include "fuzz_file.h"
#include "scan/embedded_signature.h"
#include "scan/macho_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace archvane;
    static const QString path = fuzz::scratchFolder() + QStringLiteral("/executable");
    fuzz::writeFile(path, data, size);
    const auto file = ReadOnlyFile::open(path);
    fuzz::require(file.has_value());

    const auto architectures = readArchitectures(*file);
    fuzz::require(architectures.ok() || !architectures.error().message.isEmpty());
    const ArchitectureReport report = analyzeExecutable(*file);
    fuzz::require(report.isMachO == architectures.ok());
    fuzz::require(report.isMachO == !report.architectures.isEmpty());
    fuzz::require(report.architectures.size() <= 63);
    for (qsizetype i = 0; i < report.architectures.size(); ++i)
        fuzz::require(report.architectures.indexOf(report.architectures[i]) == i);
    fuzz::require(!report.isMachO || hasMachOMagic(*file));
    fuzz::require(report.isMachO || report.status() == CompatibilityStatus::unknown);

    if (const auto slices = readMachOSlices(*file)) {
        for (const MachOSlice &slice : *slices)
            fuzz::require(slice.offset >= 0 && slice.size > 0 &&
                          slice.offset + slice.size <= file->size());
        if (const auto signature = findCodeSignature(*file, preferredSlice(*slices));
            signature && *signature)
            fuzz::require((*signature)->offset + (*signature)->size <= file->size());
    }
    [[maybe_unused]] const auto signature = readEmbeddedSignature(*file);
    return 0;
}
