/*
 * Tests drag-and-drop on a headless desktop with two painted windows, A on the left and B on the
 * right. Static Tracking and Receiving callbacks reach the running test through sSelf, log every
 * tracking message per window, and pass control to the test's optional lambdas. Each test installs
 * handlers, builds a drag, posts scripted mouse input to the host, then runs TrackDrag or posts a
 * host file drop. It then checks what the handlers heard, what the receiver could read, and what
 * stayed on the screen. TearDown removes the handlers from both windows and disposes every window
 * before clearing sSelf.
 */
#include "platform/toolbox/MacDrag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "FileTestFolder.h"
#include "ToolboxTestSupport.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/ToolboxLook.h"

namespace {

class DragTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // The callbacks dereference sSelf without a check, so it must be set before any handler can
    // fire.
    sSelf = this;
    mA = MakeWindow(Rect{60, 20, 260, 220}, RGBColor{0xFFFF, 0xC000, 0xC000});
    mB = MakeWindow(Rect{60, 300, 260, 500}, RGBColor{0xC000, 0xC000, 0xFFFF});
    Drain();
  }
  void TearDown() override {
    RemoveTrackingHandler(&Tracking, mA);
    RemoveTrackingHandler(&Tracking, mB);
    RemoveReceiveHandler(&Receiving, mA);
    RemoveReceiveHandler(&Receiving, mB);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    sSelf = nullptr;
    DesktopTest::TearDown();
  }

  static WindowPtr MakeWindow(const Rect& r, const RGBColor& fill) {
    WindowPtr w = NewCWindow(nullptr, &r, PName("W"), true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
    SetPort(w);
    RGBForeColor(&fill);
    // The rectangle is converted to local coordinates: A's {60,20,260,220} gives {0,0,200,200}.
    Rect all{0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
    PaintRect(&all);
    return w;
  }

  struct Heard {
    WindowPtr window;
    DragTrackingMessage message;
  };

  // Every message is logged with its window before the test's hook sees it, and the callback
  // always reports noErr.
  static OSErr Tracking(DragTrackingMessage message, WindowPtr window, void*, DragRef drag) {
    sSelf->mHeard.push_back({window, message});
    if (sSelf->mOnTrack) sSelf->mOnTrack(message, window, drag);
    return noErr;
  }
  // With no mOnReceive set, the drop is refused with dragNotAcceptedErr.
  static OSErr Receiving(WindowPtr window, void*, DragRef drag) {
    sSelf->mReceivedIn = window;
    return sSelf->mOnReceive ? sSelf->mOnReceive(drag) : OSErr(dragNotAcceptedErr);
  }

  // Runs of InWindow for one window collapse to a single entry, so the result does not depend on
  // how many idle calls came. For example, Enter, In, In, In, Leave gives Enter, In, Leave.
  std::vector<DragTrackingMessage> MessagesFor(WindowPtr w) const {
    std::vector<DragTrackingMessage> out;
    for (const Heard& h : mHeard) {
      if (h.window == w && (out.empty() || h.message != kDragTrackingInWindow || out.back() != kDragTrackingInWindow)) {
        out.push_back(h.message);
      }
    }
    return out;
  }
  // Counts without collapsing, for checks on how many idle calls were made.
  int CountIn(WindowPtr w, DragTrackingMessage m) const {
    int n = 0;
    for (const Heard& h : mHeard) n += h.window == w && h.message == m;
    return n;
  }

  // Builds a one-pixel frame: the rectangle minus itself inset by one. Inverting it draws only the
  // border.
  static RgnHandle Outline(const Rect& r) {
    RgnHandle outer = NewRgn(), inner = NewRgn();
    RectRgn(outer, &r);
    CopyRgn(outer, inner);
    InsetRgn(inner, 1, 1);
    DiffRgn(outer, inner, outer);
    DisposeRgn(inner);
    return outer;
  }

  static DragTest* sSelf;
  WindowPtr mA = nullptr;
  WindowPtr mB = nullptr;
  std::vector<Heard> mHeard;
  std::function<void(DragTrackingMessage, WindowPtr, DragRef)> mOnTrack;
  std::function<OSErr(DragRef)> mOnReceive;
  WindowPtr mReceivedIn = nullptr;
};

DragTest* DragTest::sSelf = nullptr;

}  // namespace

