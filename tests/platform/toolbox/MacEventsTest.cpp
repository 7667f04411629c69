#include "platform/toolbox/MacEvents.h"

#include <gtest/gtest.h>

#include "ToolboxTestSupport.h"
#include "platform/host/HostInput.h"

namespace {

using EventsTest = DesktopTest;

TEST_F(EventsTest, IdleWaitGivesNullEventsOnTheVirtualClock) {
  EXPECT_EQ(TickCount(), 0u);
  EventRecord e;
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 5, nullptr));
  EXPECT_EQ(e.what, nullEvent);
  EXPECT_EQ(TickCount(), 5u);
  EXPECT_EQ(e.when, 5u);
  EXPECT_EQ(e.modifiers & btnState, btnState);

  // No sleep: answers at once.
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
  EXPECT_EQ(TickCount(), 5u);

  // An event that is there ends the wait without the clock moving.
  mHost->PostKey("x");
  EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 600, nullptr));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(TickCount(), 5u);
  EXPECT_GT(mHost->PresentCount(), 0u);
}

TEST_F(EventsTest, AWaitUntilAnEventMovesTheVirtualClockOneTickAndAWakeEndsTheNextWait) {
  // The headless desktop never blocks: a wait for an event with nothing queued is one tick.
  EventRecord e;
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, kSleepUntilEvent, nullptr));
  EXPECT_EQ(TickCount(), 1u);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent);
  // A wake-up (a signal's) made before the wait ends it at once, once.
  WakeUpEventWait();
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 600, nullptr));
  EXPECT_EQ(e.what, nullEvent);
  EXPECT_EQ(TickCount(), 1u);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 3, nullptr));
  EXPECT_EQ(TickCount(), 4u);
  // An event waiting still comes first; the wake-up ends the wait after it.
  WakeUpEventWait();
  mHost->PostKey("x");
  const EventMask noKeyUps = EventMask(everyEvent & ~keyUpMask);
  EXPECT_TRUE(WaitNextEvent(noKeyUps, &e, kSleepUntilEvent, nullptr));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_FALSE(WaitNextEvent(noKeyUps, &e, 600, nullptr));
  EXPECT_EQ(TickCount(), 4u);
}

TEST_F(EventsTest, AModifierKeyAloneEndsTheWaitWithANullEvent) {
  host::Event e;
  e.kind = host::EventKind::KeyDown;
  e.modifiers = host::kModAlt;
  mHost->PostEvent(e);
  EventRecord r;
  EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 60, nullptr));
  EXPECT_EQ(r.what, nullEvent);
  EXPECT_EQ(r.modifiers & optionKey, optionKey);
  EXPECT_LT(TickCount(), 60u);
}

TEST_F(EventsTest, MouseRegionTurnsIdleIntoMouseMoved) {
  mHost->PostMouseMove(300, 200);
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 0, 0, 100, 100);
  EventRecord e;
  EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 1, rgn));
  EXPECT_EQ(e.what, osEvt);
  EXPECT_EQ(e.message >> 24, UInt32(mouseMovedMessage));
  SetRectRgn(rgn, 0, 0, 640, 480);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 1, rgn));
  DisposeRgn(rgn);
}

