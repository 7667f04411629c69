#pragma once
// Scrap Manager: the clipboard's typed flavours, kept in the process.
//
// The scrap's reference changes with every change (clearing, putting a flavour), so a holder of an
// older reference can tell that the scrap changed since. Any reference the scrap handed out acts on
// the current scrap.

#include "platform/toolbox/MacMemory.h"

struct OpaqueScrapRef;
using ScrapRef = OpaqueScrapRef*;
using ScrapFlavorType = OSType;
using ScrapFlavorFlags = UInt32;

inline constexpr ScrapFlavorType kScrapFlavorTypeText = FourCC("TEXT");
inline constexpr ScrapFlavorType kScrapFlavorTypePicture = FourCC("PICT");

enum : ScrapFlavorFlags {
  kScrapFlavorMaskNone = 0,
  kScrapFlavorMaskSenderOnly = 1,  // never offered outside the process
  kScrapFlavorMaskTranslated = 2,
};

OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();
// Adds the flavour, or replaces its data when the scrap has it. paramErr for a null scrap, a
// negative size, or a null pointer with a positive size.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize,
                        const void* flavorData);
// A flavour the scrap does not hold answers scrapFlavorNotFoundErr (size 0).
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// Copies at most *byteCount bytes and sets *byteCount to the number copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);