TEST_F(DragTest, ADragBetweenWindowsDeliversItsFlavoursAndLeavesNoTrace) {
  ASSERT_EQ(InstallTrackingHandler(&Tracking, mA, nullptr), noErr);
  ASSERT_EQ(InstallTrackingHandler(&Tracking, mB, nullptr), noErr);
  ASSERT_EQ(InstallReceiveHandler(&Receiving, mB, nullptr), noErr);
  // Installing the same receive handler on the same window a second time is refused.
  EXPECT_EQ(InstallReceiveHandler(&Receiving, mB, nullptr), duplicateHandlerErr);

  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  const UInt8 record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The receiver later reads these combined flags back as 5.
  ASSERT_EQ(AddDragItemFlavor(drag, 0, FourCC("KlDr"), record, 8, flavorSenderOnly | flavorNotSaved), noErr);
  ASSERT_EQ(AddDragItemFlavor(drag, 0, FourCC("PICT"), "picture", 7, 0), noErr);
  // The refused flavour leaves the first "picture" (7 bytes) in place.
  EXPECT_EQ(AddDragItemFlavor(drag, 0, FourCC("PICT"), "again", 5, 0), duplicateFlavorErr);
  ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("KlDr"), record, 8, flavorSenderOnly | flavorNotSaved), noErr);
  const Rect bounds{100, 60, 140, 100};
  ASSERT_EQ(SetDragItemBounds(drag, 0, &bounds), noErr);

  // The comma operator presents the desktop before taking the snapshot.
  const host::Image before = (desk::Present(), mHost->Snapshot());
  const Point start{120, 80};   // inside A
  const Point over{150, 400};   // inside B
  // When the mouse rests at over, the outline is moved by (320,30) from start, so its top-left
  // corner lies at h=380, v=130. That pixel is sampled before the drag, to compare with its
  // inverted value during it.
  UInt32 outlineDuring = 0, outlineBefore = ScreenPixel(400 - 20, 150 - 20);
  UInt32 hiliteScreen = 0;
  int restingCalls = 0;
  mOnTrack = [&](DragTrackingMessage m, WindowPtr w, DragRef d) {
    if (w != mB) return;
    if (m == kDragTrackingEnterWindow) {
      SetPort(mB);
      RgnHandle area = NewRgn();
      SetRectRgn(area, 0, 0, 200, 200);
      EXPECT_EQ(ShowDragHilite(d, area, true), noErr);
      DisposeRgn(area);
      // B's content starts at global (300,60), so this is local (1,1), which is inside the
      // highlight frame.
      hiliteScreen = ScreenPixel(300 + 1, 60 + 1);
    }
    // No pending host events means the posted moves are used up and the mouse is resting over B.
    if (m == kDragTrackingInWindow && mHost->PendingEvents() == 0) {
      // The mouse rests over B: the calls go on, a tick apart at most; then the button goes up.
      if (++restingCalls == 1) outlineDuring = ScreenPixel(400 - 20, 150 - 20);
      // Alt maps to optionKey, which the receiver expects in the mouse-up modifiers.
      if (restingCalls == 10) mHost->PostMouseUp(over.h, over.v, host::kModAlt);
    }
  };
  mOnReceive = [&](DragRef d) {
    UInt16 count = 0;
    EXPECT_EQ(CountDragItems(d, &count), noErr);
    EXPECT_EQ(count, 2);
    // 99 is a sentinel, so the check proves the value was written.
    DragItemRef item = 99;
    // Indexes are one-based: index 2 is reference 1, and index 3 is past the count of 2.
    EXPECT_EQ(GetDragItemReferenceNumber(d, 2, &item), noErr);
    EXPECT_EQ(item, 1u);
    EXPECT_EQ(GetDragItemReferenceNumber(d, 3, &item), badDragItemErr);
    FlavorFlags flags = 0;
    EXPECT_EQ(GetFlavorFlags(d, 1, FourCC("KlDr"), &flags), noErr);
    EXPECT_EQ(flags, 5u);
    // Item 1 was given only the KlDr flavour.
    EXPECT_EQ(GetFlavorFlags(d, 1, FourCC("PICT"), &flags), badDragFlavorErr);
    Size size = 0;
    EXPECT_EQ(GetFlavorDataSize(d, 0, FourCC("PICT"), &size), noErr);
    EXPECT_EQ(size, 7);
    char bytes[16] = {};
    // Size is both in and out. Asking for 3 bytes at offset 2 of "picture" yields "ctu".
    size = 3;
    EXPECT_EQ(GetFlavorData(d, 0, FourCC("PICT"), bytes, &size, 2), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(bytes, 3), "ctu");
    size = sizeof bytes;
    // At offset 5 only "re" remains, so a 16-byte request comes back as 2.
    EXPECT_EQ(GetFlavorData(d, 0, FourCC("PICT"), bytes, &size, 5), noErr);
    EXPECT_EQ(size, 2);
    UInt8 got[8] = {};
    size = 8;
    EXPECT_EQ(GetFlavorData(d, 0, FourCC("KlDr"), got, &size, 0), noErr);
    EXPECT_EQ(std::memcmp(got, record, 8), 0);
    DragAttributes attributes = 0;
    EXPECT_EQ(GetDragAttributes(d, &attributes), noErr);
    // The drag starts in A and ends in B within the same program.
    EXPECT_EQ(attributes, DragAttributes(kDragInsideSenderApplication | kDragHasLeftSenderWindow));
    SInt16 now = 0, down = 0, up = 0;
    EXPECT_EQ(GetDragModifiers(d, &now, &down, &up), noErr);
    // Shift was held on the mouse-down that started the drag.
    EXPECT_TRUE(down & shiftKey);
    EXPECT_TRUE(up & optionKey);
    Point mouse{};
    EXPECT_EQ(GetDragMouse(d, &mouse, nullptr), noErr);
    EXPECT_EQ(mouse.h, over.h);
    return OSErr(noErr);
  };

  mHost->PostMouseDown(start.h, start.v, host::kModShift);
  EventRecord down{};
  // TrackDrag is given this mouse-down. The later moves stay queued for it; (160,120) is still
  // inside A, so A hears InWindow before it hears Leave.
  ASSERT_TRUE(GetNextEvent(mDownMask, &down));
  mHost->PostMouseMove(160, 120);
  mHost->PostMouseMove(over.h, over.v);
  // The outline matches the item bounds {100,60,140,100}, centred on start.
  RgnHandle outline = Outline(Rect{SInt16(start.v - 20), SInt16(start.h - 20), SInt16(start.v + 20), SInt16(start.h + 20)});
  EXPECT_EQ(TrackDrag(drag, &down, outline), noErr);
  DisposeRgn(outline);

  EXPECT_EQ(mReceivedIn, mB);
  EXPECT_EQ(MessagesFor(mA), (std::vector<DragTrackingMessage>{kDragTrackingEnterHandler, kDragTrackingEnterWindow,
                                                                kDragTrackingInWindow, kDragTrackingLeaveWindow,
                                                                kDragTrackingLeaveHandler}));
  EXPECT_EQ(MessagesFor(mB), (std::vector<DragTrackingMessage>{kDragTrackingEnterHandler, kDragTrackingEnterWindow,
                                                                kDragTrackingInWindow, kDragTrackingLeaveWindow,
                                                                kDragTrackingLeaveHandler}));
  // At least the ten resting calls counted by the hook.
  EXPECT_GE(CountIn(mB, kDragTrackingInWindow), 10);
  // The outline was inverted over the screen, the highlight shown over B.
  EXPECT_EQ(outlineDuring, outlineBefore ^ 0xFFFFFFu);
  EXPECT_EQ(hiliteScreen, Rgb(look::kHilite));
  // ... and nothing of either stays, on the screen or in the windows.
  desk::Present();
  const host::Image after = mHost->Snapshot();
  // Pixel equality shows that both the outline and the highlight were erased.
  EXPECT_EQ(after.pixels, before.pixels);
  DisposeDrag(drag);
}

