#include "platform/toolbox/MacScrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(MacScrap, FlavoursArePutReplacedAndReadBack) {
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  ASSERT_NE(scrap, nullptr);
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 5, "hello"), noErr);
  // A second flavour goes beside the first without clearing it (a marker beside a picture).
  const char marker[4] = {0, 0, 0, 0};
  ASSERT_EQ(PutScrapFlavor(scrap, FourCC("FScr"), kScrapFlavorMaskSenderOnly, 4, marker), noErr);
  Size size = -1;
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 5);
  ScrapFlavorFlags flags = 99;
  ASSERT_EQ(GetScrapFlavorFlags(scrap, FourCC("FScr"), &flags), noErr);
  EXPECT_EQ(flags, kScrapFlavorMaskSenderOnly);

  // A read takes at most what the caller has room for.
  char buffer[8] = {};
  Size count = 3;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, buffer), noErr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  count = sizeof buffer;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, buffer), noErr);
  EXPECT_EQ(count, 5);

  // Putting a flavour again replaces its data; an empty flavour is a flavour.
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 0, nullptr), noErr);
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 0);
}

TEST(MacScrap, MissingFlavoursAndBadArguments) {
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  Size size = 7;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), scrapFlavorNotFoundErr);
  EXPECT_EQ(size, 0);
  ScrapFlavorFlags flags = 7;
  EXPECT_EQ(GetScrapFlavorFlags(scrap, kScrapFlavorTypePicture, &flags), scrapFlavorNotFoundErr);
  char buffer[4];
  Size count = 4;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &count, buffer), scrapFlavorNotFoundErr);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(GetCurrentScrap(nullptr), paramErr);
  EXPECT_EQ(PutScrapFlavor(nullptr, kScrapFlavorTypeText, 0, 1, "x"), paramErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, -1, "x"), paramErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 4, nullptr), paramErr);
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, nullptr), paramErr);
  count = 2;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, nullptr), paramErr);
}

TEST(MacScrap, EveryChangeGivesANewReference) {
  ScrapRef before = nullptr, after = nullptr, again = nullptr;
  ASSERT_EQ(GetCurrentScrap(&before), noErr);
  ASSERT_EQ(GetCurrentScrap(&again), noErr);
  EXPECT_EQ(before, again);  // no change, same reference
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ASSERT_EQ(GetCurrentScrap(&after), noErr);
  EXPECT_NE(before, after);
  // An older reference still reaches the current scrap.
  ASSERT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 2, "ok"), noErr);
  ASSERT_EQ(GetCurrentScrap(&again), noErr);
  EXPECT_NE(again, after);
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(again, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 2);
}
