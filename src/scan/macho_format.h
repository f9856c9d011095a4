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
// A 32-bit universal header (CA FE BA BE) with this many entries or more is a Java class
// file, whose version follows the same magic (the bound file(1) and LLVM draw).
inline constexpr quint32 kFirstJavaClassCount = 43;

// Sizes of the headers and of one universal table entry.
inline constexpr qint64 kFatHeaderSize = 8;
inline constexpr qint64 kFatArchSize = 20;
inline constexpr qint64 kFatArch64Size = 32;
inline constexpr qint64 kMachHeaderSize = 28;
inline constexpr qint64 kMachHeader64Size = 32;

// Header file types (filetype) that tell what the code is for. Object files and debug
// symbols are never loaded as a program; kernel extensions run in the kernel, which Rosetta
// does not translate.
inline constexpr qint64 kFileTypeOffset = 12;
inline constexpr quint32 kFileTypeObject = 0x1;          // MH_OBJECT
inline constexpr quint32 kFileTypeDebugSymbols = 0xA;    // MH_DSYM
inline constexpr quint32 kFileTypeKernelExtension = 0xB; // MH_KEXT_BUNDLE

// Load commands: every one starts with cmd and cmdsize.
inline constexpr quint32 kLoadCommandHeaderSize = 8;
inline constexpr quint32 kLoadCommandCodeSignature = 0x1D; // LC_CODE_SIGNATURE, 16 bytes
inline constexpr quint32 kCodeSignatureCommandSize = 16;
// Load commands beyond this are not plausible; it bounds the one read of them.
inline constexpr quint32 kMaxLoadCommandsSize = 16 * 1024 * 1024;

} // namespace archvane::macho
