// Feeds arbitrary bytes to the signature super-blob parser and the CMS reader.
#include "platform/cms_signature.h"
#include "scan/embedded_signature.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto signature = archvane::parseSignatureSuperBlob(bytes);
        signature && !signature->cms.isEmpty())
        (void)archvane::cmsSignerSubjectSummary(signature->cms);
    (void)archvane::cmsSignerSubjectSummary(bytes);
    return 0;
}
