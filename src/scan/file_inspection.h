#pragma once

#include "model/architecture.h"
#include "model/item_kind.h"
#include "model/update_source.h"
#include "platform/read_only_file.h"
#include "scan/code_signature.h"

#include <optional>

namespace archvane {

// What a scan reads of one open file: the architectures its header lists, the status they
// give, what its signature says and how it is updated. Every look at a single file goes
// through inspectFile: components, the files of a folder scan and of a Homebrew keg, the
// embedded executables of a bundle.
struct FileInspection {
    ArchitectureReport architecture;
    CompatibilityStatus status = CompatibilityStatus::unknown;
    SigningInfo signing;
    UpdateSource updateSource = UpdateSource::unsigned_;
    // Why a file that starts like Mach-O could not be read (its header or table is broken);
    // such a file is reported, never passed over as if it were no Mach-O file.
    std::optional<QString> damage;

    bool operator==(const FileInspection &) const = default;
};

// A file that starts like Mach-O but cannot be read, as a scan names it: a report that
// leaves it out is incomplete.
struct DamagedMachOFile {
    QString path; // for display
    QString reason;
    // What it would be as an item of its own (a tool, a launch service); other for a part of
    // a bundle, a keg or a folder scan's package.
    ItemKind kind = ItemKind::other;

    bool operator==(const DamagedMachOFile &) const = default;
};

// A bundle's embedded executables need only their status: their signatures are not read.
enum class SigningFacts { read, skip };

// Nothing for a file that is no program: its first bytes are no Mach-O magic, or it holds
// only code that never runs (object files, debug symbols). A file whose header cannot be
// read is inspected as architecture ArchitectureReport::notMachO() (status unknown,
// nothing of its signature read) with the reader's reason as its damage.
std::optional<FileInspection> inspectFile(const ReadOnlyFile &file,
                                          SigningFacts signing = SigningFacts::read);

} // namespace archvane