TEST_F(EventsTest, HostInputBecomesEventRecords) {
  struct Case {
    const char* name;
    void (*post)(host::HeadlessHost&);
    std::vector<std::pair<UInt16, UInt32>> events;  // what, message
    UInt16 modifiers;                               // of the first event, btnState aside
  };
  const Case cases[] = {
      {"letter", [](host::HeadlessHost& h) { h.PostKey("a"); }, {{keyDown, 'a'}, {keyUp, 'a'}}, 0},
      {"command key", [](host::HeadlessHost& h) { h.PostKey("q", host::kModControl); },
       {{keyDown, 'q' | (12u << 8)}, {keyUp, 'q' | (12u << 8)}}, cmdKey},
      {"option shift", [](host::HeadlessHost& h) { h.PostKey("B", host::kModAlt | host::kModShift); },
       {{keyDown, 'B' | (11u << 8)}, {keyUp, 'B' | (11u << 8)}}, UInt16(optionKey | shiftKey)},
      {"return", [](host::HeadlessHost& h) { h.PostSpecialKey(host::kCharReturn); },
       {{keyDown, 13}, {keyUp, 13}}, 0},
      {"page down", [](host::HeadlessHost& h) { h.PostSpecialKey(host::kCharPageDown); },
       {{keyDown, 12}, {keyUp, 12}}, 0},
      {"meta is control", [](host::HeadlessHost& h) { h.PostSpecialKey(host::kCharLeft, host::kModMeta); },
       {{keyDown, 28}, {keyUp, 28}}, controlKey},
      {"utf-8 byte by byte",
       [](host::HeadlessHost& h) {
         host::Event e;
         e.kind = host::EventKind::KeyDown;
         e.text = "é";
         e.keyCode = 0xFF;
         h.PostEvent(e);
       },
       {{keyDown, 0xC3 | (0xFFu << 8)}, {keyDown, 0xA9 | (0xFFu << 8)}}, 0},
      {"auto-repeat",
       [](host::HeadlessHost& h) {
         host::Event e;
         e.kind = host::EventKind::KeyDown;
         e.charCode = 'z';
         e.keyCode = 6;
         e.autoRepeat = true;
         h.PostEvent(e);
       },
       {{autoKey, 'z' | (6u << 8)}}, 0},
      {"modifier alone",
       [](host::HeadlessHost& h) {
         host::Event e;
         e.kind = host::EventKind::KeyDown;
         e.modifiers = host::kModShift;
         h.PostEvent(e);
       },
       {}, 0},
      {"suspend and resume",
       [](host::HeadlessHost& h) {
         host::Event e;
         e.kind = host::EventKind::FocusOut;
         h.PostEvent(e);
         e.kind = host::EventKind::FocusIn;
         h.PostEvent(e);
       },
       {{osEvt, 0x01000000}, {osEvt, 0x01000001}}, 0},
      {"closing the desktop asks to quit",
       [](host::HeadlessHost& h) {
         host::Event e;
         e.kind = host::EventKind::CloseRequest;
         h.PostEvent(e);
       },
       {{kHighLevelEvent, FourCC("aevt")}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.post(*mHost);
    const std::vector<EventRecord> got = Drain();
    ASSERT_EQ(got.size(), c.events.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].what, c.events[i].first) << i;
      EXPECT_EQ(got[i].message, c.events[i].second) << i;
    }
    if (!got.empty()) {
      EXPECT_EQ(got[0].modifiers & ~btnState, c.modifiers);
    }
  }
}

TEST_F(EventsTest, HighLevelEventCarriesItsIdInThePoint) {
  host::Event e;
  e.kind = host::EventKind::CloseRequest;
  mHost->PostEvent(e);
  EventRecord r;
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
  EXPECT_EQ((UInt32(UInt16(r.where.v)) << 16) | UInt16(r.where.h), FourCC("quit"));
}

TEST_F(EventsTest, MouseEventsCarryPositionAndButtonState) {
  mHost->PostMouseDown(30, 40, host::kModShift);
  mHost->PostMouseUp(35, 45);
  EventRecord down, up;
  ASSERT_TRUE(GetNextEvent(everyEvent, &down));
  ASSERT_TRUE(GetNextEvent(everyEvent, &up));
  EXPECT_EQ(down.what, mouseDown);
  EXPECT_EQ(down.where.h, 30);
  EXPECT_EQ(down.where.v, 40);
  EXPECT_EQ(down.modifiers, shiftKey);  // button held: btnState clear
  EXPECT_EQ(up.what, mouseUp);
  EXPECT_EQ(up.where.h, 35);
  EXPECT_EQ(up.modifiers, btnState);
}