TEST_F(DragTest, ADropInTheSenderWindowOrWhereNothingAcceptsIsRefused) {
  // A null window installs the handler for every window.
  ASSERT_EQ(InstallTrackingHandler(&Tracking, nullptr, nullptr), noErr);
  ASSERT_EQ(InstallReceiveHandler(&Receiving, mA, nullptr), noErr);
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  ASSERT_EQ(AddDragItemFlavor(drag, 7, FourCC("TEXT"), "x", 1, 0), noErr);
  DragAttributes seen = 0;
  mOnReceive = [&](DragRef d) {
    GetDragAttributes(d, &seen);
    return OSErr(dragNotAcceptedErr);
  };
  // Both the press at (100,100) and the release at (110,110) are inside A, the sender window.
  mHost->PostMouseDown(100, 100);
  EventRecord down{};
  ASSERT_TRUE(GetNextEvent(mDownMask, &down));
  mHost->PostMouseMove(110, 110);
  mHost->PostMouseUp(110, 110);
  // The receiver refuses, so TrackDrag reports userCanceledErr.
  EXPECT_EQ(TrackDrag(drag, &down, nullptr), userCanceledErr);
  EXPECT_EQ(mReceivedIn, mA);
  EXPECT_EQ(seen, DragAttributes(kDragInsideSenderApplication | kDragInsideSenderWindow));
  // Handlers installed for every window hear every window.
  EXPECT_GT(CountIn(mA, kDragTrackingInWindow), 0);
  RemoveTrackingHandler(&Tracking, nullptr);

  // A drop on the desktop reaches nobody.
  mReceivedIn = nullptr;
  mHost->PostMouseDown(100, 100);
  ASSERT_TRUE(GetNextEvent(mDownMask, &down));
  // (600,400) lies right of B, whose content ends at h=500, and below A.
  mHost->PostMouseMove(600, 400);
  mHost->PostMouseUp(600, 400);
  EXPECT_EQ(TrackDrag(drag, &down, nullptr), userCanceledErr);
  EXPECT_EQ(mReceivedIn, nullptr);

  EXPECT_EQ(DisposeDrag(drag), noErr);
  // The drag reference is stale after the first dispose, so later calls fail with badDragRefErr.
  EXPECT_EQ(DisposeDrag(drag), badDragRefErr);
  UInt16 count = 0;
  EXPECT_EQ(CountDragItems(drag, &count), badDragRefErr);
}

