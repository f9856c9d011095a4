// What reading a signature costs, and what the check of an Apple-claiming one adds: the CMS
// reader runs for every signed file, the OpenSSL check of signature and chain only for a
// summary that mentions Apple. Both on the real Developer ID signature of the tests.
// Run the release build: ./build/release/bench/archvane-bench-signature
#include "platform/cms_signature.h"
#include "scan/apple_roots.h"
#include "scan/embedded_signature.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

archvane::EmbeddedSignature realSignature()
{
    QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/scan/data/developer-id-signature.bin"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return archvane::parseSignatureSuperBlob(file.readAll())
        .value_or(archvane::EmbeddedSignature{});
}

void BM_ReadCmsSigner(benchmark::State &state)
{
    const archvane::EmbeddedSignature signature = realSignature();
    if (signature.cms.isEmpty())
        state.SkipWithError("no signature data");
    for (auto _ : state)
        benchmark::DoNotOptimize(archvane::readCmsSigner(signature.cms));
}

void BM_VerifyAgainstAppleRoot(benchmark::State &state)
{
    const archvane::EmbeddedSignature signature = realSignature();
    if (signature.cms.isEmpty())
        state.SkipWithError("no signature data");
    const archvane::CertificateTrust &trust = archvane::appleRootTrust();
    bool verified = false;
    for (auto _ : state) {
        verified = trust.verifiesSignature(signature.cms, signature.codeDirectory);
        benchmark::DoNotOptimize(verified);
    }
    if (!verified)
        state.SkipWithError("the real signature did not verify");
}

} // namespace

BENCHMARK(BM_ReadCmsSigner);
BENCHMARK(BM_VerifyAgainstAppleRoot);
BENCHMARK_MAIN();
