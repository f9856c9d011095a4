// Arbitrary bytes as a property list: parsed directly, and read as a bundle's Info.plist by
// the bundle inspection, which follows what the list names (the executable) on disk. The
// scan root is the scratch folder, so those paths stay below it.
#include "fuzz_file.h"
#include "platform/property_list.h"
#include "scan/bundle_inspector.h"
#include "scan/resolved_bundle.h"
#include "scan/rooted_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace archvane;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto parsed = parsePropertyList(bytes);

    static const ScanLocations locations{fuzz::scratchFolder() + QStringLiteral("/root"),
                                         std::nullopt};
    static const QString bundle = locations.underRoot(QStringLiteral("/Applications/Fuzz.app"));
    static const bool prepared = QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    fuzz::require(prepared);
    static const ScanVolume volume(locations);
    fuzz::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), data, size);
    // The bundle reader sees the same dictionary as the parser, or an empty one.
    const QVariantMap info = readInfoPlist(volume, nativePath(bundle));
    fuzz::require(info.keys() == parsed.value_or(QVariantMap()).keys());
    const ScanItem item = inspectBundle(bundle, ItemKind::application, locations);
    fuzz::require(item.path == bundle);
    return 0;
}
