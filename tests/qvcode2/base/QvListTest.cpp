/*
 * Checks the doubly linked list of untyped item pointers: insertion by index or next to an
 * element, deletion that unlinks without touching items, swapping contents, and index lookup whose
 * remembered position and kept count must stay right across every edit. Items walks each list from
 * both ends, so a broken back link shows up as a mismatch; items are compared by address only.
 */
#include "qvcode2/base/QvList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"

namespace {

char a = 'a', b = 'b', c = 'c', x = 'x';

// The items in order, walked both ways; the two walks must agree.
std::string Items(const QvList& list) {
  std::string forward, backward;
  for (QvElement* e = list.GetHead(); e; e = e->Next()) forward += *static_cast<char*>(e->GetItem());
  // Walking back from the tail and inserting at the front rebuilds the same order as the forward
  // walk.
  for (QvElement* e = list.GetTail(); e; e = e->Last()) backward.insert(0, 1, *static_cast<char*>(e->GetItem()));
  EXPECT_EQ(forward, backward);
  return forward;
}

}  // namespace

TEST(QvList, InsertAtIndex) {
  struct Case {
    std::string start;
    u32 index;
    std::string expected;
  };
  // An index equal to the count appends, so 0 is valid on an empty list.
  const Case cases[] = {{"", 0, "x"}, {"ab", 0, "xab"}, {"ab", 1, "axb"}, {"ab", 2, "abx"}};
  for (const Case& t : cases) {
    QvList list;
    for (char ch : t.start) list.Append(ch == 'a' ? &a : &b);
    list.InsertAtIndex(t.index, &x);
    EXPECT_EQ(Items(list), t.expected);
    EXPECT_EQ(list.GetItem(t.index), &x);
    EXPECT_EQ(list.GetCount(), t.expected.size());
  }
}

TEST(QvList, InsertAtIndexPastCountRaises26) {
  QvList list;
  list.Append(&a);
  try {
    // Index 2 on a one-item list is past the count; this raises 26 and leaves the list unchanged.
    list.InsertAtIndex(2, &x);
    FAIL();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 26u);
  }
  EXPECT_EQ(Items(list), "a");
}

TEST(QvList, OutOfRangeGettersAnswerNullAndDeleteIgnoresThem) {
  QvList list;
  EXPECT_EQ(list.GetElement(0), nullptr);
  EXPECT_EQ(list.GetItem(0), nullptr);
  list.Append(&a);
  list.Append(&b);
  EXPECT_EQ(list.GetElement(2), nullptr);
  EXPECT_EQ(list.GetItem(7), nullptr);
  // Deleting by an out-of-range index or a null element does nothing.
  list.Delete(2u);
  list.Delete(static_cast<QvElement*>(nullptr));
  EXPECT_EQ(Items(list), "ab");
}

TEST(QvList, InsertBeforeAndAfterMaintainEnds) {
  QvList list;
  QvElement* eb = list.Append(&b);
  list.InsertBefore(eb, &a);
  list.InsertAfter(eb, &c);
  EXPECT_EQ(Items(list), "abc");
  EXPECT_EQ(list.GetHead()->GetItem(), &a);
  EXPECT_EQ(list.GetTail()->GetItem(), &c);
}

TEST(QvList, DeleteUnlinksWithoutFreeingItems) {
  QvList list;
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  list.Delete(1u);
  EXPECT_EQ(Items(list), "ac");
  list.Delete(list.GetTail());
  EXPECT_EQ(Items(list), "a");
  list.Delete(0u);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
  EXPECT_EQ(a, 'a');  // items untouched
  list.Append(&b);    // usable again after emptying
  EXPECT_EQ(Items(list), "b");
}

TEST(QvList, SwapWithAndDestructionOfNonEmptyList) {
  auto* one = new QvList;
  QvList two;
  one->Append(&a);
  one->Append(&b);
  two.Append(&c);
  one->SwapWith(two);
  EXPECT_EQ(Items(*one), "c");
  EXPECT_EQ(Items(two), "ab");
  delete one;  // frees its element; the sanitizer build catches a leak or a double free
}

// The kept count and the remembered position must agree with a plain array through any mix of
// index access, insertion and deletion, including access that jumps back and forth.
TEST(QvList, IndexAccessAgreesWithAnArrayThroughMixedEdits) {
  // Static so every address stays valid for the whole test; each step inserts at most once, so
  // 4000 slots suffice.
  static int items[4000];
  int used = 0;
  QvList list;
  std::vector<void*> model;
  u32 seed = 7;
  // A fixed-seed linear congruential generator makes the sequence of edits the same on every run.
  auto next = [&seed](u32 bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int step = 0; step < 4000; ++step) {
    const u32 count = u32(model.size());
    const u32 op = next(6);
    // An empty list always takes an insert; otherwise ops 4 and 5 both read, so a third of steps
    // read.
    if (op == 0 || count == 0) {
      // count + 1 choices so that appending at the end is covered.
      const u32 at = next(count + 1);
      list.InsertAtIndex(at, &items[used]);
      model.insert(model.begin() + at, &items[used++]);
    } else if (op == 1) {
      const u32 at = next(count);
      list.Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 2) {
      // Before or after an element reached by index, as callers holding an element do.
      const u32 at = next(count);
      QvElement* e = list.GetElement(at);
      if (next(2)) {
        list.InsertBefore(e, &items[used]);
        model.insert(model.begin() + at, &items[used++]);
      } else {
        list.InsertAfter(e, &items[used]);
        model.insert(model.begin() + at + 1, &items[used++]);
      }
    } else if (op == 3) {
      const u32 at = next(count);
      list.Delete(list.GetElement(at));
      model.erase(model.begin() + at);
    } else {
      const u32 at = next(count);
      ASSERT_EQ(list.GetItem(at), model[at]) << "step " << step;
    }
    ASSERT_EQ(list.GetCount(), model.size());
    // Lookup at the count must answer null after every edit, which catches a drifted count or
    // remembered position.
    ASSERT_EQ(list.GetElement(u32(model.size())), nullptr);
  }
  for (u32 i = 0; i < model.size(); ++i) ASSERT_EQ(list.GetItem(i), model[i]);
  // A descending pass makes the remembered position move backward step by step.
  for (u32 i = u32(model.size()); i-- > 0;) ASSERT_EQ(list.GetItem(i), model[i]);
}

TEST(QvList, CountFollowsSwapWith) {
  QvList one, two;
  one.Append(&a);
  one.Append(&b);
  EXPECT_EQ(one.GetItem(1), &b);  // remembers a position in one
  two.Append(&c);
  one.SwapWith(two);
  EXPECT_EQ(one.GetCount(), 1u);
  EXPECT_EQ(two.GetCount(), 2u);
  // One remembered index 1 before the swap; now holding a single item, it must answer null rather
  // than a stale element.
  EXPECT_EQ(one.GetItem(1), nullptr);
  EXPECT_EQ(one.GetItem(0), &c);
  EXPECT_EQ(two.GetItem(1), &b);
}
