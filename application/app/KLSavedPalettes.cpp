/*
 * Keeps up to 50 named palettes in one preference record, which a PalettesRecord reads whole for
 * each call and Store writes back whole after any change. Each 1032-byte slot holds a used flag in
 * byte 0, a NUL-ended name from byte 1, a four-byte entry count at byte 260 and three bytes per
 * entry from byte 264, so 256 entries end exactly at byte 1032. Name lookups go through Find,
 * which takes the lowest used slot of that name; saving takes the lowest free slot, and deleting
 * only clears the flag.
 */
#include "application/app/KLSavedPalettes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "application/app/KLPreferences.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"

namespace {

constexpr u32 kPalsKey = FourCC("pals");
constexpr u32 kNameOffset = 1;
constexpr u32 kNameSize = 256;
constexpr u32 kCountOffset = 260;
constexpr u32 kEntriesOffset = 264;
constexpr u32 kMaxEntries = 256;

// The record as it is stored; a missing or short record reads as free slots.
class PalettesRecord {
 public:
  PalettesRecord() : mBytes(kKLPalettesPrefSize) {
    KLPreferences::GetPref(kPalsKey, mBytes.data(), kKLPalettesPrefSize);
  }
  void Store() const { KLPreferences::SetPref(kPalsKey, mBytes.data(), kKLPalettesPrefSize); }

  u8* Slot(u32 slot) { return mBytes.data() + u64(slot) * kKLPaletteSlotSize; }
  bool Used(u32 slot) { return Slot(slot)[0] != 0; }
  // The name up to its NUL; a damaged slot without one is cut to 255 bytes.
  std::string Name(u32 slot) {
    const char* name = reinterpret_cast<const char*>(Slot(slot) + kNameOffset);
    return std::string(name, strnlen(name, kNameSize - 1));
  }
  // The stored count, held to what a slot can carry.
  u32 Count(u32 slot) {
    u32 count = 0;
    std::memcpy(&count, Slot(slot) + kCountOffset, sizeof count);
    // The clamp keeps Table from copying past the slot: a damaged count of 1000 reads as 256,
    // whose 768 bytes end at byte 1032.
    return std::min(count, kMaxEntries);
  }
  QvColorTable* Table(u32 slot) {
    auto table = std::make_unique<QvColorTable>(Count(slot));
    // Three bytes per entry, as KLSavePalette writes them; a slot with count 0 gives an empty
    // table.
    if (table->GetTableSize() > 0) std::memcpy(table->GetTablePtr(), Slot(slot) + kEntriesOffset, table->GetTableSize() * 3);
    return table.release();
  }
  // The first used slot of exactly that name, or kKLPaletteSlots.
  u32 Find(std::string name) {
    // Saved names are cut to 255 bytes, so a longer query is cut the same way to still match its
    // own saved palette.
    if (name.size() > kNameSize - 1) name.resize(kNameSize - 1);
    for (u32 slot = 0; slot < kKLPaletteSlots; ++slot) {
      if (Used(slot) && Name(slot) == name) return slot;
    }
    return kKLPaletteSlots;
  }

 private:
  std::vector<u8> mBytes;
};

// Letters a to z compare as capitals; bytes compare as signed values; a prefix sorts first.
bool NameBefore(const std::string& a, const std::string& b) {
  // Only a to z are folded; bytes from 0x80 up are negative as signed char and so sort before
  // every ASCII byte. "apple" and "APPLE" tie on every byte and on length, so neither comes before
  // the other.
  auto key = [](char c) { return static_cast<signed char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (key(a[i]) != key(b[i])) return key(a[i]) < key(b[i]);
  }
  return a.size() < b.size();
}

}  // namespace

