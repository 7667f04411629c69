#include "platform/toolbox/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MacMemory, EmptyHandleIsValid) {
  Handle h = NewHandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemError(), noErr);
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
  EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0", 8), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  SetHandleSize(h, -1);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 2);  // unchanged on failure
  DisposeHandle(h);
}

TEST(MacMemory, ImpossibleSizesFailCleanly) {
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
  HGetState(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(GetHandleSize(nullptr), -1);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), noErr);

  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 3);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(MacTypes, FourCharCodesAndPackedSizes) {
  EXPECT_EQ(FourCC("vUda"), 0x76556461u);
  EXPECT_EQ(FourCC("nilP"), 1852402768u);
  EXPECT_EQ(sizeof(Rect), 8u);
  EXPECT_EQ(sizeof(Point), 4u);
  EXPECT_EQ(sizeof(Str255), 256u);
  EXPECT_EQ(sizeof(Str63), 64u);
}
