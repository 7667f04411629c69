#pragma once
// The colours the user saved under a name in the background-colour window: 64 slots, stored whole as
// preference 'bgcl' (64 records of 36 bytes: used flag, name as a length byte and up to 31
// characters, red, green, blue). A record read from the preference file is taken as damaged data:
// a name longer than 31 characters is cut, and nothing after the name's length counts.

#include <array>
#include <string>

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class KLSavedColors {
 public:
  static constexpr u32 kPrefKey = 0x6267636C;  // 'bgcl'
  static constexpr u32 kSlotCount = 64;
  static constexpr u32 kMaxNameLength = 31;
  static constexpr u32 kRecordSize = 36;
  static constexpr u32 kStoreSize = kSlotCount * kRecordSize;

  struct Slot {
    bool used = false;
    std::string name;  // Mac Roman bytes
    QvRGBColor colour{};
  };

  // Takes the stored image; the bytes are read within bounds whatever they hold.
  void Read(const u8* bytes, u32 size);
  // The store's image, each unused byte zero.
  std::array<u8, kStoreSize> Image() const;

  const Slot& GetSlot(u32 slot) const { return mSlots[slot]; }
  u32 UsedCount() const;
  // The slot of the n-th used one (n from 0), or kSlotCount.
  u32 NthUsed(u32 n) const;
  // The position among the used slots of the first used slot with that colour, or -1.
  i32 FindColor(const QvRGBColor& colour) const;
  // Puts the colour into the first free slot, the name cut to 31 bytes; false when all are used.
  bool Add(const std::string& name, const QvRGBColor& colour);
  void Remove(u32 slot);

 private:
  std::array<Slot, kSlotCount> mSlots{};
};
