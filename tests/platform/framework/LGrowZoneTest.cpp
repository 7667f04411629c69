#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "platform/framework/LGrowZone.h"

namespace {

// Asks the Memory Manager for a block whose first try fails; true when the retry had it.
bool HadAfterOneFailure() {
  FailAllocationsForTesting(1);
  Handle h = NewHandle(1000);
  const bool had = h != nullptr && MemError() == noErr;
  DisposeHandle(h);
  return had;
}

}  // namespace

TEST(LGrowZone, AFailedBlockIsHadOnceTheReserveIsGivenBack) {
  const std::new_handler before = std::get_new_handler();
  {
    LGrowZone zone(300000);
    EXPECT_EQ(LGrowZone::GetGrowZone(), &zone);
    EXPECT_FALSE(zone.MemoryIsLow());

    // The first failure is met from the reserve: the retry succeeds.
    EXPECT_TRUE(HadAfterOneFailure());
    EXPECT_TRUE(zone.MemoryIsLow());

    // With the reserve gone a failure stays a failure.
    FailAllocationsForTesting(1);
    EXPECT_EQ(NewPtr(1000), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(zone.GrowZone(1000), 0);
  }
  EXPECT_EQ(LGrowZone::GetGrowZone(), nullptr);
  EXPECT_EQ(GetGrowZone(), nullptr);
  EXPECT_EQ(std::get_new_handler(), before);
}

TEST(LGrowZone, NewGivesBackTheReserveThenThrows) {
  LGrowZone zone(300000);
  // What `new` does when it runs out: the handler frees the reserve and returns so the request is
  // tried again; once nothing is left it throws.
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_NO_THROW(handler());
  EXPECT_TRUE(zone.MemoryIsLow());
  EXPECT_THROW(handler(), std::bad_alloc);
}

TEST(LGrowZone, ARequestNoReserveCoversEndsInBadAlloc) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the program instead of calling the new handler";
#else
  LGrowZone zone(300000);
  volatile std::size_t huge = SIZE_MAX / 4;
  // Called directly rather than through a new-expression, which the compiler may leave out.
  EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
  EXPECT_TRUE(zone.MemoryIsLow());
#endif
}

TEST(LGrowZone, NestedZonesPutBackWhatWasInForce) {
  LGrowZone outer(1000);
  {
    LGrowZone inner(2000);
    EXPECT_EQ(LGrowZone::GetGrowZone(), &inner);
    EXPECT_TRUE(HadAfterOneFailure());
    EXPECT_TRUE(inner.MemoryIsLow());
    EXPECT_FALSE(outer.MemoryIsLow());
  }
  EXPECT_EQ(LGrowZone::GetGrowZone(), &outer);
  EXPECT_TRUE(HadAfterOneFailure());
  EXPECT_TRUE(outer.MemoryIsLow());
  EXPECT_FALSE(HadAfterOneFailure());
}
