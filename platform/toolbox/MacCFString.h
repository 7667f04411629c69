#pragma once
// Core Foundation strings, as far as the program uses them: an immutable text with a reference
// count. The text is UTF-8 whatever encoding the caller names, as every string of the program is.

#include "platform/toolbox/MacTypes.h"

struct CFStringObject;
using CFStringRef = const CFStringObject*;
using CFTypeRef = const void*;
using CFAllocatorRef = const void*;
using CFStringEncoding = UInt32;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// A string holding a copy of the NUL-terminated text, with a reference count of 1. Null for a null
// text or one that is not valid UTF-8 (nothing can show it faithfully), or when memory runs out.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
// Adds a reference; the string lives until every reference is released. Null is passed through.
CFTypeRef CFRetain(CFTypeRef object);
// Drops a reference and frees the string with the last one. Null is ignored.
void CFRelease(CFTypeRef object);
// The string's NUL-terminated UTF-8 text, valid while the string lives; null for a null string.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
