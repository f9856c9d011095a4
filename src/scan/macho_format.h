#pragma once

#include <QtGlobal>

namespace archvane::macho {

// Magic numbers of the Mach-O and universal headers, as read big-endian from the file.
inline constexpr quint32 kFatMagic = 0xCAFEBABE;   // universal, 20-byte table entries
inline constexpr quint32 kFatMagic64 = 0xCAFEBABF; // universal, 32-byte table entries
inline constexpr quint32 kMachOMagic = 0xFEEDFACE;
inline constexpr quint32 kMachOMagic64 = 0xFEEDFACF;
inline constexpr quint32 kMachOCigam = 0xCEFAEDFE;
inline constexpr quint32 kMachOCigam64 = 0xCFFAEDFE;
// A universal table never lists more slices than this.
inline constexpr quint32 kMaxFatEntries = 63;

} // namespace archvane::macho
