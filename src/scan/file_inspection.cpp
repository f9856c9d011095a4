/*
 * Inspects a single open file in steps, from its magic through its architectures to its signature
 * and update source, and stops early for files that are no program.
 */
#include "scan/file_inspection.h"

#include "scan/macho_reader.h"

namespace archvane {

std::optional<FileInspection> inspectFile(const ReadOnlyFile &file, SigningFacts signing)
{
    if (!hasMachOMagic(file))
        return std::nullopt;
    FileInspection inspection;
    if (auto architectures = readArchitectures(file))
        inspection.architecture = std::move(*architectures);
    else
        inspection.damage = architectures.error().message;
    // Tested before the signature is read, so files that never run cost no signature work.
    if (inspection.architecture.neverRuns)
        return std::nullopt;
    inspection.status = inspection.architecture.status();
    // A damaged header leaves the default architecture in place, so its signature is not read.
    if (signing == SigningFacts::read && inspection.architecture.isMachO)
        inspection.signing = readSigningInfo(file);
    // A single file carries none of a bundle's marks (receipt, feed): signed or not.
    inspection.updateSource = determineUpdateSource([](const char *) { return false; }, {},
                                                    inspection.signing.isSigned, false);
    return inspection;
}

} // namespace archvane