TEST_F(EventsTest, QueueCallsPeekFilterFlushAndPost) {
  mHost->PostMouseDown(1, 1);
  mHost->PostKey("k");
  mHost->PostMouseUp(1, 1);
  EventRecord e;
  // EventAvail leaves the event; a mask skips others without losing them.
  ASSERT_TRUE(EventAvail(keyDownMask, &e));
  EXPECT_EQ(e.what, keyDown);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, UInt32('k'));
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.what, nullEvent);
  ASSERT_TRUE(EventAvail(mDownMask, &e));

  // Flushing mouse events stops at the first key-up.
  FlushEvents(mDownMask | mUpMask, keyUpMask);
  std::vector<EventRecord> rest = Drain();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].what, keyUp);
  EXPECT_EQ(rest[1].what, mouseUp);

  EXPECT_EQ(PostEvent(keyDown, 'p'), noErr);
  EXPECT_EQ(PostEvent(updateEvt, 0), paramErr);
  EXPECT_EQ(PostEvent(activateEvt, 0), paramErr);
  rest = Drain();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].message, UInt32('p'));
}

TEST_F(EventsTest, StillDownFollowsTheButtonWithoutTakingEvents) {
  mHost->PostMouseDown(10, 10);
  mHost->PostMouseMove(20, 25);
  mHost->PostKey("k");
  mHost->PostMouseUp(30, 35);
  EventRecord e = Next();
  ASSERT_EQ(e.what, mouseDown);

  std::vector<Point> seen;
  while (StillDown()) {
    Point p;
    GetMouse(&p);
    seen.push_back(p);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().h, 20);  // the move is seen before the release
  EXPECT_FALSE(StillDown());
  EXPECT_FALSE(Button());

  // Nothing was handed out: the key and the mouse-up, with its position, wait in the queue.
  ASSERT_TRUE(GetOSEvent(everyEvent, &e));
  EXPECT_EQ(e.what, keyDown);
  ASSERT_TRUE(EventAvail(mUpMask, &e));
  EXPECT_EQ(e.where.h, 30);
  EXPECT_EQ(e.where.v, 35);
  // WaitMouseUp takes the release.
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(EventAvail(mUpMask, &e));
}

TEST_F(EventsTest, GetMouseAnswersLocalCoordinatesOfTheCurrentPort) {
  mHost->PostMouseMove(50, 60);
  Point p;
  GetMouse(&p);
  EXPECT_EQ(p.h, 50);
  EXPECT_EQ(p.v, 60);
  GrafPtr saved;
  GetPort(&saved);
  GrafPort port;
  OpenCPort(&port);
  port.portGlobalOrigin = {10, 20};
  SetPort(&port);
  GetMouse(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_EQ(p.v, 50);
  SetPort(saved);
  CloseCPort(&port);
}

TEST_F(EventsTest, WaitMouseMovedNeedsMoreThanThreePixels) {
  PostDrag({Pt(100, 100), Pt(102, 103), Pt(105, 100)});
  ASSERT_EQ(Next().what, mouseDown);
  EXPECT_TRUE(WaitMouseMoved(Pt(100, 100)));
  Drain();

  PostDrag({Pt(100, 100), Pt(103, 97), Pt(102, 102)});
  ASSERT_EQ(Next().what, mouseDown);
  EXPECT_FALSE(WaitMouseMoved(Pt(100, 100)));
}

TEST_F(EventsTest, DelayPumpsWithoutHandingOutEvents) {
  mHost->PostKey("d");
  const UInt64 presents = mHost->PresentCount();
  UInt32 final = 0;
  Delay(30, &final);
  EXPECT_EQ(final, 30u);
  EXPECT_EQ(TickCount(), 30u);
  EXPECT_GT(mHost->PresentCount(), presents);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, UInt32('d'));
  Delay(0, &final);
  EXPECT_EQ(final, 30u);
}

TEST_F(EventsTest, TicksWrapAt32Bits) {
  mHost->AdvanceTicks(0xFFFFFFFFu);
  EXPECT_EQ(TickCount(), 0xFFFFFFFFu);
  mHost->AdvanceTicks(2);
  EXPECT_EQ(TickCount(), 1u);
  // A deadline just before the wrap is still in the past by signed difference.
  EXPECT_GT(SInt32(TickCount() - 0xFFFFFFF0u), 0);
}

