#pragma once
// Basic types of the toolbox interface. Widths are fixed: everything the system stores, sends or
// reads back keeps the size it has on the platform the program was designed for.

#include <cstddef>
#include <cstdint>

using Boolean = unsigned char;
using SInt8 = std::int8_t;
using UInt8 = std::uint8_t;
using SInt16 = std::int16_t;
using UInt16 = std::uint16_t;
using SInt32 = std::int32_t;
using UInt32 = std::uint32_t;
using SInt64 = std::int64_t;
using UInt64 = std::uint64_t;

using OSErr = SInt16;
using OSStatus = SInt32;
using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;
using Fixed = SInt32;
using Byte = UInt8;
using SignedByte = SInt8;
// Byte counts of memory blocks. 64 bits here, so a block of up to 4 GiB (a u32 image buffer) fits.
using Size = std::int64_t;

using Ptr = char*;
using Handle = char**;

// Length-prefixed strings: a length byte and that many bytes of UTF-8 text.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str32 = unsigned char[33];
using Str31 = unsigned char[32];
using Str15 = unsigned char[16];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using ConstStr63Param = const unsigned char*;
using ConstStr31Param = const unsigned char*;

// Four-character codes, first character in the high byte: FourCC("vUda").
constexpr FourCharCode FourCC(const char (&code)[5]) {
  return (FourCharCode(UInt8(code[0])) << 24) | (FourCharCode(UInt8(code[1])) << 16) |
         (FourCharCode(UInt8(code[2])) << 8) | FourCharCode(UInt8(code[3]));
}

// QuickDraw order: vertical first; right and bottom are exclusive.
struct Point {
  SInt16 v;
  SInt16 h;
};

struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};

struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
};

// Framework exception codes are thrown as this type, never as a bare integer, so a handler that
// catches them cannot mistake another integer for one.
enum class ExceptionCode : SInt32 {};

constexpr ExceptionCode MakeExceptionCode(SInt32 code) { return ExceptionCode(code); }
constexpr SInt32 ExceptionValue(ExceptionCode code) { return SInt32(code); }

inline constexpr ExceptionCode err_NilPointer = ExceptionCode(SInt32(FourCC("nilP")));
inline constexpr ExceptionCode err_AssertFailed = ExceptionCode(SInt32(FourCC("asrt")));