TEST_F(DragTest, FilesDroppedFromOutsideReachTheWindowOrOpenAsDocuments) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-drop-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place in the string's buffer.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string gif = pattern + "/dropped.gif", text = pattern + "/notes.txt";
  std::ofstream(gif, std::ios::binary) << "GIF89a" << std::string(20, '\0');
  std::ofstream(text) << "some words";

  ASSERT_EQ(InstallTrackingHandler(&Tracking, mB, nullptr), noErr);
  ASSERT_EQ(InstallReceiveHandler(&Receiving, mB, nullptr), noErr);
  std::vector<HFSFlavor> files;
  // 99 is a sentinel, so the later check of 0 proves the attributes were written.
  DragAttributes attributes = 99;
  mOnReceive = [&](DragRef d) {
    UInt16 count = 0;
    CountDragItems(d, &count);
    for (UInt16 i = 1; i <= count; ++i) {
      DragItemRef item = 0;
      GetDragItemReferenceNumber(d, i, &item);
      HFSFlavor flavor{};
      Size size = sizeof flavor;
      EXPECT_EQ(GetFlavorData(d, item, kDragFlavorTypeHFS, &flavor, &size, 0), noErr);
      // Each HFS flavour is expected to be 80 bytes.
      EXPECT_EQ(size, 80);
      files.push_back(flavor);
    }
    GetDragAttributes(d, &attributes);
    return OSErr(noErr);
  };
  host::Event drop;
  drop.kind = host::EventKind::FileDrop;
  // (400,150) is inside B.
  drop.x = 400;
  drop.y = 150;
  drop.paths = {gif, text};
  mHost->PostEvent(drop);
  Drain();
  Drain();
  ASSERT_EQ(files.size(), 2u);
  // fileSpec.name is a Pascal string: a length byte followed by the characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(files[0].fileSpec.name + 1), files[0].fileSpec.name[0]),
            "dropped.gif");
  EXPECT_EQ(files[0].fileType, FourCC("GIFf"));
  EXPECT_EQ(files[1].fileType, FourCC("????"));
  EXPECT_EQ(attributes, 0u);  // from another program
  EXPECT_EQ(MessagesFor(mB), (std::vector<DragTrackingMessage>{kDragTrackingEnterHandler, kDragTrackingEnterWindow,
                                                                kDragTrackingInWindow, kDragTrackingLeaveWindow,
                                                                kDragTrackingLeaveHandler}));

  // On the desktop, the files open as documents.
  const SInt32 pending = AEPendingEventCount();
  // (600,420) is on the desktop, away from both windows. A drop there queues one Apple event
  // instead of reaching a handler.
  drop.x = 600;
  drop.y = 420;
  mHost->PostEvent(drop);
  Drain();
  Drain();
  EXPECT_EQ(AEPendingEventCount(), pending + 1);
  EventRecord e{};
  while (GetNextEvent(highLevelEventMask, &e)) AEProcessAppleEvent(&e);
  // Removes the temporary folder and both files.
  std::filesystem::remove_all(pattern);
}
