#pragma once
// Scrap Manager: the clipboard's typed flavours, kept in the process.
//
// The scrap's reference changes with every change (clearing, putting a flavour, taking over what
// another program put on the machine's clipboard), so a holder of an older reference can tell that
// the scrap changed since. Any reference the scrap handed out acts on the current scrap.
//
// The machine's clipboard is met only at the two moments the desktop gives: when the program loses
// the keyboard focus (suspend) the scrap's picture, or else its text, is offered to other programs;
// when it gets the focus back (resume) an image or text another program put there replaces the
// scrap. Flavours flagged sender-only and every other type stay in the process.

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

// Offers the scrap's 'PICT' (as an image) or else its 'TEXT' to the machine's clipboard, when the
// scrap changed since it last met the clipboard and holds either; the event queue calls it on
// suspend, and the framework's clipboard after exporting.
void ExportScrapToHost();
// Replaces the scrap with what another program put on the machine's clipboard since the scrap last
// met it: an image becomes a 'PICT', text a 'TEXT'. True when the scrap changed; called on resume.
bool ImportScrapFromHost();
