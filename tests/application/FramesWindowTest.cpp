// The frames window, its frame list, rows and thumbnails, and the document window's frame slider,
// on the running application with its real windows.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "FramesWindowTestSupport.h"
#include "application/actions/CQvKLAction.h"
#include "application/app/KLMessages.h"
#include "application/controls/CFrameSlide.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvImageIcon.h"
#include "application/controls/CQvImageIconGenerator.h"
#include "application/controls/KLFrameDrawing.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LScroller.h"
#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacControls.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/QDOffscreen.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "support/PaneTestSupport.h"

using namespace actiontest;

namespace {

class FramesWindowTest : public FramesWindowShownTest {
 protected:
  // GetDescriptor fills a Pascal string whose byte 0 holds the length, so the text is copied from
  // byte 1 for that many bytes.
  static std::string Descriptor(LPane* pane) {
    Str255 text;
    pane->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  // Finds the window's count caption by its pane ID. Every expected caption below starts with a
  // space.
  static std::string CountCaption() { return Descriptor(Window()->FindPaneByID(CFramesWindow::kCountCaptionID)); }

  // A click in the middle of row i's text (port coordinates are the window's local ones).
  void ClickRow(u32 i, uint32_t modifiers = 0, SInt16 h = 120) {
    // The click lands 20 pixels below the row's top and h pixels right of its left edge. The
    // default of 120 falls on the row's text, and tests pass 12 to hit the row's radio button.
    // Settle lets the click be handled before the caller checks anything.
    Rect frame;
    List()->GetRow(i)->CalcPortFrameRect(frame);
    ClickInWindow(Window()->GetMacWindow(), Point{SInt16(frame.top + 20), SInt16(frame.left + h)}, modifiers);
    ASSERT_TRUE(Settle());
  }

  // Renders every waiting thumbnail, as idle time would, and answers how many calls it took.
  static int RenderThumbnails(int limit = 10000) {
    CQvImageIconGenerator* generator = List()->GetIconGenerator();
    EventRecord event{};
    int calls = 0;
    // Stops when no thumbnail is waiting or after limit calls. Tests compare the returned count
    // with the number of flagged thumbnails, which shows that each SpendTime call renders one
    // thumbnail.
    while (generator->FirstNeedRegen() != nullptr && calls < limit) {
      generator->SpendTime(event);
      ++calls;
    }
    return calls;
  }

  static CQvImageIcon* Icon(u32 row) {
    // Null when the row has no image icon pane under that ID.
    return dynamic_cast<CQvImageIcon*>(List()->GetRow(row)->FindPaneByID(CQvFrameList::GetImageIconID(row)));
  }

  static const u8* IconPixel(u32 row, int x, int y) {
    PixMapHandle map = GetGWorldPixMap(Icon(row)->GetOffscreen()->GetMacGWorld());
    // Returns the address of pixel (x, y) in the icon's offscreen, at 4 bytes per pixel with rows
    // rowBytes apart. Tests read bytes 1, 2 and 3 as red, green and blue. It is usable only once
    // the icon has an offscreen.
    return reinterpret_cast<const u8*>(GetPixBaseAddr(map)) + y * GetPixRowBytes(map) + x * 4;
  }

  // The thumbnail of `row` as the screen shows it, drawn now: its pixel (x, y) as 0xRRGGBB.
  UInt32 ShownIconPixel(u32 row, int x, int y) {
    // The icon is drawn and presented first so the snapshot shows it as it is now. The snapshot
    // covers the desktop, so the icon's port frame is offset by the window's content origin.
    Icon(row)->Draw(nullptr);
    desk::Present();
    Rect frame, content;
    Icon(row)->CalcPortFrameRect(frame);
    GetWindowBounds(Window()->GetMacWindow(), kWindowContentRgn, &content);
    const host::Image shot = Desktop().Snapshot();
    const u8* p = shot.Row(content.top + frame.top + y) + size_t(content.left + frame.left + x) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }
};

// With no document, the caption says so. Each case adds a document of 0, 1 or 10 frames and checks
// the caption and row count. It then deletes the document, after which the window falls back to no
// document and no rows; the 1-frame case uses the singular.
TEST_F(FramesWindowTest, TheCountCaptionNamesTheFramesOrSaysNoDocumentIsOpen) {
  EXPECT_EQ(CountCaption(), " No document is open.");
  const struct {
    u32 frames;
    const char* caption;
  } cases[] = {{0, " No Frames"}, {1, " 1 Frame"}, {10, " 10 Frames"}};
  for (const auto& c : cases) {
    CGIFDoc* doc = MakeDoc(c.frames);
    EXPECT_EQ(Window()->GetCurrentDocPtr(), doc);
    EXPECT_EQ(CountCaption(), c.caption);
    EXPECT_EQ(List()->CountSubPanes(), c.frames);
    delete doc;
    EXPECT_EQ(Window()->GetCurrentDocPtr(), nullptr) << "the last document going leaves none";
    EXPECT_EQ(CountCaption(), " No document is open.");
    EXPECT_EQ(List()->CountSubPanes(), 0u);
  }
}

TEST_F(FramesWindowTest, TheHeaderShowsTheLogicalSizeAndTheLooping) {
  EXPECT_EQ(CFramesWindow::LogSizeText(150, 150), " 150 W x 150 H");
  QvGIFGlobalInfo info;
  const struct {
    u8 flag;
    u16 count;
    const char* text;
  } cases[] = {{0, 0, " Don't Loop"}, {0, 3, " Don't Loop"}, {1, 0, " Forever"}, {1, 3, " 3 Times"}};
  for (const auto& c : cases) {
    info.mLoopingFlag = c.flag;
    info.mLoopCount = c.count;
    EXPECT_EQ(CFramesWindow::LoopingText(info), c.text);
  }
  // With no global record, DrawFormatInfo throws a QvErrorCode instead of drawing.
  EXPECT_THROW(Window()->DrawFormatInfo(nullptr), QvErrorCode);
  // Drawn without a fault with and without a document.
  MakeDoc(2);
  Window()->Draw(nullptr);
  Window()->InvalGlobalInfo();
}

TEST_F(FramesWindowTest, RowsCarryTheirFramesTextsButtonsAndThumbnailsAt39PixelSteps) {
  CGIFDoc* doc = MakeDoc(3);
  // Frame 1 becomes current. Frame 2 then gets interlacing, a local table, transparency, an
  // unknown disposal 7 and a delay of 250.
  SetCurrent(doc, 1);
  Show(doc);
  QvGIFFrameInfo& record = Record(doc, 2);
  record.mInterlaceFlag = 1;
  record.mLocalCTFlag = 1;
  record.mTransparencyFlag = 1;
  record.mDisposal = QvGIFDisposal(7);
  record.mDelay = 250;
  CQvFrameList* list = List();
  ASSERT_EQ(list->CountSubPanes(), 3u);
  SDimension32 image;
  list->GetImageSize(image);
  // Rows are 40 pixels high but placed 39 apart, so neighbours share one line and three rows make
  // an image 117 high.
  EXPECT_EQ(image.height, 3 * 39);
  for (u32 i = 0; i < 3; ++i) {
    CGIFFrameInfo* row = list->GetRow(i);
    ASSERT_NE(row, nullptr);
    // A row's pane ID equals its frame index, and only the current frame's radio button is on.
    EXPECT_EQ(row->GetPaneID(), PaneIDT(i));
    EXPECT_EQ(row->GetMyFrameIndex(), i);
    Rect frame, listFrame;
    row->CalcPortFrameRect(frame);
    list->CalcPortFrameRect(listFrame);
    EXPECT_EQ(frame.top - listFrame.top, SInt16(39 * i));
    EXPECT_EQ(frame.bottom - frame.top, 40);
    auto* button = dynamic_cast<CPicRadioButton*>(row->FindPaneByID(CQvFrameList::GetImageCurrentPicID(i)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetValue(), i == 1 ? 1 : 0) << i;
    EXPECT_NE(dynamic_cast<CQvImageIcon*>(row->FindPaneByID(CQvFrameList::GetImageIconID(i))), nullptr);
  }
  EXPECT_EQ(CGIFFrameInfo::TitleText(0), "Frame #1 ");
  Record(doc, 0).mLocalCTFlag = 0;
  EXPECT_EQ(CGIFFrameInfo::FlagsText(Record(doc, 0)), "(NI,G) Opaque");
  EXPECT_EQ(CGIFFrameInfo::FlagsText(record), "(I,L) Transparent");
  // TimingText gives the delay over 100 followed by the disposal's name. Disposals 1 to 3 have
  // names, and 7 has none.
  EXPECT_EQ(CGIFFrameInfo::TimingText(Record(doc, 1)), "11/100 - Unspecified");
  EXPECT_EQ(CGIFFrameInfo::TimingText(record), "250/100 - ") << "an unknown disposal has no name";
  record.mDisposal = kGIFDisposalNone;
  for (const auto& [disposal, name] : std::vector<std::pair<int, std::string>>{
           {1, "Don't dispose"}, {2, "Restore background"}, {3, "Restore previous"}}) {
    record.mDisposal = QvGIFDisposal(disposal);
    EXPECT_EQ(CGIFFrameInfo::TimingText(record), "250/100 - " + name);
  }
  EXPECT_EQ(CGIFFrameInfo::PlaceText(Record(doc, 1)), "4 x 3 (1,2)");
  Window()->Draw(nullptr);
  SaveScreen("frames_window_3_frames");
}

TEST_F(FramesWindowTest, TheWindowsOwnPanesAreFoundBeforeAnyRowOrItsParts) {
  // With 12 frames the rows have pane IDs 0 to 11, which overlap the window's own IDs. Even so,
  // FindPaneByID returns the window's direct subpanes for 1, 2 and 4 to 8, never a row.
  MakeDoc(12);
  for (PaneIDT id : {1, 2, 4, 5, 6, 7, 8}) {
    LPane* pane = Window()->FindPaneByID(id);
    ASSERT_NE(pane, nullptr) << id;
    EXPECT_EQ(dynamic_cast<CGIFFrameInfo*>(pane), nullptr) << id;
    EXPECT_EQ(pane->GetSuperView(), static_cast<LView*>(Window())) << id;
  }
  // Row 2 and row 0's button share id 2: rows are taken by position.
  EXPECT_EQ(List()->GetRow(2)->GetMyFrameIndex(), 2u);
  // Rows are found by position, so asking for row 12, past the last frame, gives null.
  EXPECT_EQ(List()->GetRow(12), nullptr);
}

TEST_F(FramesWindowTest, ClicksSelectWithShiftExtendingAndCtrlToggling) {
  CGIFDoc* doc = MakeDoc(8);
  // The shift cases fit this rule. A click at or above the lowest selected row selects from the
  // click to the highest; otherwise the selection runs from the lowest to the click. For example,
  // {2, 5} clicked at 2 gives 2 to 5, and {2, 3, 4, 5} clicked at 3 gives 2 and 3. With nothing
  // selected, only the clicked row is taken. Control toggles the clicked row.
  const struct {
    std::vector<u32> before;
    u32 row;
    uint32_t modifiers;
    const char* after;
  } cases[] = {
      {{2, 3}, 5, host::kModShift, "2 3 4 5"},
      {{2, 3, 4, 5}, 3, host::kModShift, "2 3"},
      {{2}, 0, host::kModShift, "0 1 2"},
      {{2, 5}, 2, host::kModShift, "2 3 4 5"},
      {{}, 4, host::kModShift, "4"},
      {{6}, 1, host::kModControl, "1 6"},
      {{1, 2}, 2, host::kModControl, "1"},
      {{2}, 2, host::kModControl, ""},  // the only selected row leaves nothing selected
      {{1, 4}, 4, 0, "4"},              // a plain click that does not drag leaves only its row
      {{0, 1, 2, 3, 4, 5, 6, 7}, 5, 0, "5"},
      {{1, 6}, 3, 0, "3"},
  };
  for (const auto& c : cases) {
    // Each case sets its own starting selection, so no case depends on the one before it.
    Select(doc, c.before);
    ClickRow(c.row, c.modifiers);
    EXPECT_EQ(Selected(doc), c.after) << "row " << c.row << " modifiers " << c.modifiers;
  }
}

TEST_F(FramesWindowTest, ARowsButtonMakesItsFrameCurrentAndTheOtherButtonsFollow) {
  CGIFDoc* doc = MakeDoc(4);
  // h 12 hits the row's radio button.
  ClickRow(2, 0, 12);
  for (u32 i = 0; i < 4; ++i) {
    auto* button = List()->GetRow(i)->FindPaneByID(CQvFrameList::GetImageCurrentPicID(i));
    EXPECT_EQ(button->GetValue(), i == 2 ? 1 : 0) << i;
  }
  EXPECT_EQ(Selected(doc), "") << "the button does not select";
  u32 index = 3;
  // A set-frame message sent to the window moves the current button to frame 3.
  KLSetFrameRecord record{FourCC("CFrS"), &index};
  Window()->ListenToMessage(msg_KLSetFrame, &record);
  EXPECT_EQ(List()->GetRow(3)->FindPaneByID(CQvFrameList::GetImageCurrentPicID(3))->GetValue(), 1);
  EXPECT_EQ(List()->GetRow(2)->FindPaneByID(CQvFrameList::GetImageCurrentPicID(2))->GetValue(), 0);
  // A row given this message with no record throws.
  EXPECT_THROW(List()->GetRow(0)->ListenToMessage(msg_KLSetFrame, nullptr), QvErrorCode);
}

TEST_F(FramesWindowTest, ButtonsWithoutADocumentOrSelectionSendNothingButArePassedOn) {
  // Records every message the window passes on to its listeners, in order.
  struct Probe : LListener {
    std::vector<MessageT> heard;
    void ListenToMessage(MessageT message, void*) override { heard.push_back(message); }
  } probe;
  Window()->AddListener(&probe);
  // With no document, each button message is only passed on.
  for (MessageT m : {msg_KLLogicalSizeButton, msg_KLLoopingButton, msg_KLDeleteFramesButton}) {
    Window()->ListenToMessage(m, nullptr);
  }
  // MakeDoc adds msg_KLSetDocument to what the probe hears. With nothing selected, the delete
  // button removes no frame but is still passed on.
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {});
  Window()->ListenToMessage(msg_KLDeleteFramesButton, nullptr);
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(probe.heard, (std::vector<MessageT>{msg_KLLogicalSizeButton, msg_KLLoopingButton, msg_KLDeleteFramesButton,
                                                msg_KLSetDocument, msg_KLDeleteFramesButton}));
  Window()->RemoveListener(&probe);
}

TEST_F(FramesWindowTest, TheCloseBoxHidesAndTheFirstDeactivationIsOnlyNoted) {
  MakeDoc(3);
  // The first Deactivate leaves the active state unchanged.
  const Boolean active = Window()->IsActive();
  Window()->Deactivate();
  EXPECT_EQ(Window()->IsActive(), active) << "the first deactivation is only noted";
  Window()->Hide();
  EXPECT_FALSE(Window()->IsVisible());
  // After Hide and Show, the list still holds one row per frame.
  Window()->Show();
  EXPECT_EQ(List()->CountSubPanes(), 3u) << "shown again with its rows";
}

TEST_F(FramesWindowTest, ThumbnailsFitTheLogicalScreen) {
  CGIFDoc* doc = MakeDoc(1);
  QvAnimation* animation = doc->GetAnimPtr();
  auto* icon = dynamic_cast<CQvImageIcon*>(List()->GetRow(0)->FindPaneByID(CQvFrameList::GetImageIconID(0)));
  ASSERT_NE(icon, nullptr);
  // A 150 x 150 screen fills the 32 x 32 icon, and the 50 x 50 frame scales to 50 * 32 / 150 =
  // 10.67, cut to 10. Its position is 100 * 32 / 150 = 21.33, cut to 21. A 300 x 100 screen keeps
  // its shape at 32 x 10, centred at v (32 - 10) / 2 = 11, and the frame's position includes that
  // offset. In a 4000 x 4000 screen a 1 x 1 frame would scale to 0, but it is kept at 1 x 1.
  const struct {
    u32 gw, gh, fw, fh;
    u16 left, top;
    SInt16 sw, sh, sh0, sv0, fw1, fh1, fh0, fv0;
  } cases[] = {
      {150, 150, 50, 50, 100, 100, 32, 32, 0, 0, 10, 10, 21, 21},
      {300, 100, 30, 30, 0, 0, 32, 10, 0, 11, 3, 3, 0, 11},
      {100, 300, 30, 30, 0, 0, 10, 32, 11, 0, 3, 3, 11, 0},
      {4000, 4000, 1, 1, 0, 0, 32, 32, 0, 0, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    animation->SetGlobalSize(c.gw, c.gh);
    // The frame is built outside the document for this case only and is deleted after it.
    QvGIFFrame* frame = MakeFrame(1, c.fw, c.fh, c.left, c.top);
    SDimension16 screen, size;
    Point screenPos, framePos;
    icon->CalcIconSizeAndPos(frame, screen, screenPos, size, framePos);
    EXPECT_EQ(screen.width, c.sw);
    EXPECT_EQ(screen.height, c.sh);
    EXPECT_EQ(screenPos.h, c.sh0);
    EXPECT_EQ(screenPos.v, c.sv0);
    EXPECT_EQ(size.width, c.fw1);
    EXPECT_EQ(size.height, c.fh1);
    EXPECT_EQ(framePos.h, c.fh0);
    EXPECT_EQ(framePos.v, c.fv0);
    delete frame;
  }
}

TEST_F(FramesWindowTest, ThumbnailsAreRenderedOnePerCallInFrameOrderAndAgainAfterAnEdit) {
  CGIFDoc* doc = MakeDoc(6);
  // A 300 x 100 screen and a known background colour give each thumbnail grey bands above and
  // below, and that colour inside.
  doc->GetAnimPtr()->SetGlobalSize(300, 100);
  doc->SetBackgroundColor(QvRGBColor{10, 200, 30});
  CQvImageIconGenerator* generator = List()->GetIconGenerator();
  for (u32 i = 0; i < 6; ++i) EXPECT_TRUE(generator->NeedsRegen(i));
  // Until the generator reaches it a thumbnail has no pixels of its own and shows white.
  EXPECT_EQ(Icon(0)->GetOffscreen(), nullptr);
  EXPECT_EQ(ShownIconPixel(0, 16, 16), 0xFFFFFFu) << "white before rendering";
  // Six thumbnails take six calls, one per call.
  EXPECT_EQ(RenderThumbnails(), 6);
  EventRecord event{};
  // One more call with nothing waiting stops the generator idling.
  generator->SpendTime(event);
  EXPECT_FALSE(generator->IsIdling()) << "with nothing left the generator rests";
  // A 300 x 100 screen is a 32 x 10 band at v 11; grey above and below.
  EXPECT_EQ(IconPixel(1, 16, 2)[1], 128);
  EXPECT_EQ(IconPixel(1, 16, 30)[3], 128);
  EXPECT_EQ(IconPixel(1, 30, 18)[2], 200) << "background colour inside the screen";
  // The background 10, 200, 30 packed as red, green and blue gives 0x0AC81E.
  EXPECT_EQ(ShownIconPixel(1, 30, 18), 0x0AC81Eu) << "and on the screen";

  // An edit to frames 2 and 5 renders only those.
  List()->RegenIcon(2);
  List()->RegenIcon(5);
  // RegenIcon flags nothing for indexes past the six frames.
  List()->RegenIcon(6);     // past the frames: ignored
  List()->RegenIcon(9999);  // likewise
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(generator->NeedsRegen(i), i == 2 || i == 5) << i;
  // FirstNeedRegen gives the lowest flagged thumbnail first: row 2's icon comes before row 5's.
  EXPECT_EQ(List()->GetIconGenerator()->FirstNeedRegen(),
            List()->GetRow(2)->FindPaneByID(CQvFrameList::GetImageIconID(2)));
  EXPECT_EQ(RenderThumbnails(), 2);

  // 1032 flags them all.
  Window()->ListenToMessage(msg_KLRegenThumbnails, doc->GetAnimPtr());
  for (u32 i = 0; i < 6; ++i) EXPECT_TRUE(generator->NeedsRegen(i));
  // One thumbnail per idle call: a few passes of the loop, never a call from here.
  for (int pass = 0; pass < 10 && generator->FirstNeedRegen() != nullptr; ++pass) ASSERT_TRUE(Settle());
  for (u32 i = 0; i < 6; ++i) EXPECT_FALSE(generator->NeedsRegen(i)) << "rendered in idle time";
}

TEST_F(FramesWindowTest, AThumbnailThatFailsHoldsUpNeitherTheOthersNorTheLoop) {
  CGIFDoc* doc = MakeDoc(4);
  // Thumbnail 1 points past the frames: it cannot be rendered.
  auto* icon = dynamic_cast<CQvImageIcon*>(List()->GetRow(1)->FindPaneByID(CQvFrameList::GetImageIconID(1)));
  // Index 99 lies past the four frames, so rendering this thumbnail fails.
  icon->SetFrameIndex(99);
  (void)doc;
  CQvImageIconGenerator* generator = List()->GetIconGenerator();
  // The loop ends after four calls, far under its limit, while thumbnail 1 still needs
  // regeneration. After its failed try, FirstNeedRegen no longer returns it, and the other three
  // render in order.
  EXPECT_EQ(RenderThumbnails(), 4) << "thumbnail 1 fails once and the rest follow";
  EXPECT_TRUE(generator->NeedsRegen(1));
  for (u32 i : {0u, 2u, 3u}) EXPECT_FALSE(generator->NeedsRegen(i));
  EventRecord event{};
  generator->SpendTime(event);
  // With only the failed thumbnail left, the generator neither idles nor repeats, and Settle shows
  // the event loop still runs.
  EXPECT_FALSE(generator->IsIdling()) << "nothing left but the failed one: the generator rests";
  EXPECT_FALSE(generator->IsRepeating());
  ASSERT_TRUE(Settle());
  // Flagged again (the frame changed), it is tried again.
  icon->SetFrameIndex(1);
  // Pointed back at a real frame and flagged again, the thumbnail renders in one call.
  List()->RegenIcon(1);
  EXPECT_EQ(RenderThumbnails(), 1);
  EXPECT_FALSE(generator->NeedsRegen(1));
}

TEST_F(FramesWindowTest, TwoThousandRowsStayRightScrolledToTheEnd) {
  // 2000 rows at 39-pixel steps make an image 78000 high, beyond 16-bit coordinates.
  CGIFDoc* doc = MakeDoc(2000);
  CQvFrameList* list = List();
  ASSERT_EQ(list->CountSubPanes(), 2000u);
  SDimension32 image;
  list->GetImageSize(image);
  EXPECT_EQ(image.height, 2000 * 39);
  // Scrolling by the whole height stops at the end, where the scroll position is the image height
  // less the list's height.
  ASSERT_TRUE(list->ScrollPinnedImageBy(0, image.height, false));
  Window()->Draw(nullptr);
  SPoint32 scroll;
  list->GetScrollPosition(scroll);
  Rect listFrame, last;
  list->CalcPortFrameRect(listFrame);
  EXPECT_EQ(scroll.v, image.height - (listFrame.bottom - listFrame.top));
  // The last row starts at 1999 * 39 = 77961 and is 40 high, so it ends at 78001, one past the
  // image. Scrolled to the end, that line is one pixel below the list.
  ASSERT_TRUE(list->GetRow(1999)->CalcPortFrameRect(last));
  EXPECT_EQ(last.bottom, listFrame.bottom + 1) << "the last row's shared line lies just below the list";
  // Rows beyond 818 lie past 16-bit local coordinates: clicks and lookups still reach them.
  ClickRow(1999);
  EXPECT_EQ(Selected(doc), "1999");
  ClickRow(1995, host::kModShift);
  EXPECT_EQ(Selected(doc), "1995 1996 1997 1998 1999");
  ClickRow(1996, 0, 12);
  EXPECT_EQ(List()->GetRow(1996)->FindPaneByID(CQvFrameList::GetImageCurrentPicID(1996))->GetValue(), 1);
  // DropIndexAt turns an image v into an insertion index. In row 1000 (39000 to 39038), v up to
  // 39019 drops before the row and v from 39020 drops after it. Below the last row it gives 2000,
  // and above the top it is held at 0.
  EXPECT_EQ(list->DropIndexAt(image.height - 5), 2000u);
  EXPECT_EQ(list->DropIndexAt(39 * 1000 + 19), 1000u);
  EXPECT_EQ(list->DropIndexAt(39 * 1000 + 20), 1001u);
  EXPECT_EQ(list->DropIndexAt(-40), 0u);
  SaveScreen("frames_window_2000_frames_end");
}

TEST_F(FramesWindowTest, FortyFramesShowTheirCountTheSelectionAndEveryThumbnail) {
  CGIFDoc* doc = MakeDoc(40);
  // Two of 40 rows are selected and every thumbnail is rendered before the window is drawn and
  // saved.
  Select(doc, {1, 2});
  RenderThumbnails();
  Window()->Draw(nullptr);
  SaveScreen("frames_window_40_frames");

  EXPECT_EQ(CountCaption(), " 40 Frames");
  SDimension32 image;
  List()->GetImageSize(image);
  EXPECT_EQ(image.height, 40 * 39) << "the list scrolls over every row";
  // The first RenderThumbnails already drew all 40 thumbnails, so none are left.
  EXPECT_EQ(RenderThumbnails(), 0) << "no thumbnail is left to draw";
  // On the screen, the rows of the selected frames lie on the highlight colour, the others on grey.
  RGBColor hilite;
  QvGetMacHiliteColor(hilite);
  const host::Image screen = Desktop().Snapshot();
  Rect content{};
  GetWindowBounds(Window()->GetMacWindow(), kWindowContentRgn, &content);
  for (u32 row = 0; row < 4; ++row) {
    Rect frame;
    List()->GetRow(row)->CalcPortFrameRect(frame);
    // The sample is 20 pixels below a row's top and 10 left of its right edge. The 16-bit colour
    // components are compared by their high byte.
    const u8* pixel = screen.Row(content.top + frame.top + 20) + (content.left + frame.right - 10) * 4;
    const RGBColor& face = row == 1 || row == 2 ? hilite : kKLLightGrey;
    EXPECT_EQ(pixel[1], face.red >> 8) << "row " << row;
    EXPECT_EQ(pixel[2], face.green >> 8) << "row " << row;
    EXPECT_EQ(pixel[3], face.blue >> 8) << "row " << row;
  }
}

TEST_F(FramesWindowTest, TheSliderMapsValuesAndPlacesWithoutDividingByZero) {
  SPaneInfo info;
  info.width = 166;
  info.height = 16;
  info.superView = dynamic_cast<LView*>(Window());
  struct Case {
    SInt16 width;
    SInt32 maximum;
    SInt32 value;
    SInt16 thumb;
  };
  // Width 166 gives a track from 5 to 161 (width less 5), which is 156 pixels for 9 steps, so
  // value 3 sits at 5 + 3 * 156 / 9 = 57. A maximum of 0 keeps the thumb at 5 without dividing.
  // Widths of 10 or less also keep it at 5 and map every position back to 0.
  const Case cases[] = {
      {166, 9, 0, 5}, {166, 9, 9, 161}, {166, 9, 3, 5 + 3 * 156 / 9},
      {166, 0, 0, 5},  // one frame
      {10, 9, 5, 5},  {4, 9, 5, 5},     {0, 9, 9, 5},
  };
  for (const Case& c : cases) {
    info.width = c.width;
    CFrameSlide slide(info, msg_KLFrameSliderMoved, 0, 0, c.maximum);
    slide.SetValue(c.value);
    EXPECT_EQ(slide.GetThumbPos(), c.thumb) << c.width << " " << c.maximum << " " << c.value;
    EXPECT_EQ(slide.ValueFromThumbPos(c.thumb), c.width > 10 ? c.value : 0);
    if (c.width > 10 && c.maximum > 0) {
      // One pixel past the thumb's position still maps back to the same value.
      EXPECT_EQ(slide.ValueFromThumbPos(c.thumb + 1), c.value);
    }
    if (c.maximum == 0) {
      // With a single frame, a press on the thumb's position does not find the thumb.
      EXPECT_NE(slide.FindHotSpot(Point{8, c.thumb}), CFrameSlide::kThumbSpot);
    }
  }
}

TEST_F(FramesWindowTest, TheDocumentSliderStepsBesideTheThumbAndBroadcastsEachStep) {
  CGIFDoc* doc = MakeDoc(10);
  // FrameCountChanged sets the maximum to the last index, which is 9 for ten frames.
  CDocWindow::Of(*doc).FrameCountChanged(*doc);
  auto* slide = dynamic_cast<CFrameSlide*>(dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider());
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->GetMaxValue(), 9);
  struct Probe : LListener {
    std::vector<SInt32> values;
    void ListenToMessage(MessageT message, void* ioParam) override {
      if (message == msg_KLFrameSliderMoved) values.push_back(*static_cast<SInt32*>(ioParam));
    }
  } probe;
  slide->AddListener(&probe);
  // A left step at 0 and the three right steps past 9 change nothing and are not broadcast, so
  // only nine of the thirteen steps are heard.
  slide->HotSpotAction(CFrameSlide::kLeftSpot, true, false);
  EXPECT_EQ(slide->GetValue(), 0) << "no step below the minimum";
  for (int i = 0; i < 12; ++i) slide->HotSpotAction(CFrameSlide::kRightSpot, true, false);
  EXPECT_EQ(slide->GetValue(), 9) << "no step past the maximum";
  EXPECT_EQ(probe.values.size(), 9u);
  const SInt16 thumb = slide->GetThumbPos();
  EXPECT_EQ(thumb, slide->ThumbPosFromValue(9));
  Rect frame;
  slide->CalcLocalFrameRect(frame);
  const SInt16 v = SInt16(frame.top + 8);
  // v is 8 below the slider's top. Ten pixels left of the thumb is the left hot spot, and below
  // the slider there is no spot (0).
  EXPECT_EQ(slide->FindHotSpot(Point{v, thumb}), CFrameSlide::kThumbSpot);
  EXPECT_EQ(slide->FindHotSpot(Point{v, SInt16(thumb - 10)}), CFrameSlide::kLeftSpot);
  EXPECT_EQ(slide->FindHotSpot(Point{SInt16(frame.bottom + 5), thumb}), 0) << "below the slider";
  u32 index = 4;
  KLSetFrameRecord record{FourCC("CGfD"), &index};
  // A set-frame message moves the value to 4.
  slide->ListenToMessage(msg_KLSetFrame, &record);
  EXPECT_EQ(slide->GetValue(), 4);
  EXPECT_EQ(probe.values.size(), 9u) << "a set frame is not broadcast again";
  slide->Draw(nullptr);
  slide->RemoveListener(&probe);
}

// The document window's slider under the real mouse: the thumb follows a drag to any place and the
// canvas shows the frame it stands on.
TEST_F(FramesWindowTest, DraggingTheSliderThumbMovesTheCanvasThroughTheFrames) {
  CGIFDoc* doc = MakeDoc(10);
  // Ten frames give a maximum of 9, as the previous test checks.
  CDocWindow::Of(*doc).FrameCountChanged(*doc);
  auto* slide = dynamic_cast<CFrameSlide*>(dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider());
  ASSERT_NE(slide, nullptr);
  ASSERT_TRUE(Settle());
  // The slider's places are in its window's coordinates, which nothing scrolls.
  Rect frame;
  slide->CalcPortFrameRect(frame);
  Rect content{};
  GetWindowBounds(doc->GetWindowPtr()->GetMacWindow(), kWindowContentRgn, &content);
  // Desktop mouse events take global points. v is the slider's middle line, and globalH shifts a
  // thumb position by the content's left edge.
  const SInt16 v = SInt16(content.top + (frame.top + frame.bottom) / 2);
  const auto globalH = [&](SInt16 thumb) { return SInt16(content.left + thumb); };
  // While the drag goes on, the thumb is drawn where it has been dragged to.
  struct Probe : LListener {
    CFrameSlide* slide = nullptr;
    int sent = 0, misplaced = 0;
    // Counts broadcasts, and separately those where the thumb is not drawn at the position of the
    // value being sent.
    void ListenToMessage(MessageT message, void* ioParam) override {
      if (message != msg_KLFrameSliderMoved) return;
      ++sent;
      if (slide->GetThumbPos() != slide->ThumbPosFromValue(*static_cast<SInt32*>(ioParam))) ++misplaced;
    }
  } probe;
  probe.slide = slide;
  slide->AddListener(&probe);
  struct Step {
    SInt32 value;
  } steps[] = {{9}, {4}, {0}, {6}};
  SInt16 from = globalH(slide->GetThumbPos());
  for (const Step& step : steps) {
    const SInt16 to = globalH(slide->ThumbPosFromValue(step.value));
    Desktop().PostMouseDown(from, v);
    Desktop().PostMouseMove(SInt16((from + to) / 2), v);
    Desktop().PostMouseMove(to, v);
    Desktop().PostMouseUp(to, v);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(slide->GetValue(), step.value);
    EXPECT_EQ(slide->GetThumbPos(), slide->ThumbPosFromValue(step.value)) << "the thumb shows the value";
    // The document's frame view follows the slider's value.
    EXPECT_EQ(doc->GetFrameViewPtr()->GetCurrentFrame(), u32(step.value));
    from = to;
  }
  // Dragged past the end, the thumb stops at the last frame.
  Desktop().PostMouseDown(from, v);
  Desktop().PostMouseMove(SInt16(content.left + frame.right + 200), v);
  Desktop().PostMouseUp(SInt16(content.left + frame.right + 200), v);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(slide->GetValue(), 9);
  // Each drag produced at least one broadcast, and none had the thumb out of place.
  EXPECT_GT(probe.sent, 4);
  EXPECT_EQ(probe.misplaced, 0);
  slide->RemoveListener(&probe);
}

// Rows are 40 pixels high at 39-pixel steps, so the row just above the list's top always shows
// its last line; scrolled by the wheel, it must draw within the list and leave the header band alone.
TEST_F(FramesWindowTest, ScrolledRowsDrawOnlyInsideTheList) {
  MakeDoc(40);
  ASSERT_TRUE(Settle());
  Rect content{}, listFrame{};
  GetWindowBounds(Window()->GetMacWindow(), kWindowContentRgn, &content);
  List()->CalcPortFrameRect(listFrame);
  // The window's content above the list, as the desktop shows it.
  auto header = [&] {
    desk::Present();
    const host::Image screen = Desktop().Snapshot();
    std::vector<u8> rows;
    for (SInt16 v = 0; v < listFrame.top; ++v) {
      const u8* row = screen.Row(content.top + v) + content.left * 4;
      rows.insert(rows.end(), row, row + (content.right - content.left) * 4);
    }
    return rows;
  };
  const std::vector<u8> before = header();
  const Point middle = PaneGlobalPoint(List());
  const struct {
    int notches;
    const char* name;
  } cases[] = {{1, "one notch down"}, {3, "three more"}, {100, "to the end"}, {-2, "back up"}};
  for (const auto& c : cases) {
    // Wheel notches go at the list's middle. Every case must leave the list scrolled (v > 0) and
    // the header unchanged, including two notches back up from the end.
    Desktop().PostWheel(middle.h, middle.v, 0, c.notches);
    ASSERT_TRUE(Settle());
    SPoint32 scroll;
    List()->GetScrollPosition(scroll);
    ASSERT_GT(scroll.v, 0) << c.name;
    EXPECT_TRUE(header() == before) << c.name << ": a row was drawn over the header";
  }
  // The scroll bar's up arrow, clicked twice.
  auto* scroller = dynamic_cast<LScroller*>(List()->GetSuperView());
  ASSERT_NE(scroller, nullptr);
  Rect bar{};
  GetControlBounds(scroller->GetVerticalBar(), &bar);
  SPoint32 wheeled;
  List()->GetScrollPosition(wheeled);
  for (int i = 0; i < 2; ++i) {
    // Bar bounds are in window-local coordinates, which is what ClickInWindow takes. The click
    // lands 6 pixels below the bar's top.
    ClickInWindow(Window()->GetMacWindow(), Point{SInt16(bar.top + 6), SInt16((bar.left + bar.right) / 2)});
    ASSERT_TRUE(Settle());
  }
  SPoint32 after;
  List()->GetScrollPosition(after);
  EXPECT_LT(after.v, wheeled.v) << "the arrow scrolled the list";
  EXPECT_TRUE(header() == before) << "the arrow: a row was drawn over the header";
  SaveScreen("frames_window_40_frames_scrolled");
}

// Frames removed, however the user removes them, leave the list below its last row as a fresh
// draw of the whole window shows it: no line of a removed row stays at either side.
TEST_F(FramesWindowTest, RowsThatGoLeaveTheListAsAFreshDrawShowsIt) {
  // The list below its last row, as the desktop shows it.
  const auto listPixels = [&] {
    // Covers the list from just past the last row's end down to the list's bottom. The start is
    // count * kRowStep + 1 from the top, because each row is one pixel taller than its step.
    Rect content{}, listFrame{};
    GetWindowBounds(Window()->GetMacWindow(), kWindowContentRgn, &content);
    List()->CalcPortFrameRect(listFrame);
    desk::Present();
    const host::Image screen = Desktop().Snapshot();
    std::vector<u8> pixels;
    const SInt16 below = SInt16(listFrame.top + CQvFrameList::kRowStep * SInt32(List()->CountSubPanes()) + 1);
    for (SInt16 v = below; v < listFrame.bottom; ++v) {
      const u8* row = screen.Row(content.top + v) + (content.left + listFrame.left) * 4;
      pixels.insert(pixels.end(), row, row + (listFrame.right - listFrame.left) * 4);
    }
    return pixels;
  };
  const auto clickTrash = [&] {
    Rect trash;
    // Clicks the middle of the delete button.
    Window()->FindPaneByID(CFramesWindow::kDeleteButtonID)->CalcPortFrameRect(trash);
    ClickInWindow(Window()->GetMacWindow(),
                  Point{SInt16((trash.top + trash.bottom) / 2), SInt16((trash.left + trash.right) / 2)});
  };
  // Each case removes frames from a five-frame document in its own way and gives the number of
  // rows expected afterwards. Rows 3 to 4 removed by the trash button leave 3, rows 2 to 4 cut
  // leave 2, and row 4 removed by backspace leaves 4. An undone paste leaves 5, and closing the
  // front document brings a 2-frame one forward.
  struct Case {
    const char* what;
    std::function<void(CGIFDoc*)> remove;
    u32 left;
  } const cases[] = {
      {"the trash button", [&](CGIFDoc*) { ClickRow(3), ClickRow(4, host::kModShift), clickTrash(); }, 3},
      {"Cut", [&](CGIFDoc*) { ClickRow(2), ClickRow(4, host::kModShift), Shortcut('x'); }, 2},
      {"Backspace", [&](CGIFDoc*) { ClickRow(4), Desktop().PostSpecialKey(host::kCharBackspace); }, 4},
      {"undoing a paste", [&](CGIFDoc*) { ClickRow(0), Shortcut('c'), Shortcut('v'), Shortcut('z'); }, 5},
      {"closed, a document of fewer frames behind it comes in front",
       [&](CGIFDoc* doc) {
         // Opens a second document of two frames, then brings the five-frame one back in front
         // before closing it.
         MakeDoc(2);
         ASSERT_TRUE(Settle());
         doc->GetWindowPtr()->Select();
         ASSERT_TRUE(Settle());
         ASSERT_EQ(List()->CountSubPanes(), 5u);
         Shortcut('w');
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGIFDoc* doc = MakeDoc(5);
    ASSERT_TRUE(Settle());
    doc->GetWindowPtr()->Select();
    ASSERT_TRUE(Settle());
    c.remove(doc);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(List()->CountSubPanes(), c.left);
    const std::vector<u8> after = listPixels();
    // The last case's screen is also saved.
    if (&c == &cases[std::size(cases) - 1]) SaveScreen("frames_window_fewer_frames_in_front");
    // A full refresh gives the picture to compare against.
    Window()->Refresh();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(after == listPixels()) << "below the rows the list differs from a fresh draw of it";
    // Every open document is deleted before the next case. The list is copied first because
    // deleting a document changes it.
    for (LDocument* open : std::vector<LDocument*>(LDocument::GetDocumentList())) delete open;
    ASSERT_TRUE(Settle());
  }
}

// Deleting frames lowers the slider's maximum below its value: the value follows, and the thumb
// is drawn at the track's end, not past it.
TEST_F(FramesWindowTest, TheSliderValueFollowsAMaximumLoweredBelowIt) {
  // Floating windows are hidden before the slider is captured from the desktop.
  HideFloatingWindows();
  CGIFDoc* doc = MakeDoc(5);
  CDocWindow::Of(*doc).FrameCountChanged(*doc);
  auto* slide = dynamic_cast<CFrameSlide*>(dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider());
  ASSERT_NE(slide, nullptr);
  u32 last = 4;
  KLSetFrameRecord record{FourCC("CFrS"), &last};
  // The document is set to its last frame, 4.
  doc->ListenToMessage(msg_KLSetFrame, &record);
  ASSERT_EQ(slide->GetValue(), 4);
  Select(doc, {3, 4});
  // Clearing frames 3 and 4 leaves three, so the maximum becomes 2 and the value of 4, now above
  // it, is lowered to 2.
  doc->ObeyCommand(cmd_Clear, nullptr);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(slide->GetMaxValue(), 2);
  EXPECT_EQ(slide->GetValue(), 2);
  EXPECT_EQ(slide->GetThumbPos(), slide->ThumbPosFromValue(2));

  ASSERT_TRUE(Settle());
  desk::Present();
  const host::Image image = PaneImageIn(Desktop().Snapshot(), slide);
  // On the track's middle line: the thumb's face covers the line at the track's end.
  Rect frame;
  slide->CalcLocalFrameRect(frame);
  // end is the width less 5, the thumb position for the maximum (161 in a 166-wide slider, as the
  // table above shows). middle is the track's centre line.
  const SInt16 end = SInt16(frame.right - frame.left - 5), middle = SInt16((frame.bottom - frame.top) / 2 - 1);
  const u8* pixel = image.Row(middle) + end * 4;
  EXPECT_EQ((u32(pixel[1]) << 16) | (u32(pixel[2]) << 8) | pixel[3], 0xCECECEu) << "no thumb at the track's end";
  SaveScreen("frame_slider_after_clear");
  delete doc;
}

// The frames window's zoom box, clicked: the window grows to show the header and every row, and a
// second click puts it back.
TEST_F(FramesWindowTest, TheZoomBoxFitsTheWindowToItsRowsAndBack) {
  MakeDoc(3);
  ASSERT_TRUE(Settle());
  WindowPtr mac = Window()->GetMacWindow();
  Rect before{}, structure{};
  GetWindowBounds(mac, kWindowContentRgn, &before);
  GetWindowBounds(mac, kWindowStructureRgn, &structure);
  Point zoom{0, 0};
  // Scans the title bar's middle line from the right edge leftward until FindWindow reports a zoom
  // part of this window.
  for (SInt16 h = structure.right; h > structure.left && zoom.h == 0; --h) {
    WindowPtr hit = nullptr;
    const Point p{SInt16(structure.top + (before.top - structure.top) / 2), h};
    const WindowPartCode part = FindWindow(p, &hit);
    if (hit == mac && (part == inZoomOut || part == inZoomIn)) zoom = p;
  }
  ASSERT_NE(zoom.h, 0) << "no zoom box on the title bar";
  Click(zoom);
  ASSERT_TRUE(Settle());
  Rect zoomed{};
  GetWindowBounds(mac, kWindowContentRgn, &zoomed);
  Rect button;
  Window()->FindPaneByID(CFramesWindow::kSizeButtonID)->CalcPortFrameRect(button);
  // Zooming keeps the top and sets the height from the size button's position and the three rows.
  EXPECT_EQ(zoomed.bottom - zoomed.top, button.top + 3 * 40 + 56);
  EXPECT_EQ(zoomed.top, before.top);
  Click(zoom);
  ASSERT_TRUE(Settle());
  Rect back{};
  GetWindowBounds(mac, kWindowContentRgn, &back);
  // A second click restores the exact content rectangle.
  EXPECT_TRUE(EqualRect(&back, &before));
}

}  // namespace
