// The framework's indexed array: items copied in and out by value, indexes from 1.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/framework/LArray.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// The array's items as numbers, fetched one by one.
std::vector<SInt32> Items(const LArray& array) {
  std::vector<SInt32> items;
  SInt32 item = 0;
  for (ArrayIndexT i = 1; array.FetchItemAt(i, &item); ++i) items.push_back(item);
  EXPECT_EQ(items.size(), array.GetCount());
  return items;
}

TEST(LArray, InsertsRemovesAndFetchesByOneBasedIndex) {
  LArray array(sizeof(SInt32));
  EXPECT_EQ(array.GetCount(), 0u);
  const SInt32 one = 1, two = 2, three = 3, seven = 7;
  EXPECT_EQ(array.AddItem(&one), 1);
  EXPECT_EQ(array.AddItem(&three), 2);
  EXPECT_EQ(array.InsertItemsAt(1, 2, &two), 2);
  EXPECT_EQ(Items(array), (std::vector<SInt32>{1, 2, 3}));
  // Past the end appends, below 1 inserts at the front; several copies at once.
  EXPECT_EQ(array.InsertItemsAt(1, index_Last, &seven), 4);
  EXPECT_EQ(array.InsertItemsAt(2, 0, &seven), 1);
  EXPECT_EQ(array.InsertItemsAt(1, 100, &one), 7);
  EXPECT_EQ(Items(array), (std::vector<SInt32>{7, 7, 1, 2, 3, 7, 1}));
  // A null item inserts zero bytes; a count of 0 inserts nothing.
  EXPECT_EQ(array.InsertItemsAt(1, 3, nullptr), 3);
  EXPECT_EQ(array.InsertItemsAt(0, 1, &two), 1);
  EXPECT_EQ(Items(array), (std::vector<SInt32>{7, 7, 0, 1, 2, 3, 7, 1}));

  // Removals are cut at the end; indexes outside the array remove nothing.
  array.RemoveItemsAt(2, 1);
  EXPECT_EQ(Items(array), (std::vector<SInt32>{0, 1, 2, 3, 7, 1}));
  array.RemoveItemsAt(10, 5);
  EXPECT_EQ(Items(array), (std::vector<SInt32>{0, 1, 2, 3}));
  for (ArrayIndexT outside : {0, -1, 5, ArrayIndexT(index_Last)}) {
    array.RemoveItemsAt(1, outside);
    EXPECT_EQ(array.GetCount(), 4u) << outside;
  }
  // Fetching outside the array answers false and leaves the item alone.
  SInt32 item = 42;
  for (ArrayIndexT outside : {0, -1, 5, ArrayIndexT(index_Last)}) {
    EXPECT_FALSE(array.FetchItemAt(outside, &item)) << outside;
    EXPECT_EQ(item, 42);
  }
}

TEST(LArray, FindsItemsByTheirBytes) {
  // Items as the file import keeps them: whole FSSpec records.
  LArray files(sizeof(FSSpec));
  FSSpec a{}, b{}, c{};
  a.parID = 2;
  b.parID = 2;
  b.name[0] = 1;
  b.name[1] = 'b';
  c = b;
  c.vRefNum = -1;
  files.AddItem(&a);
  files.AddItem(&b);
  files.AddItem(&a);
  EXPECT_EQ(files.FetchIndexOf(&a), 1) << "the first of equal items";
  EXPECT_EQ(files.FetchIndexOf(&b), 2);
  EXPECT_EQ(files.FetchIndexOf(&c), index_Bad) << "one byte differs";
  EXPECT_EQ(files.FetchIndexOf(nullptr), index_Bad);
  FSSpec back{};
  ASSERT_TRUE(files.FetchItemAt(2, &back));
  EXPECT_EQ(std::memcmp(&back, &b, sizeof(FSSpec)), 0);
}

TEST(LArray, AWalkThatRemovesWhatItFetchedStaysAtTheSameIndex) {
  // Handles taken out of the array one by one as they are used, the way picture imports walk it.
  LArray handles(sizeof(Handle));
  std::vector<Handle> made;
  for (int i = 0; i < 5; ++i) {
    made.push_back(NewHandle(i + 1));
    handles.AddItem(&made.back());
  }
  std::vector<Handle> used;
  for (ArrayIndexT i = 1; i <= ArrayIndexT(handles.GetCount());) {
    Handle h = nullptr;
    ASSERT_TRUE(handles.FetchItemAt(i, &h));
    used.push_back(h);
    handles.RemoveItemsAt(1, i);
    DisposeHandle(h);
  }
  EXPECT_EQ(used, made);
  EXPECT_EQ(handles.GetCount(), 0u);
}

TEST(LArray, MoreItemsThanAnIndexReachesThrowAndChangeNothing) {
  const SInt32 zero = 0;
  LArray array(sizeof(SInt32));
  array.AddItem(&zero);
  try {
    array.InsertItemsAt(index_Last, 1, &zero);
    FAIL() << "no exception";
  } catch (ExceptionCode code) {
    EXPECT_EQ(ExceptionValue(code), memFullErr);
  }
  EXPECT_EQ(Items(array), std::vector<SInt32>{0});
}

}  // namespace