QvResDesc* KLGetPalettes(u32& count) {
  count = 0;
  u32 size = 0;
  if (!KLPreferences::GetPrefSize(kPalsKey, &size) || size == 0) return nullptr;
  PalettesRecord record;
  struct Entry {
    u32 slot;
    std::string name;
  };
  std::vector<Entry> entries;
  // Only slots the stored record fully covers are listed: a 10320-byte record gives slots 0 to 9.
  u32 slots = std::min(size / kKLPaletteSlotSize, kKLPaletteSlots);
  for (u32 slot = 0; slot < slots; ++slot) {
    if (record.Used(slot)) entries.push_back({slot, record.Name(slot)});
  }
  if (entries.empty()) return nullptr;
  // Stable, so equal names keep their slot order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return NameBefore(a.name, b.name); });
  QvResDesc* list = new (std::nothrow) QvResDesc[entries.size()];
  if (list == nullptr) QV_THROW(2);
  for (size_t i = 0; i < entries.size(); ++i) {
    list[i].id = static_cast<u16>(entries[i].slot);
    list[i].name[0] = static_cast<u8>(entries[i].name.size());
    std::memcpy(list[i].name + 1, entries[i].name.data(), entries[i].name.size());
  }
  count = static_cast<u32>(entries.size());
  return list;
}

QvColorTable* KLGetPaletteByName(const char* name) {
  if (name == nullptr) return nullptr;
  PalettesRecord record;
  u32 slot = record.Find(name);
  return slot < kKLPaletteSlots ? record.Table(slot) : nullptr;
}

QvColorTable* KLGetPaletteByPName(const unsigned char* name) {
  if (name == nullptr) return nullptr;
  // The length-prefixed name becomes a C string for the name lookup; a NUL byte inside it ends the
  // name there.
  return KLGetPaletteByName(std::string(reinterpret_cast<const char*>(name + 1), name[0]).c_str());
}

QvColorTable* KLGetPaletteByIndex(u32 slot) {
  if (slot >= kKLPaletteSlots) return nullptr;
  PalettesRecord record;
  return record.Used(slot) ? record.Table(slot) : nullptr;
}

bool KLSavePalette(const char* name, const QvColorTable* table) {
  PalettesRecord record;
  u32 slot = 0;
  while (slot < kKLPaletteSlots && record.Used(slot)) ++slot;
  // A save never replaces a palette of the same name: it takes another slot, and Find answers the
  // lower-numbered of the two.
  if (slot == kKLPaletteSlots) return false;
  u8* bytes = record.Slot(slot);
  bytes[0] = 1;
  size_t length = name == nullptr ? 0 : strnlen(name, kNameSize - 1);
  if (length > 0) std::memcpy(bytes + kNameOffset, name, length);
  bytes[kNameOffset + length] = 0;
  u32 count = table == nullptr ? 0 : std::min(table->GetTableSize(), kMaxEntries);
  std::memcpy(bytes + kCountOffset, &count, sizeof count);
  if (count > 0) std::memcpy(bytes + kEntriesOffset, table->GetTablePtr(), count * 3);
  record.Store();
  return true;
}

void KLDeletePalette(const char* name) {
  if (name == nullptr) return;
  PalettesRecord record;
  u32 slot = record.Find(name);
  if (slot == kKLPaletteSlots) return;
  record.Slot(slot)[0] = 0;
  record.Store();
}

void KLDefaultPalettesPref() {
  {
    PalettesRecord record;
    for (u32 slot = 0; slot < kKLPaletteSlots; ++slot) record.Slot(slot)[0] = 0;
    record.Store();
  }
  QvColorTable table;
  table.BecomeGrayscalePalette(0);
  KLSavePalette("Grayscale", &table);
  table.BecomeSystemPalette();
  KLSavePalette("Mac System", &table);
  table.BecomeNetscapePalette(false);
  KLSavePalette("Netscape", &table);
}

bool QvQOpAcceptLUTTName(const char* name) {
  if (name == nullptr) return false;
  std::string text(name);
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  PalettesRecord record;
  // The name is free only when no used slot matches its first 255 bytes, the same cut
  // KLSavePalette makes.
  return record.Find(text) == kKLPaletteSlots;
}

void QvAppendResListToMenu(MenuHandle menu, const QvResDesc* list, u32 count) {
  if (menu == nullptr || list == nullptr) return;
  // A placeholder first, then the real text through SetMenuItemText, which reads no metacharacters.
  static const unsigned char kPlaceholder[] = {1, ' '};
  for (u32 i = 0; i < count; ++i) {
    AppendMenu(menu, kPlaceholder);
    // The item just appended is the last, so the menu's item count is its index.
    SetMenuItemText(menu, SInt16(CountMenuItems(menu)), list[i].name);
  }
}
