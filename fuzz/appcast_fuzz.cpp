// Feeds arbitrary bytes to the appcast reader as a fetched feed, compared with a fixed
// installed version.
#include "updates/appcast.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray feed(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)archvane::latestEntry(feed);
    (void)archvane::appcastResult(archvane::HttpResponse{200, feed, std::nullopt},
                                  QStringLiteral("1.2.3"), QStringLiteral("123"));
    return 0;
}
