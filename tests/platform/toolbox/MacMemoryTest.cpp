/*
 * Tests the handle and pointer allocator: sizes, growth and shrinking, lock state, copies into new
 * handles, and error codes read back through MemError. FailAllocationsForTesting forces a given
 * number of allocations to fail, which drives the retry path through the grow zone. The grow zone
 * is global state that the test installs and then removes. FourCC packing and the packed sizes of
 * Rect, Point and the Pascal string types are checked as well.
 */
#include "platform/toolbox/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MacMemory, EmptyHandleIsValid) {
  Handle h = NewHandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemError(), noErr);
  // A zero-length handle still has a non-null master pointer, so dereferencing it is allowed.
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandle(h);
}

TEST(MacMemory, SetHandleSizeKeepsPrefixAndZeroesGrowth) {
  Handle h = NewHandle(4);
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 8);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 8);
  // Growing from 4 to 8 bytes keeps "abcd" and fills the four new bytes with zeros.
  EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0", 8), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  // A negative size fails with memFullErr and leaves the handle at its previous size of 2.
  SetHandleSize(h, -1);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 2);  // unchanged on failure
  DisposeHandle(h);
}

TEST(MacMemory, ImpossibleSizesFailCleanly) {
  // 2^60 bytes cannot be provided and negative sizes are refused; both yield nullptr.
  EXPECT_EQ(NewHandle(Size(1) << 60), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(NewHandle(-5), nullptr);
  EXPECT_EQ(NewPtr(Size(1) << 60), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
}

TEST(MacMemory, LockStateAndNullHandles) {
  Handle h = NewHandleClear(3);
  EXPECT_EQ(std::memcmp(*h, "\0\0\0", 3), 0);
  HLock(h);
  EXPECT_NE(HGetState(h) & kHandleLockedBit, 0);
  HUnlock(h);
  EXPECT_EQ(HGetState(h) & kHandleLockedBit, 0);
  // A null handle sets nilHandleErr, GetHandleSize answers -1, and DisposeHandle on null does
  // nothing and leaves MemError at noErr.
  HGetState(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(GetHandleSize(nullptr), -1);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), noErr);

  Handle copy = h;
  // HandToHand replaces the handle it is given with a new copy, so copy and h differ afterwards
  // and both must be disposed.
  ASSERT_EQ(HandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 3);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(MacMemory, CopiesIntoNewHandles) {
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand("abc", &h, 3), noErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 3);
  EXPECT_EQ(std::memcmp(*h, "abc", 3), 0);

  Handle original = h;
  ASSERT_EQ(HandToHand(&h), noErr);
  EXPECT_NE(h, original);
  (*original)[0] = 'X';  // the copy has contents of its own
  EXPECT_EQ(std::memcmp(*h, "abc", 3), 0);
  DisposeHandle(original);
  DisposeHandle(h);

  Handle empty = nullptr;
  ASSERT_EQ(PtrToHand(nullptr, &empty, 0), noErr);  // nothing to copy: a valid empty handle
  EXPECT_EQ(GetHandleSize(empty), 0);
  DisposeHandle(empty);

  Handle untouched = nullptr;
  // On failure the output handle is left as it was, and a null output pointer is a paramErr.
  EXPECT_EQ(PtrToHand("abc", &untouched, -1), memFullErr);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(PtrToHand("abc", nullptr, 3), paramErr);
  Handle none = nullptr;
  EXPECT_EQ(HandToHand(&none), nilHandleErr);

  Ptr p = NewPtrClear(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0", 5), 0);
  DisposePtr(p);
}

namespace {

// A grow zone that frees pretend bytes a given number of times and records what it was asked.
struct GrowZoneLog {
  int calls = 0;
  int freesLeft = 0;
  Size lastNeeded = -1;
};
GrowZoneLog gLog;

// Reports 1000 bytes freed while freesLeft lasts and 0 after that, counting every call and
// recording the size that was needed.
Size LoggingGrowZone(Size needed) {
  ++gLog.calls;
  gLog.lastNeeded = needed;
  if (gLog.freesLeft == 0) return 0;
  --gLog.freesLeft;
  return 1000;
}

}  // namespace

TEST(MacMemory, FailedBlocksAskTheGrowZoneAndTryAgain) {
  ASSERT_EQ(GetGrowZone(), nullptr);
  SetGrowZone(&LoggingGrowZone);
  struct Case {
    const char* what;
    int failures;  // allocations that fail before one succeeds
    int frees;     // times the grow zone frees something
    bool had;
    int calls;
  };
  // Example, two failures with one free: the first failure calls the grow zone, which frees. The
  // retry fails again, the second call finds nothing to free and returns 0, and the block fails
  // after two calls.
  const Case cases[] = {
      {"no failure", 0, 1, true, 0},
      {"fails once, reserve freed", 1, 1, true, 1},
      {"fails twice, freed once", 2, 1, false, 2},
      {"fails once, nothing to free", 1, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same rules are checked for NewHandle, NewPtr and SetHandleSize growing an existing
    // handle, chosen by kind.
    for (int kind = 0; kind < 3; ++kind) {
      gLog = GrowZoneLog{0, c.frees, -1};
      // The handle to grow is made before failures are armed, so its own allocation is not one of
      // them.
      Handle grown = kind == 2 ? NewHandle(10) : nullptr;
      FailAllocationsForTesting(c.failures);
      bool had = false;
      OSErr error = noErr;
      if (kind == 0) {
        Handle h = NewHandle(777);
        error = MemError();
        had = h != nullptr;
        DisposeHandle(h);
      } else if (kind == 1) {
        Ptr p = NewPtr(777);
        error = MemError();
        had = p != nullptr;
        DisposePtr(p);
      } else {
        SetHandleSize(grown, 777);
        error = MemError();
        had = error == noErr;
        EXPECT_EQ(GetHandleSize(grown), had ? 777 : 10);
        DisposeHandle(grown);
      }
      // Disarms forced failures before the checks, so the next round and later tests allocate
      // normally.
      FailAllocationsForTesting(0);
      EXPECT_EQ(had, c.had) << kind;
      EXPECT_EQ(error, had ? noErr : memFullErr) << kind;
      EXPECT_EQ(gLog.calls, c.calls) << kind;
      if (c.calls) {
        EXPECT_EQ(gLog.lastNeeded, 777) << kind;
      }
    }
  }
  // Sizes no reserve could cover fail at once, without troubling the grow zone.
  gLog = GrowZoneLog{0, 1, -1};
  // A negative size is refused before any attempt, so the grow zone is not called.
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(gLog.calls, 0);
  SetGrowZone(nullptr);
}

TEST(MacTypes, FourCharCodesAndPackedSizes) {
  // FourCC packs the characters big-endian with the first in the high byte: 'v' 0x76, 'U' 0x55,
  // 'd' 0x64, 'a' 0x61. The second line shows the same packing in decimal.
  EXPECT_EQ(FourCC("vUda"), 0x76556461u);
  EXPECT_EQ(FourCC("nilP"), 1852402768u);
  // These sizes hold only if the structures carry no padding: four 16-bit fields, two 16-bit
  // fields, and a length byte plus 255 or 63 characters.
  EXPECT_EQ(sizeof(Rect), 8u);
  EXPECT_EQ(sizeof(Point), 4u);
  EXPECT_EQ(sizeof(Str255), 256u);
  EXPECT_EQ(sizeof(Str63), 64u);
}
