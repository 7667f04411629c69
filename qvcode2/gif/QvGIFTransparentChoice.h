#pragma once
// A frame of an export may show a pixel that repeats what the screen already shows there either in its
// own colour or as transparent: a viewer shows the same. The choice is made pixel by pixel so that the
// LZW coder's strings run as long as they can: the choice follows the string table the coder builds,
// and at the end of each string the next one is started with the option that matches further.
//
// The result is coded by the plain writer: its strings are the ones the choice followed, since the
// choice keeps the writer's string table exactly (the same codes defined in the same order, and the
// table emptied, or kept when full, where the writer does), as long as bits is the code size the frame
// is written with. Another code size only makes the choice poorer, never the file wrong.

#include <cstddef>
#include <cstring>
#include <vector>

#include "qvcode2/base/QvTypes.h"

// What each pixel of a frame may be written as, two bits a pixel.
class QvGIFPixelKinds {
 public:
  enum Kind : u8 {
    kOpaque = 0,        // shows its own colour
    kEither = 1,        // its colour or transparent, whichever codes better
    kHidden = 2,        // transparent
    kChosenHidden = 3,  // a kEither pixel the choice writes transparent
  };

  // count pixels, all kOpaque.
  void Reset(u64 count) {
    mCount = count;
    mBytes.assign(size_t((count + 3) / 4), 0);
  }
  // Room for count pixels, so that frames up to that size take no memory of their own.
  void Reserve(u64 count) { mBytes.reserve(size_t((count + 3) / 4)); }
  u64 Count() const { return mCount; }
  Kind Get(u64 p) const { return Kind(mBytes[p >> 2] >> (p & 3) * 2 & 3); }
  void Set(u64 p, Kind kind) {
    u8& byte = mBytes[p >> 2];
    byte = u8((byte & ~(3u << (p & 3) * 2)) | u32(kind) << (p & 3) * 2);
  }
  // Transparent as written: hidden, or chosen so.
  bool Hidden(u64 p) const { return Get(p) >= kHidden; }

  // Calls take(p, hidden) for every pixel in order, hidden: kHidden, or with chosenToo also
  // kChosenHidden. Four pixels are looked at a time.
  template <class Take>
  void ForEach(bool chosenToo, Take&& take) const {
    for (u64 i = 0, p = 0; p < mCount; ++i) {
      const u32 b = mBytes[i];
      // The high bit of each pixel's kind, moved down onto its low bit.
      const u32 hidden = chosenToo ? b >> 1 & 0x55 : b >> 1 & ~b & 0x55;
      if (hidden == 0 && p + 4 <= mCount) {
        take(p, false), take(p + 1, false), take(p + 2, false), take(p + 3, false);
        p += 4;
        continue;
      }
      for (u32 j = 0; j < 4 && p < mCount; ++j, ++p) take(p, (hidden >> 2 * j & 1) != 0);
    }
  }
  // Whether any pixel is kChosenHidden.
  bool AnyChosen() const {
    for (u8 b : mBytes)
      if (b & b >> 1 & 0x55) return true;
    return false;
  }
  // Every kChosenHidden back to kEither.
  void Unchoose() {
    for (u8& b : mBytes) b = u8(b & ~(b << 1 & b & 0xAA));
  }

 private:
  std::vector<u8> mBytes;
  u64 mCount = 0;
};

class QvGIFTransparentChoice {
 public:
  using Kind = QvGIFPixelKinds::Kind;

  // pixels and kinds: kinds.Count() pixels in the order they are coded. bits: the code size (2 to 8).
  // preferHidden: where both options continue a string equally far, which one is taken. Each kEither
  // pixel chosen to be transparent becomes kChosenHidden. Returns the number of strings the writer
  // will code the frame in (its codes less the clear and end codes). table: memory for the string
  // table (QvGIFEncodeTableWords(kGIFEncodeTableBits) words) that the caller keeps, as the export does
  // to code every frame in one table; nullptr: the choice takes its own for the call.
  u32 Choose(const u8* pixels, QvGIFPixelKinds& kinds, u8 bits, bool preferHidden, u32* table = nullptr);

 private:
  static constexpr u32 kHiddenSymbol = 256;
  static constexpr u32 kHiddenRoot = 4096;  // the code of the one-pixel string of a hidden pixel

  i32 Find(u32 code, u32 symbol) const;
  // The string of code ended where the next, beginning with symbol, starts: at position.
  void StringEnds(u32 code, u32 symbol, u32 position);
  void Clear(u32 position);
  // The longest string the table holds from start on, the first pixel given by its code: its end
  // (one past its last pixel) and its code; the choices on the way into mPath when keepPath.
  u32 Longest(u32 rootCode, u32 start, u32& endCode, bool keepPath);
  void Walk(u32 code, u32 p);
  u32 Symbol(u32 p, u32 option) const;
  u32 Options(u32 p) const;

  const u8* mPixels = nullptr;
  QvGIFPixelKinds* mKinds = nullptr;
  u32 mCount = 0;
  bool mPreferHidden = false;

  // The codes are 16-bit values in the bytes of the table's words.
  u32 CodeAt(u32 slot) const {
    u16 code;
    std::memcpy(&code, mCodes + size_t(slot) * 2, sizeof code);
    return code;
  }
  void SetCodeAt(u32 slot, u32 code) {
    const u16 value = u16(code);
    std::memcpy(mCodes + size_t(slot) * 2, &value, sizeof value);
  }

  // The string table: open addressing on (code, symbol), in the memory Choose is given.
  std::vector<u32> mOwnTable;
  u32* mKeys = nullptr;   // (code << 9 | symbol) + 1; 0 for an empty slot
  u8* mCodes = nullptr;   // the code of each slot, two to a word
  u32 mSlotMask = 0;
  u32 mFirstFree = 0;
  u32 mNext = 0;
  u32 mLimit = 0;
  u32 mWidth = 0;
  u32 mInitialWidth = 0;
  // A full table kept, as the writer keeps it.
  u32 mClearedAt = 0;
  u32 mStringStart = 0;
  u32 mRunAverage = 0;

  // The search of Longest.
  // Options taken from the search's start on: on the way being walked, and on the longest way found.
  std::vector<u8> mScratch;
  std::vector<u8> mPath;
  u32 mStart = 0;
  u32 mBestEnd = 0;
  u32 mBestCode = 0;
  u32 mBudget = 0;
  bool mKeepPath = false;
};
