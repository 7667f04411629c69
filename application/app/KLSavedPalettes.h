#pragma once
// The user's saved palettes: up to 50 named palettes kept whole in the preference record 'pals'
// (50 slots of 1032 bytes). Every call reads the record anew; changes go back at once.

#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;

// One entry of the list: the slot and the palette's name as a length-prefixed string.
#pragma pack(push, 1)
struct QvResDesc {
  u16 id;
  Str255 name;
};
#pragma pack(pop)
static_assert(sizeof(QvResDesc) == 258);

inline constexpr u32 kKLPaletteSlots = 50;
inline constexpr u32 kKLPaletteSlotSize = 1032;
inline constexpr u32 kKLPalettesPrefSize = kKLPaletteSlots * kKLPaletteSlotSize;

// The used slots sorted by name, ignoring the case of a to z; null and count 0 when there are none.
// The caller deletes the array with delete[]. Raises 2 when memory runs out.
QvResDesc* KLGetPalettes(u32& count);
// A new table (the caller's) with the entries of the first used slot of exactly that name; null when
// there is none.
QvColorTable* KLGetPaletteByName(const char* name);
QvColorTable* KLGetPaletteByPName(const unsigned char* name);
// The palette of a slot; null for a free slot or one past the last.
QvColorTable* KLGetPaletteByIndex(u32 slot);
// Stores the palette (at most 256 entries are kept) under the first 255 bytes of the name, in the
// first free slot. Answers false, saving nothing, when all 50 slots are used: the caller tells the
// user.
bool KLSavePalette(const char* name, const QvColorTable* table);
// Frees the first used slot of exactly that name; no match changes nothing.
void KLDeletePalette(const char* name);
// Frees every slot, then saves "Grayscale", "Mac System" and "Netscape" into slots 0, 1 and 2.
void KLDefaultPalettesPref();
// A name the naming dialog accepts: not empty, not only spaces, and not the name of a saved palette.
bool QvQOpAcceptLUTTName(const char* name);

// Appends the names of the list to the menu, each as one item taken literally: a name may hold
// any character the Menu Manager would otherwise read as a metacharacter.
void QvAppendResListToMenu(MenuHandle menu, const QvResDesc* list, u32 count);
