// Feeds arbitrary bytes to the store lookup answer reader and its verdict.
#include "updates/app_store_lookup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)archvane::storeVersion(body);
    (void)archvane::storeLookupResult(archvane::HttpResponse{200, body, std::nullopt},
                                      QStringLiteral("1.2.3"));
    return 0;
}