TEST_F(EventsTest, GetKeysReportsTheModifierKeys) {
  mHost->PostMouseMove(1, 1, host::kModControl | host::kModAlt);
  KeyMap keys;
  GetKeys(keys);
  const auto* bytes = reinterpret_cast<const UInt8*>(keys);
  const auto down = [bytes](int code) { return (bytes[code / 8] >> (code % 8)) & 1; };
  EXPECT_TRUE(down(55));
  EXPECT_TRUE(down(58));
  EXPECT_FALSE(down(56));
  EXPECT_FALSE(down(57));
  EXPECT_FALSE(down(59));
}

TEST_F(EventsTest, TimesForCaretAndDoubleClick) {
  EXPECT_GT(GetDblTime(), 0u);
  EXPECT_GT(GetCaretTime(), 0u);
}

TEST_F(EventsTest, ANewHostStartsWithAnEmptyQueue) {
  mHost->PostKey("x");
  EventRecord e;
  ASSERT_TRUE(EventAvail(keyDownMask, &e));
  mHost = &host::StartHeadless(320, 200);
  EXPECT_FALSE(EventAvail(everyEvent, &e));
}

// Given what the window up takes, input arriving while the rest is set aside goes aside as it comes
// unless the window takes it, a release with its press; a press given back is tracked to its own
// release, not taken for one whose release was used up meanwhile.
TEST_F(EventsTest, InputArrivingWhileSetAsideGoesAsideUnlessTheWindowTakesIt) {
  SetAsideQueuedInput([](const EventRecord& e) { return e.what == mouseDown && e.where.h >= 100; });
  mHost->PostMouseDown(20, 20);
  mHost->PostMouseUp(24, 20);
  mHost->PostMouseDown(150, 20);  // the window's
  mHost->PostMouseUp(150, 20);
  mHost->PostKey("k");
  const EventMask input = mDownMask | mUpMask | keyDownMask;
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(input, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where.h, 150);
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(GetNextEvent(input, &e)) << "the rest is aside";
  RestoreSetAsideInput();

  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(e.where.h, 20);
  EXPECT_FALSE(StillDown()) << "its release is queued";
  EXPECT_FALSE(WaitMouseUp());
  EXPECT_FALSE(GetNextEvent(mUpMask, &e)) << "the release taken was its own";
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(char(e.message & charCodeMask), 'k');
  EXPECT_FALSE(GetNextEvent(input, &e));
}

// Input made before a progress window came up waits, still pending at the host or already queued,
// until the window goes; what came while it was up is the window's, and the rest comes back first,
// in order, where it was made. Nested runs give it back only at the outermost end.
TEST_F(EventsTest, InputSetAsideComesBackFirstAndInOrder) {
  mHost->PostMouseDown(30, 40);
  EventRecord e;
  ASSERT_TRUE(EventAvail(mDownMask, &e));  // the press is queued, the rest still at the host
  mHost->PostMouseUp(30, 40);
  mHost->PostKey("k");
  PostEvent(osEvt, UInt32(suspendResumeMessage) << 24);

  SetAsideQueuedInput();
  SetAsideQueuedInput();
  mHost->PostKey("p");  // typed while the window is up: the window's
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, osEvt) << "only mouse and key events are set aside";
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(char(e.message & charCodeMask), 'p');
  RestoreSetAsideInput();
  EXPECT_FALSE(GetNextEvent(mDownMask | keyDownMask, &e)) << "an inner restore gives nothing back";
  RestoreSetAsideInput();
  RestoreSetAsideInput();  // one too many does nothing

  ASSERT_TRUE(GetNextEvent(everyEvent & ~updateMask & ~activMask, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where.h, 30);
  EXPECT_EQ(e.where.v, 40);
  ASSERT_TRUE(GetNextEvent(everyEvent & ~updateMask & ~activMask, &e));
  EXPECT_EQ(e.what, mouseUp);
  ASSERT_TRUE(GetNextEvent(everyEvent & ~updateMask & ~activMask, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(char(e.message & charCodeMask), 'k');
}

}  // namespace
