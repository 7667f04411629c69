/*
 * Converts the 64 slots to and from fixed 36-byte records and answers queries over the used slots.
 * FindColor counts positions among used slots only, and NthUsed maps such a position back to a
 * slot index.
 */
#include "application/windows/KLSavedColors.h"

#include <algorithm>

void KLSavedColors::Read(const u8* bytes, u32 size) {
  mSlots = {};
  if (bytes == nullptr) return;
  // Reading stops at the first record that does not fit inside size. With size 100, records 0 and
  // 1 (72 bytes) are read, and slot 2 onwards stays empty from the reset above.
  for (u32 i = 0; i < kSlotCount && (i + 1) * kRecordSize <= size; ++i) {
    const u8* record = bytes + i * kRecordSize;
    Slot& slot = mSlots[i];
    slot.used = record[0] != 0;
    const u32 length = std::min<u32>(record[1], kMaxNameLength);
    slot.name.assign(reinterpret_cast<const char*>(record + 2), length);
    // The colour bytes come after the flag, the length byte and 31 name bytes.
    slot.colour = {record[33], record[34], record[35]};
  }
}

std::array<u8, KLSavedColors::kStoreSize> KLSavedColors::Image() const {
  std::array<u8, kStoreSize> image{};
  for (u32 i = 0; i < kSlotCount; ++i) {
    const Slot& slot = mSlots[i];
    u8* record = image.data() + i * kRecordSize;
    // An unused slot's record is left all zero.
    if (!slot.used) continue;
    record[0] = 1;
    const u32 length = std::min<u32>(u32(slot.name.size()), kMaxNameLength);
    record[1] = u8(length);
    std::copy_n(slot.name.begin(), length, record + 2);
    record[33] = slot.colour.red;
    record[34] = slot.colour.green;
    record[35] = slot.colour.blue;
  }
  return image;
}

u32 KLSavedColors::UsedCount() const {
  return u32(std::count_if(mSlots.begin(), mSlots.end(), [](const Slot& s) { return s.used; }));
}

u32 KLSavedColors::NthUsed(u32 n) const {
  for (u32 i = 0; i < kSlotCount; ++i) {
    if (!mSlots[i].used) continue;
    // For example, with only slots 0 and 3 used, n = 1 returns 3.
    if (n == 0) return i;
    --n;
  }
  return kSlotCount;
}

i32 KLSavedColors::FindColor(const QvRGBColor& colour) const {
  i32 position = 0;
  for (const Slot& slot : mSlots) {
    if (!slot.used) continue;
    const QvRGBColor& c = slot.colour;
    if (c.red == colour.red && c.green == colour.green && c.blue == colour.blue) return position;
    ++position;
  }
  return -1;
}

bool KLSavedColors::Add(const std::string& name, const QvRGBColor& colour) {
  for (Slot& slot : mSlots) {
    if (slot.used) continue;
    slot.used = true;
    slot.name = name.substr(0, kMaxNameLength);
    slot.colour = colour;
    return true;
  }
  return false;
}

void KLSavedColors::Remove(u32 slot) {
  // An index of kSlotCount or more is ignored.
  if (slot < kSlotCount) mSlots[slot] = Slot{};
}
