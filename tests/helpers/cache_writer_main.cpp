// Saves numbered snapshots into the scan cache file given as its argument, one generation
// after another from the given one, until it is killed. Prints each generation once saved.
#include "persistence/scan_cache_store.h"
#include "support/numbered_snapshot.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: archvane-test-cache-writer CACHE_FILE FIRST_GENERATION\n", stderr);
        return 2;
    }
    const archvane::ScanCacheStore store(QString::fromLocal8Bit(argv[1]));
    for (int generation = std::atoi(argv[2]);; ++generation) {
        const auto snapshot = archvane::test::numberedSnapshot(generation);
        if (!store.save(snapshot.items, snapshot.options, snapshot.scannedAt))
            return 1;
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
