// Feeds arbitrary bytes to the signature super-blob parser, the CMS reader and the check of
// a CMS signature against Apple's roots.
#include "platform/cms_signature.h"
#include "scan/apple_roots.h"
#include "scan/embedded_signature.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto signature = archvane::parseSignatureSuperBlob(bytes);
        signature && !signature->cms.isEmpty()) {
        (void)archvane::readCmsSigner(signature->cms);
        (void)archvane::appleRootTrust().verifiesSignature(signature->cms,
                                                           signature->codeDirectory);
    }
    (void)archvane::readCmsSigner(bytes);
    return 0;
}
