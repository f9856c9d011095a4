// Feeds arbitrary bytes to the scan cache decoder. A snapshot it accepts must survive being
// stored again: its encoding decodes, and encodes to the same bytes.
#include "persistence/scan_cache_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto snapshot = archvane::decodeSnapshot(json);
    if (!snapshot)
        return 0;
    const QByteArray stored = archvane::encodeSnapshot(*snapshot);
    const auto reread = archvane::decodeSnapshot(stored);
    if (!reread || archvane::encodeSnapshot(*reread) != stored) {
        std::fprintf(stderr, "stored snapshot does not read back: %s\n", stored.constData());
        std::abort();
    }
    return 0;
}
