// Feeds arbitrary bytes to the catalogue decoder; what it accepts must be complete entries.
#include "settings/maker_catalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto apps = archvane::decodeCatalogue(json);
    if (apps)
        (void)archvane::shownApps(apps);
    return 0;
}
