/*
 * Checks that drop areas follow a drag across windows and that only the area under the release, if
 * it accepts the drag, receives it. DropPane registers itself as a drop area and logs enter,
 * inside, leave and receive calls. TextDragTask drags a single "hello" text item outlined by its
 * source pane. The test posts mouse moves from window a into window b, across a refusing inner
 * pane and back out, then releases over the accepting outer pane.
 */
#include "platform/framework/LDragAndDrop.h"

#include <gtest/gtest.h>

#include <string>

#include "FrameworkTestSupport.h"
#include "platform/framework/LDragTask.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/EventsInternal.h"

namespace {

// A pane that takes drags of text (or refuses them all) and logs what the framework tells it.
class DropPane : public LPane, public LDragAndDrop {
 public:
  // LDragAndDrop is given the window and this pane, which ties the drop area to the pane's place
  // in that window.
  DropPane(const SPaneInfo& info, WindowPtr window, std::string name, Log& log, bool accepts)
      : LPane(info), LDragAndDrop(window, this), mName(std::move(name)), mLog(log), mAccepts(accepts) {}

  // Counts every tracking call, while the log keeps only the first call of each run.
  int insideCalls = 0;
  std::string received;

  // Only text is taken, and only when mAccepts is set, so "inner" refuses every drag.
  Boolean ItemIsAcceptable(DragRef drag, DragItemRef item) override {
    FlavorFlags flags = 0;
    return mAccepts && GetFlavorFlags(drag, item, FourCC("TEXT"), &flags) == noErr;
  }
  void EnterDropArea(DragRef drag, Boolean hasLeftSender) override {
    LDragAndDrop::EnterDropArea(drag, hasLeftSender);
    mLog.push_back("enter " + mName);
  }
  void LeaveDropArea(DragRef drag) override {
    LDragAndDrop::LeaveDropArea(drag);
    mLog.push_back("leave " + mName);
  }
  void InsideDropArea(DragRef drag) override {
    // Repeated inside calls are folded into one entry, so the expected log does not depend on how
    // many ticks the drag lasts.
    if (mLog.empty() || mLog.back() != "inside " + mName) mLog.push_back("inside " + mName);
    ++insideCalls;
    LDragAndDrop::InsideDropArea(drag);
  }
  void DoDragReceive(DragRef drag) override {
    mLog.push_back("receive " + mName);
    char text[16] = {};
    Size size = sizeof text;
    // Reads the TEXT flavor of item 1 into a 16-byte buffer. The size is updated to the length
    // copied, 5 for "hello", which bounds the string assigned next.
    GetFlavorData(drag, 1, FourCC("TEXT"), text, &size, 0);
    received.assign(text, size_t(size));
    sender = UDragAndDropUtils::CheckIfViewIsAlsoSender(drag);
  }
  // Starts true, so the later false result shows that DoDragReceive ran and found the drag came
  // from another view.
  Boolean sender = true;

 private:
  std::string mName;
  Log& mLog;
  bool mAccepts;
};

// Drags the word "hello" with a one-pixel outline of the pane's frame.
class TextDragTask : public LDragTask {
 public:
  TextDragTask(const EventRecord& down, LPane& from) : LDragTask(down), mFrom(from) {}

 protected:
  // Item reference 1 matches the item the receiving pane reads.
  void AddFlavors(DragRef drag) override { AddDragItemFlavor(drag, 1, FourCC("TEXT"), "hello", 5, 0); }
  void MakeDragRegion(DragRef, RgnHandle) override {
    Rect frame;
    mFrom.CalcPortFrameRect(frame);
    // Point holds v before h, so the top-left corner is built as {top, left}.
    Point tl{frame.top, frame.left}, br{frame.bottom, frame.right};
    mFrom.PortToGlobalPoint(tl);
    mFrom.PortToGlobalPoint(br);
    AddRectDragItem(1, Rect{tl.v, tl.h, br.v, br.h});
  }

 private:
  LPane& mFrom;
};

// Offsets are in pixels. For a 200 by 200 pane at the window origin with dh = 60, the local h is
// 160 before conversion to global coordinates.
Point GlobalCentre(LPane& pane, SInt16 dh = 0, SInt16 dv = 0) {
  Rect frame;
  pane.CalcPortFrameRect(frame);
  Point p{SInt16((frame.top + frame.bottom) / 2 + dv), SInt16((frame.left + frame.right) / 2 + dh)};
  pane.PortToGlobalPoint(p);
  return p;
}

// Sets only position, size and superview; every other pane field keeps its default.
SPaneInfo Info(LView* super, SInt16 left, SInt16 top, SInt16 width, SInt16 height) {
  SPaneInfo info;
  info.left = left;
  info.top = top;
  info.width = width;
  info.height = height;
  info.superView = super;
  return info;
}

}  // namespace

TEST_F(FrameworkTest, DropAreasTrackADragBetweenWindowsAndTheAcceptingOneReceivesIt) {
  Log log;
  auto* a = new LWindow(nullptr, Rect{60, 20, 260, 220}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
  auto* b = new LWindow(nullptr, Rect{60, 300, 260, 500}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
  auto* source = new DropPane(Info(a, 0, 0, 200, 200), a->GetMacWindow(), "a", log, true);
  auto* outer = new DropPane(Info(b, 0, 0, 200, 200), b->GetMacWindow(), "outer", log, true);
  // Deeper, inside the outer area, and refusing: over it nothing tracks the drag.
  auto* inner = new DropPane(Info(b, 50, 50, 60, 60), b->GetMacWindow(), "inner", log, false);
  EventRecord e{};
  // Drains pending events so the posted mouse-down is the next event fetched.
  while (GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) {
  }

  const Point start = GlobalCentre(*source);
  mHost->PostMouseDown(start.h, start.v);
  EventRecord down{};
  ASSERT_TRUE(GetNextEvent(mDownMask, &down));
  const Point overOuter = GlobalCentre(*outer, 60, 60);
  const Point overInner = GlobalCentre(*inner);
  // Moving onto the refusing inner pane makes the outer area leave, and moving back re-enters it.
  // That is why the expected log shows "outer" entered twice.
  mHost->PostMouseMove(overOuter.h, overOuter.v);
  mHost->PostMouseMove(overInner.h, overInner.v);
  mHost->PostMouseMove(overOuter.h, overOuter.v);
  // Resting over the outer area: the release comes only after several ticks of tracking calls.
  int waited = 0, presents = 0;
  desk::SetPresentHook([&] {
    // Ends the drag in any case, so a fault cannot keep the test waiting.
    const bool resting = outer->insideCalls > 0 && mHost->PendingEvents() == 0 && ++waited == 8;
    if (resting || ++presents == 2000) mHost->PostMouseUp(overOuter.h, overOuter.v);
  });
  TextDragTask task(down, *source);
  EXPECT_EQ(task.DoDrag(), noErr);
  desk::SetPresentHook(nullptr);

  EXPECT_EQ(log, (Log{"enter a", "inside a", "leave a", "enter outer", "inside outer", "leave outer", "enter outer",
                      "inside outer", "leave outer", "receive outer"}));
  EXPECT_GE(outer->insideCalls, 8);
  EXPECT_EQ(outer->received, "hello");
  EXPECT_FALSE(outer->sender);
  EXPECT_TRUE(inner->received.empty());
  delete a;
  delete b;
  // Deleting both windows must have unregistered every drop area.
  EXPECT_TRUE(LDragAndDrop::GetDropAreas().empty());
}
