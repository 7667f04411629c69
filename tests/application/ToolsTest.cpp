// The editing tools with the real mouse on a document's canvas: what each tool's click sends to the
// document, the cursors, the hand's scrolling, the move tool's drag, the crop marquee, and the tools
// window that chooses the tool.

#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CKLCanvasInput.h"
#include "application/actions/CQvArrowAction.h"
#include "application/actions/CQvDropperAction.h"
#include "application/app/KLCommands.h"
#include "application/controls/CAlphaAttachment.h"
#include "application/controls/CCommandAttach.h"
#include "application/controls/CCropAttachment.h"
#include "application/controls/CDefuzzAttachment.h"
#include "application/controls/CDropperAttachment.h"
#include "application/controls/CGIFDisposalAttachment.h"
#include "application/controls/CHandAttachment.h"
#include "application/controls/CKLFrameCursor.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/KLCanvasTools.h"
#include "application/controls/CZoomAttachment.h"
#include "application/windows/CToolWindow.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LScroller.h"
#include "platform/toolbox/Quickdraw.h"

using namespace actiontest;

namespace {

// Text is in the order left, top, bottom, right, the order every expected rectangle in these
// checks uses; a 40 x 30 frame at (20, 10) reads "{20,10,40,60}".
std::string RectText(i64 left, i64 top, i64 bottom, i64 right) {
  return "{" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(bottom) + "," +
         std::to_string(right) + "}";
}

// A document that notes the tool commands it receives and runs them as the document will: zoom
// about the point, the dropper and the move tool's actions, the crop action; the brushes are only
// noted.
class ToolDoc : public CGIFDoc {
 public:
  using CGIFDoc::CGIFDoc;

  // Zoom, dropper, move and crop are noted and then carried out, so the canvas changes as a real
  // document's would. The two brushes are only noted. Any other command goes to CGIFDoc.
  Boolean ObeyCommand(CommandT command, void* ioParam) override {
    switch (command) {
      case cmd_KLZoomIn:
      case cmd_KLZoomOut: {
        // For the zoom commands ioParam is a QvIntPoint32. The expected text adds the desktop
        // point of the click, so the tool passes global coordinates.
        auto* point = static_cast<QvIntPoint32*>(ioParam);
        Note(command, "(" + std::to_string(point->h) + "," + std::to_string(point->v) + ")");
        if (command == cmd_KLZoomIn) {
          GetFrameViewPtr()->ZoomIn(true, point);
        } else {
          GetFrameViewPtr()->ZoomOut(true, point);
        }
        return true;
      }
      case cmd_KLDropper:
        Note(command, "");
        // The dropper and the move tool hand over the mouse-down event itself, so the real actions
        // can go on tracking the mouse.
        CQvDropperAction::Click(this, *static_cast<SMouseDownEvent*>(ioParam));
        return true;
      case cmd_KLMove:
        Note(command, "");
        CQvArrowAction::TrackMove(this, *static_cast<SMouseDownEvent*>(ioParam));
        return true;
      case cmd_KLCropToRect: {
        // The rectangle is copied before the action is built, so the action does not read through
        // ioParam after ObeyCommand returns.
        const QvUnsRect32 rect = *static_cast<QvUnsRect32*>(ioParam);
        Note(command, RectText(rect.left, rect.top, rect.bottom, rect.right));
        PostAction(new CCropAction(false, this, rect));
        return true;
      }
      case cmd_KLAlphaBrush:
      case cmd_KLDefuzzBrush: {
        // The brushes pass the frame's rectangle on the logical screen; the note records it as the
        // crop note does.
        const auto* frame = static_cast<QvIntRect32*>(ioParam);
        Note(command, RectText(frame->left, frame->top, frame->bottom, frame->right));
        return true;
      }
      default: return CGIFDoc::ObeyCommand(command, ioParam);
    }
  }

  // Notes are joined by single spaces, and the result is empty when nothing was sent; the notes
  // "move" and "zoomIn" read "move zoomIn".
  std::string Sent() const {
    std::string out;
    for (const std::string& s : mSent) out += (out.empty() ? "" : " ") + s;
    return out;
  }
  // Called before each click so that Sent() holds only what that click produced.
  void Forget() { mSent.clear(); }

 private:
  // Each command the tools send, by a word of its own.
  static std::string Word(CommandT command) {
    switch (command) {
      case cmd_KLZoomIn: return "zoomIn";
      case cmd_KLZoomOut: return "zoomOut";
      case cmd_KLDropper: return "dropper";
      case cmd_KLMove: return "move";
      case cmd_KLCropToRect: return "crop";
      case cmd_KLAlphaBrush: return "alpha";
      case cmd_KLDefuzzBrush: return "defuzz";
      // A command with no word of its own shows as its number, so an unexpected command still
      // shows up in a mismatch.
      default: return std::to_string(command);
    }
  }
  // The word is followed directly by the detail, as in "zoomIn(312,140)" or "crop{12,10,20,30}".
  void Note(CommandT command, const std::string& detail) { mSent.push_back(Word(command) + detail); }
  std::vector<std::string> mSent;
};

// The mouse of a drag after its button went down: a move (then the release) is queued on the desktop
// only when nothing else waits and the tool polls the button. Reads go to the toolbox as they would
// without it.
class DripFeed : public CKLCanvasInput {
 public:
  // Installing routes the tools' button polls through StillDown below. The destructor installs
  // nullptr again, which is why copying is deleted: a copy's destructor would remove the
  // installation while the original still relied on it.
  DripFeed(host::HeadlessHost& desktop, std::vector<Point> points, uint32_t modifiers)
      : mDesktop(desktop), mPoints(std::move(points)), mModifiers(modifiers) {
    CKLCanvasInput::Install(this);
  }
  ~DripFeed() override { CKLCanvasInput::Install(nullptr); }
  DripFeed(const DripFeed&) = delete;
  DripFeed& operator=(const DripFeed&) = delete;

  // A point is posted only when the desktop queue is empty, so each poll by the tool delivers at
  // most one step of the drag. The button state itself still comes from the base class.
  bool StillDown() override {
    if (mDesktop.PendingEvents() == 0) PostNext();
    return CKLCanvasInput::StillDown();
  }
  // Posts every remaining move and then the release, for tools that never polled. When it returns
  // mNext is one past the last point, so a second call posts nothing.
  void PostRest() {
    while (mNext <= mPoints.size()) PostNext();
  }

 private:
  // For three points, index 1 posts a move to point 1, index 2 a move to point 2, and index 3 (the
  // size) the release at point 2. After that the index stops advancing.
  void PostNext() {
    if (mNext < mPoints.size()) {
      mDesktop.PostMouseMove(mPoints[mNext].h, mPoints[mNext].v, mModifiers);
    } else if (mNext == mPoints.size()) {
      mDesktop.PostMouseUp(mPoints.back().h, mPoints.back().v, mModifiers);
    } else {
      return;
    }
    ++mNext;
  }

  host::HeadlessHost& mDesktop;
  std::vector<Point> mPoints;
  uint32_t mModifiers;
  // Starts at 1 because point 0 is the mouse-down, which DragThrough posts itself.
  size_t mNext = 1;
};

class ToolsTest : public ActionTest {
 protected:
  // The tools window is hidden as well, so that clicks land on the document canvas and not on a
  // floating window.
  void SetUp() override {
    ActionTest::SetUp();
    // The floating windows stand over part of the document window's place.
    CKinoloopApp::GetFramesWindow()->Hide();
    CKinoloopApp::GetPaletteWindow()->Hide();
    CKinoloopApp::GetBackgndWindow()->Hide();
    ToolWindow()->Hide();
    // With nothing else shown, settling may open an untitled document; the tests make their own.
    ASSERT_TRUE(Settle());
    // The list is copied before deleting, so the loop does not walk a list that the deletions may
    // change.
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
  }
  void TearDown() override {
    // The tool is shared by every canvas and outlives one check, so each check starts from the
    // arrow.
    KLCanvasTools::SetTool(kKLToolArrow);
    ActionTest::TearDown();
  }

  // Walks the window list and returns the first window that is a CToolWindow, or nullptr if there
  // is none.
  static CToolWindow* ToolWindow() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
      if (auto* t = dynamic_cast<CToolWindow*>(LWindow::FetchWindowObject(w))) return t;
    }
    return nullptr;
  }

  // A one-frame document: the frame is w x h at (left, top) on a `screen` square logical screen,
  // shown at the magnification step, its window in front and current.
  ToolDoc* MakeToolDoc(u32 w = 40, u32 h = 30, u16 left = 20, u16 top = 10, u16 screen = 100,
                       u8 mag = CQvFrameView::kNormalMag) {
    // The frames window listens to the document as the app's documents do. The frame is appended
    // at index 0, and the canvas then gets the animation and the magnification.
    auto* doc = new ToolDoc(mApp.get(), nullptr);
    doc->AddListener(CKinoloopApp::GetFramesWindow());
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(screen, screen);
    animation->Append(MakeFrame(7, w, h, left, top), 0);
    CQvFrameView* canvas = doc->GetFrameViewPtr();
    canvas->SetAnimation(animation);
    canvas->SetMagnification(mag, true);
    Show(doc);
    doc->GetWindowPtr()->Select();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(Settle());
    return doc;
  }

  // Where logical point (x, y) of the canvas shows on the desktop.
  static Point GlobalFor(CQvFrameView& canvas, long x, long y) {
    short h = 0, v = 0;
    canvas.LogScrToLocal(x, y, h, v);
    // A QuickDraw Point holds v before h, so the local coordinates are swapped into it; every
    // Point built below follows the same {v, h} order.
    Point point{v, h};
    canvas.LocalToPortPoint(point);
    canvas.PortToGlobalPoint(point);
    return point;
  }
  // This asks whether the pane contains the point, not the logical screen, so grey margin beside
  // the screen still counts as on the canvas.
  static bool OnCanvas(CQvFrameView& canvas, Point global) {
    Point port = global;
    canvas.GlobalToPortPoint(port);
    return canvas.PointIsInFrame(port.h, port.v);
  }

  // Down and up at one place, with no moves between them; a tool that drags sees no motion.
  void ClickAt(Point global, uint32_t modifiers = 0) {
    Desktop().PostMouseDown(global.h, global.v, modifiers);
    Desktop().PostMouseUp(global.h, global.v, modifiers);
    EXPECT_TRUE(Settle());
  }
  // Button down at the first point, through the others, up at the last. The moves reach the desktop
  // one at a time, each when the tool next asks whether the button is still down, as a hand's would
  // while the tool follows it; whatever the tool did not wait for comes after the click.
  void DragThrough(const std::vector<Point>& points, uint32_t modifiers = 0) {
    // The down is posted before the feed exists, so it reaches the queue ahead of any move. The
    // first Settle runs the tool's tracking, which pulls moves one at a time through StillDown.
    // PostRest then flushes whatever was never polled, and the feed is uninstalled on return.
    Desktop().PostMouseDown(points.front().h, points.front().v, modifiers);
    DripFeed feed(Desktop(), points, modifiers);
    EXPECT_TRUE(Settle());
    feed.PostRest();
    EXPECT_TRUE(Settle());
  }
  // A drag of the canvas's logical points.
  void DragLogical(CQvFrameView& canvas, const std::vector<std::pair<long, long>>& points, uint32_t modifiers = 0) {
    std::vector<Point> global;
    for (const auto& [x, y] : points) global.push_back(GlobalFor(canvas, x, y));
    DragThrough(global, modifiers);
  }

  // The left and top of frame 0's record, as "20,10".
  static std::string Place(CGIFDoc* doc) {
    const QvGIFFrameInfo& record = Record(doc, 0);
    return std::to_string(record.mLeft) + "," + std::to_string(record.mTop);
  }
  static std::string Size(CGIFDoc* doc) {
    return std::to_string(Frame(doc, 0).GetWidth()) + "x" + std::to_string(Frame(doc, 0).GetHeight());
  }
  // The shared crop attachment's rectangle; it reads "{0,0,0,0}" whenever no marquee is up.
  static std::string Marquee() {
    const QvIntRect32 r = KLCanvasTools::GetCropAttachment().GetCropRect();
    return RectText(r.left, r.top, r.bottom, r.right);
  }
  static SPoint32 ScrollOf(CQvFrameView& canvas) {
    SPoint32 position;
    canvas.GetScrollPosition(position);
    return position;
  }
};

TEST_F(ToolsTest, EachToolsClickSendsItsCommandInsideTheFrameOnItsEdgeAndInTheMargin) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  // The frame is {20, 10, 40, 60}: x = 60 is its right edge, 61 is past it; (-5, 20) is in the grey
  // margin left of the logical screen.
  struct Where {
    const char* name;
    long x, y;
  };
  // Edge is (60, 40), the frame's bottom-right corner. The brushes count it as inside, but x = 61
  // is outside.
  const std::vector<Where> places = {{"inside", 30, 20}, {"edge", 60, 40}, {"past", 61, 20}, {"margin", -5, 20}};
  // All four places are on the canvas pane, so any difference between them comes from the tool and
  // not from a miss.
  for (const Where& where : places) ASSERT_TRUE(OnCanvas(canvas, GlobalFor(canvas, where.x, where.y))) << where.name;

  const std::string frame = "{20,10,40,60}";
  struct Case {
    SInt32 tool;
    std::vector<std::string> expected;  // per place
  };
  // Crop and hand send nothing on a plain click, because crop needs a drawn marquee and the hand
  // only scrolls. Tool ids 0 and 18 match no tool, so their clicks send nothing.
  const std::vector<Case> cases = {
      {kKLToolArrow, {"move", "move", "move", "move"}},
      {kKLToolCrop, {"", "", "", ""}},
      {kKLToolDropper, {"dropper", "dropper", "dropper", "dropper"}},
      {kKLToolDefuzz, {"defuzz" + frame, "defuzz" + frame, "", ""}},
      {kKLToolHand, {"", "", "", ""}},
      {kKLToolZoom, {"zoomIn", "zoomIn", "zoomIn", "zoomIn"}},
      {kKLToolAlpha, {"alpha" + frame, "alpha" + frame, "", ""}},
      {0, {"", "", "", ""}},
      {18, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    KLCanvasTools::SetTool(c.tool);
    for (size_t i = 0; i < places.size(); ++i) {
      SCOPED_TRACE(std::to_string(c.tool) + " " + places[i].name);
      // Reset because each zoom-tool click zooms in, which would move every later place on the
      // desktop.
      canvas.SetMagnification(CQvFrameView::kNormalMag, true);
      doc->Forget();
      const Point global = GlobalFor(canvas, places[i].x, places[i].y);
      ClickAt(global);
      std::string expected = c.expected[i];
      // Only the zoom note carries a point, the global one of the click.
      if (c.tool == kKLToolZoom) expected += "(" + std::to_string(global.h) + "," + std::to_string(global.v) + ")";
      EXPECT_EQ(doc->Sent(), expected);
      EXPECT_EQ(Place(doc), "20,10") << "a click without a drag moves nothing";
    }
  }
}

TEST_F(ToolsTest, TheZoomToolZoomsInAboutTheClickAndOutWithAlt) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolZoom);
  ClickAt(GlobalFor(canvas, 30, 20));
  EXPECT_EQ(canvas.GetMagnification(), CQvFrameView::kNormalMag + 1);
  doc->Forget();
  ClickAt(GlobalFor(canvas, 30, 20), host::kModAlt);
  // Only the word is compared here; the point detail is already covered by the click check above.
  EXPECT_EQ(doc->Sent().substr(0, 7), "zoomOut");
  EXPECT_EQ(canvas.GetMagnification(), CQvFrameView::kNormalMag);
}

TEST_F(ToolsTest, SwitchingTheToolChangesEveryOpenCanvasAtOnce) {
  ToolDoc* first = MakeToolDoc();
  ToolDoc* second = MakeToolDoc();
  // Each tool is checked on both documents, and each document is brought to the front and made
  // current before its click.
  for (const auto& [tool, sent] : {std::pair<SInt32, std::string>{kKLToolAlpha, "alpha{20,10,40,60}"},
                                   std::pair<SInt32, std::string>{kKLToolDefuzz, "defuzz{20,10,40,60}"}}) {
    KLCanvasTools::SetTool(tool);
    for (ToolDoc* doc : {first, second}) {
      doc->GetWindowPtr()->Select();
      Show(doc);
      ASSERT_TRUE(Settle());
      doc->Forget();
      ClickAt(GlobalFor(*doc->GetFrameViewPtr(), 30, 20));
      EXPECT_EQ(doc->Sent(), sent);
    }
  }
}

TEST_F(ToolsTest, TheBrushesDoNothingWithoutACurrentDocumentOrFrames) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  for (SInt32 tool : {kKLToolAlpha, kKLToolDefuzz}) {
    KLCanvasTools::SetTool(tool);
    // With no current document the brushes' clicks reach no document, even though the canvas is
    // still on screen.
    Show(nullptr);
    ClickAt(GlobalFor(canvas, 30, 20));
    EXPECT_EQ(doc->Sent(), "") << tool << " without a current document";
    Show(doc);
  }
  // Frame 0 is removed and the canvas gets the now-empty animation again, so the tools find no
  // frame under the click.
  doc->GetAnimPtr()->Delete(0);
  canvas.SetAnimation(doc->GetAnimPtr());
  for (SInt32 tool : {kKLToolAlpha, kKLToolDefuzz, kKLToolCrop}) {
    KLCanvasTools::SetTool(tool);
    ClickAt(GlobalFor(canvas, 30, 20));
    EXPECT_EQ(doc->Sent(), "") << tool << " without frames";
  }
  // The crop tool's click without frames also leaves no marquee attached to the canvas.
  EXPECT_EQ(KLCanvasTools::GetCropAttachment().GetMarqueeCanvas(), nullptr);
}

TEST_F(ToolsTest, TheCursorFollowsTheToolAndTheZoomCursorTheAltKey) {
  ToolDoc* doc = MakeToolDoc();
  const Point over = GlobalFor(*doc->GetFrameViewPtr(), 30, 20);
  struct Case {
    SInt32 tool;
    uint32_t modifiers;
    SInt16 cursor;
  };
  const std::vector<Case> cases = {
      {kKLToolArrow, 0, 136}, {kKLToolCrop, 0, 137}, {kKLToolDropper, 0, 140},          {kKLToolDefuzz, 0, 141},
      {kKLToolHand, 0, 139},  {kKLToolZoom, 0, 138}, {kKLToolZoom, host::kModAlt, 238}, {kKLToolAlpha, 0, 143}};
  for (const Case& c : cases) {
    // The tools window's own tool chooses the cursor, as it does the document tool.
    ToolWindow()->ListenToMessage(CToolWindow::kToolMessageBase + MessageT(c.tool), nullptr);
    ASSERT_EQ(KLCanvasTools::GetToolID(), c.tool);
    // Two moves, one pixel apart, end over the canvas. The last move changes position, so the
    // cursor is worked out again with these modifiers.
    Desktop().PostMouseMove(over.h + 1, over.v, c.modifiers);
    Desktop().PostMouseMove(over.h, over.v, c.modifiers);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CurrentCursorID(), c.cursor) << c.tool << " modifiers " << c.modifiers;
  }
}

TEST_F(ToolsTest, TheHandScrollsWhileOverTheCanvasAndGoesOnFromTheLastPointSeenThere) {
  // 400 x 400 at 4:1 is far larger than the window.
  ToolDoc* doc = MakeToolDoc(40, 30, 20, 10, 400, 6);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolHand);
  // Scrolled away from the top-left, so that dragging up and left has room to scroll the other
  // way.
  canvas.ScrollImageTo(400, 400, true);
  ASSERT_TRUE(Settle());
  Rect frame;
  canvas.CalcPortFrameRect(frame);
  Point start{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
  canvas.PortToGlobalPoint(start);
  // Three pixels left of the canvas and ten above its middle, which is off the pane.
  Point outside{SInt16((frame.top + frame.bottom) / 2 - 10), SInt16(frame.left - 3)};
  canvas.PortToGlobalPoint(outside);
  ASSERT_FALSE(OnCanvas(canvas, outside));
  const SPoint32 before = ScrollOf(canvas);
  // The mouse goes left 20 and up 10, then leaves the canvas, then comes back 25 left and 10 up,
  // then goes 20 further up. Scroll grows by the mouse's travel in screen pixels: h 20 + 5 = 25, v
  // 10 + 20 = 30. The point outside is skipped, and travel is measured from (-20, -10), the last
  // point on the canvas.
  DragThrough({start,
               {SInt16(start.v - 10), SInt16(start.h - 20)},
               outside,
               {SInt16(start.v - 10), SInt16(start.h - 25)},
               {SInt16(start.v - 30), SInt16(start.h - 25)}});
  const SPoint32 after = ScrollOf(canvas);
  // (20, 10), then nothing while outside, then (0, 20) from the point seen last inside.
  EXPECT_EQ(after.h - before.h, 25);
  EXPECT_EQ(after.v - before.v, 30);
  EXPECT_EQ(doc->Sent(), "");
  EXPECT_EQ(Place(doc), "20,10");
}

TEST_F(ToolsTest, TheMoveToolDragsTheFrameByImagePixelsWithShiftLockAndAutoScroll) {
  struct Case {
    const char* name;
    u8 mag;
    long dx, dy;  // in screen pixels
    uint32_t modifiers;
    std::string expected;
  };
  // Image pixels are screen pixels scaled by magnification. At 4:1, (8, -4) becomes (2, -1). At
  // 1:2, (4, 3) becomes (8, 6). With Shift the shorter axis drops to 0: (9, 3) becomes (9, 0). At
  // 2:1, (2, 8) becomes (0, 4).
  const std::vector<Case> cases = {
      {"1:1", 4, 7, 5, 0, "27,15"},
      {"4:1 divides", 6, 8, -4, 0, "22,9"},
      {"1:2 multiplies", 3, 4, 3, 0, "28,16"},
      {"Shift keeps the longer axis", 4, 9, 3, host::kModShift, "29,10"},
      {"Shift on the vertical axis at 2:1", 5, 2, 8, host::kModShift, "20,14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolDoc* doc = MakeToolDoc(40, 30, 20, 10, 100, c.mag);
    KLCanvasTools::SetTool(kKLToolArrow);
    const Point from = GlobalFor(*doc->GetFrameViewPtr(), 30, 20);
    // The path stops halfway and then at the full distance, so the tool tracks an intermediate
    // point before the release.
    DragThrough(
        {from, {SInt16(from.v + c.dy / 2), SInt16(from.h + c.dx / 2)}, {SInt16(from.v + c.dy), SInt16(from.h + c.dx)}},
        c.modifiers);
    EXPECT_EQ(doc->Sent(), "move");
    EXPECT_EQ(Place(doc), c.expected);
    // A move is one undo step, and Toggle undoes it back to (20, 10).
    EXPECT_EQ(UndoText(doc), "Undo Move Frame");
    Toggle(doc);
    EXPECT_EQ(Place(doc), "20,10") << "undo";
    // Each case makes its own document, so it is deleted before the next case builds one at a
    // different magnification.
    delete doc;
  }
}

TEST_F(ToolsTest, TheMoveToolScrollsTheCanvasWhenTheDragNearsItsEdge) {
  // A 300 x 300 screen at 4:1: the frame can be dragged past the visible part.
  ToolDoc* doc = MakeToolDoc(40, 30, 20, 10, 300, 6);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolArrow);
  // The scroller's edge, over its scroll bar beside the canvas.
  Rect frame;
  canvas.GetSuperView()->CalcPortFrameRect(frame);
  // 60 pixels below the scroller's top and 2 pixels in from its right side, given as {v, h}.
  Point edge{SInt16(frame.top + 60), SInt16(frame.right - 2)};
  canvas.PortToGlobalPoint(edge);
  const Point from = GlobalFor(canvas, 30, 20);
  ASSERT_LT(from.h, edge.h - 40);
  std::vector<Point> path{from};
  // Twelve one-pixel steps close to the edge give the tool twelve polls in which to scroll the
  // canvas.
  for (int i = 0; i < 12; ++i) path.push_back({edge.v, SInt16(edge.h - 12 + i)});
  const SPoint32 before = ScrollOf(canvas);
  DragThrough(path);
  const SPoint32 after = ScrollOf(canvas);
  EXPECT_GT(after.h, before.h) << "the canvas scrolled right";
  // The frame moved by the mouse's distance plus the scroll, in image pixels.
  const long moved = Record(doc, 0).mLeft - 20;
  // Scroll is in screen pixels and the frame moves in image pixels, so at 4:1 the mouse's travel
  // plus the scroll is divided by 4, with the integer division truncating.
  EXPECT_EQ(moved, (path.back().h - from.h + (after.h - before.h)) / 4);
}

TEST_F(ToolsTest, AMarqueeIsDrawnAdjustedByItsHandleAndAppliedAsOneUndoStep) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolCrop);

  // Dragged past the frame's right and bottom edges: clamped to them, the edges included.
  DragLogical(canvas, {{25, 15}, {40, 25}, {90, 90}});
  // The drag starts at (25, 15) and ends at (90, 90). It is clamped to the frame's right edge, 60,
  // and its bottom edge, 40.
  EXPECT_EQ(Marquee(), "{25,15,40,60}");
  EXPECT_EQ(KLCanvasTools::GetCropAttachment().GetMarqueeCanvas(), &canvas);
  EXPECT_EQ(doc->Sent(), "");

  // The top-left handle reaches 3 logical pixels around the corner.
  DragLogical(canvas, {{27, 13}, {30, 18}, {32, 20}});
  EXPECT_EQ(Marquee(), "{32,20,40,60}");
  // The bottom-right one, anchored at the top-left corner.
  DragLogical(canvas, {{58, 41}, {50, 35}, {50, 30}});
  EXPECT_EQ(Marquee(), "{32,20,30,50}");

  // A click inside the marquee crops to it. The rectangle sent is relative to the frame: (32 - 20,
  // 20 - 10, 30 - 10, 50 - 20) = {12,10,20,30}. That gives 18 x 10 at (32, 20), and the marquee is
  // cleared.
  ClickAt(GlobalFor(canvas, 40, 25));
  EXPECT_EQ(doc->Sent(), "crop{12,10,20,30}");
  EXPECT_EQ(Marquee(), "{0,0,0,0}");
  EXPECT_EQ(KLCanvasTools::GetCropAttachment().GetMarqueeCanvas(), nullptr);
  EXPECT_EQ(Size(doc), "18x10");
  EXPECT_EQ(Place(doc), "32,20");
  EXPECT_EQ(UndoText(doc), "Undo Crop");
  Toggle(doc);
  EXPECT_EQ(Size(doc), "40x30");
  EXPECT_EQ(Place(doc), "20,10");
}

TEST_F(ToolsTest, AMarqueeAt16To1AndOneOverTheWholeFrame) {
  // A 24 x 20 frame at (1, 2) on a 30 x 30 screen at 16:1, in a window that shows all of it.
  ToolDoc* doc = MakeToolDoc(24, 20, 1, 2, 30, 8);
  // QuickDraw's Rect order is top, left, bottom, right, so the window is 780 wide and 560 high.
  doc->GetWindowPtr()->DoSetBounds(Rect{30, 10, 590, 790});
  ASSERT_TRUE(Settle());
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolCrop);
  canvas.ScrollImageTo(0, 0, true);
  ASSERT_TRUE(Settle());
  DragLogical(canvas, {{1, 2}, {5, 5}, {9, 9}});
  EXPECT_EQ(Marquee(), "{1,2,9,9}");
  // 3 logical pixels are 48 screen pixels: grabbed 40 pixels right of and below the corner.
  const Point corner = GlobalFor(canvas, 9, 9);
  // The grab is 40 pixels from the corner, 2.5 logical pixels, which is inside the 48-pixel reach.
  // The corner goes to the mouse's final point: h 120 / 16 = 7 past 9 gives right 16, and v 200 /
  // 16 = 12 past 9 gives bottom 21.
  DragThrough({{SInt16(corner.v + 40), SInt16(corner.h + 40)}, {SInt16(corner.v + 200), SInt16(corner.h + 120)}});
  EXPECT_EQ(Marquee(), "{1,2,21,16}");

  // Near the bottom-right handle again, out to the whole frame; a click inside crops to all of it.
  DragLogical(canvas, {{17, 21}, {30, 30}});
  EXPECT_EQ(Marquee(), "{1,2,22,25}");
  ClickAt(GlobalFor(canvas, 10, 10));
  // The marquee covers the whole frame, so the crop is {0,0,20,24}: the full 24 x 20.
  EXPECT_EQ(doc->Sent(), "crop{0,0,20,24}");
}

TEST_F(ToolsTest, AMarqueeStartsOnlyOnTheFrameAndGoesWithAClickOutsideAFrameChangeOrAnotherTool) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  // A second frame is added so that AskForFrame(1) below can change the shown frame.
  doc->GetAnimPtr()->Append(MakeFrame(8, 40, 30, 20, 10), 1);
  canvas.SetAnimation(doc->GetAnimPtr());
  KLCanvasTools::SetTool(kKLToolCrop);
  CCropAttachment& crop = KLCanvasTools::GetCropAttachment();

  // The drag starts at (10, 50), left of and below the frame, so no marquee begins even though the
  // drag ends on the frame.
  DragLogical(canvas, {{10, 50}, {40, 30}});
  EXPECT_EQ(Marquee(), "{0,0,0,0}") << "outside the frame";

  const auto draw = [&] {
    DragLogical(canvas, {{25, 15}, {40, 30}});
    ASSERT_EQ(Marquee(), "{25,15,30,40}");
  };
  draw();
  // (50, 35) is on the frame but outside the marquee. The click clears the marquee without
  // cropping, as the empty Sent() at the end confirms.
  ClickAt(GlobalFor(canvas, 50, 35));
  EXPECT_EQ(Marquee(), "{0,0,0,0}") << "a click outside";
  draw();
  doc->AskForFrame(1);
  EXPECT_EQ(Marquee(), "{0,0,0,0}") << "a frame change";
  doc->AskForFrame(0);
  draw();
  KLCanvasTools::SetTool(kKLToolDropper);
  EXPECT_EQ(Marquee(), "{0,0,0,0}") << "another tool";
  EXPECT_EQ(crop.GetMarqueeCanvas(), nullptr);
  EXPECT_EQ(doc->Sent(), "");
}

TEST_F(ToolsTest, AClickInTheMarginBesideAFrameAtTheScreensEdgeStartsNoMarquee) {
  // An 8 x 8 frame at (0, 1) on a 10 x 10 screen at 8:1: the screen is smaller than the canvas, so
  // grey margin lies left of it, where the conversion truncates to x = 0.
  ToolDoc* doc = MakeToolDoc(8, 8, 0, 1, 10, 7);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolCrop);
  Point margin = GlobalFor(canvas, 0, 3);
  // Three screen pixels left of logical x = 0. That is still on the pane, but it is left of the
  // logical screen.
  margin.h -= 3;
  ASSERT_TRUE(OnCanvas(canvas, margin));
  DragThrough({margin, {SInt16(margin.v + 24), SInt16(margin.h + 40)}});
  EXPECT_EQ(Marquee(), "{0,0,0,0}");
  // The same drag from just inside the screen draws one.
  DragThrough({{margin.v, SInt16(margin.h + 4)}, {SInt16(margin.v + 24), SInt16(margin.h + 40)}});
  EXPECT_EQ(Marquee(), "{0,3,6,4}");
}

TEST_F(ToolsTest, AnotherDocumentLeavesTheMarqueeAloneUntilItIsClickedOrTheMarqueeDocumentCloses) {
  ToolDoc* first = MakeToolDoc();
  ToolDoc* second = MakeToolDoc();
  KLCanvasTools::SetTool(kKLToolCrop);
  CCropAttachment& crop = KLCanvasTools::GetCropAttachment();
  first->GetWindowPtr()->Select();
  Show(first);
  ASSERT_TRUE(Settle());
  DragLogical(*first->GetFrameViewPtr(), {{25, 15}, {40, 25}});
  ASSERT_EQ(Marquee(), "{25,15,25,40}");

  // Drawing the second canvas and changing its frame would clear a marquee of its own, but these
  // leave the first document's marquee alone.
  second->GetFrameViewPtr()->Draw(nullptr);
  second->AskForFrame(0);
  EXPECT_EQ(Marquee(), "{25,15,25,40}");

  second->GetWindowPtr()->Select();
  Show(second);
  ASSERT_TRUE(Settle());
  // Drawing on the second canvas moves the one shared marquee there.
  DragLogical(*second->GetFrameViewPtr(), {{30, 20}, {50, 30}});
  EXPECT_EQ(Marquee(), "{30,20,30,50}");
  EXPECT_EQ(crop.GetMarqueeCanvas(), second->GetFrameViewPtr());

  // Closing the document takes its canvas and the marquee; nothing keeps the canvas.
  delete second;
  EXPECT_EQ(crop.GetMarqueeCanvas(), nullptr);
  EXPECT_EQ(Marquee(), "{0,0,0,0}");
  first->GetWindowPtr()->Select();
  Show(first);
  ASSERT_TRUE(Settle());
  DragLogical(*first->GetFrameViewPtr(), {{25, 15}, {40, 25}});
  EXPECT_EQ(Marquee(), "{25,15,25,40}");
}

TEST_F(ToolsTest, AMarqueeOnACanvasThatIsDestroyedIsForgotten) {
  ToolDoc* doc = MakeToolDoc();
  KLCanvasTools::SetTool(kKLToolCrop);
  DragLogical(*doc->GetFrameViewPtr(), {{25, 15}, {40, 25}});
  ASSERT_EQ(Marquee(), "{25,15,25,40}");
  // The canvas goes without the document being told (its window deleted under it).
  delete doc->GetFrameViewPtr()->GetSuperView();
  EXPECT_EQ(KLCanvasTools::GetCropAttachment().GetMarqueeCanvas(), nullptr);
  EXPECT_EQ(Marquee(), "{0,0,0,0}");
  KLCanvasTools::SetTool(kKLToolArrow);
}

TEST_F(ToolsTest, AMarqueeWhoseFrameShrankUnderItCropsOnlyToThePartLeftOnTheFrame) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  KLCanvasTools::SetTool(kKLToolCrop);
  DragLogical(canvas, {{30, 20}, {60, 40}});
  ASSERT_EQ(Marquee(), "{30,20,40,60}");
  // An edit moves the frame under the marquee without a frame change: {45, 10, 40, 85}.
  Record(doc, 0).mLeft = 45;
  ClickAt(GlobalFor(canvas, 35, 25));
  EXPECT_EQ(doc->Sent(), "crop{0,10,30,15}");
  EXPECT_EQ(Size(doc), "15x20");
  EXPECT_EQ(Place(doc), "45,20");
  doc->Forget();
  DragLogical(canvas, {{46, 21}, {55, 35}});
  ASSERT_EQ(Marquee(), "{46,21,35,55}");
  Record(doc, 0).mLeft = 0;
  Record(doc, 0).mTop = 0;
  // The frame is now 15 x 20 at (0, 0), which does not reach the marquee {46,21,35,55}. The click
  // crops nothing and clears the marquee.
  ClickAt(GlobalFor(canvas, 50, 25));
  EXPECT_EQ(doc->Sent(), "") << "no part of it left";
  EXPECT_EQ(Marquee(), "{0,0,0,0}");
}

TEST_F(ToolsTest, TheMarqueeOnTheCanvas) {
  ToolDoc* doc = MakeToolDoc(40, 30, 20, 10, 100, 6);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  canvas.ScrollImageTo(0, 0, true);
  KLCanvasTools::SetTool(kKLToolCrop);
  DragLogical(canvas, {{24, 14}, {40, 30}, {50, 32}});
  ASSERT_EQ(Marquee(), "{24,14,32,50}");
  // A full refresh redraws the window so that the saved screen shows the marquee drawn over the
  // canvas.
  doc->GetWindowPtr()->Refresh();
  ASSERT_TRUE(Settle());
  SaveScreen("crop_marquee");
}

TEST_F(ToolsTest, TheToolsWindowsButtonsChooseTheTool) {
  CToolWindow* tools = ToolWindow();
  tools->Show();
  tools->Select();
  ASSERT_TRUE(Settle());
  // Each button's pane id is the id of the tool it chooses.
  const auto button = [&](SInt32 id) { return dynamic_cast<LControl*>(tools->FindPaneByID(id)); };
  const auto clickButton = [&](SInt32 id) {
    Rect frame;
    button(id)->CalcPortFrameRect(frame);
    Point center{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    button(id)->PortToGlobalPoint(center);
    ClickAt(center);
  };
  ASSERT_EQ(tools->GetTool(), kKLToolArrow);
  SaveScreen("tools_window");
  // After each click the tools window, the app and KLCanvasTools all report the new tool. Only its
  // button is on, and the previous tool's button is off.
  for (SInt32 id : {kKLToolZoom, kKLToolCrop, kKLToolDropper, kKLToolDefuzz, kKLToolHand, kKLToolAlpha, kKLToolArrow}) {
    const SInt32 old = tools->GetTool();
    clickButton(id);
    EXPECT_EQ(tools->GetTool(), id);
    EXPECT_EQ(CKinoloopApp::GetTool(), id);
    EXPECT_EQ(KLCanvasTools::GetToolID(), id);
    EXPECT_EQ(button(id)->GetValue(), 1) << id;
    EXPECT_EQ(button(old)->GetValue(), 0) << old << " after " << id;
  }
  // The current tool's button again: nothing changes.
  KLCanvasTools::SetTool(0);
  clickButton(kKLToolArrow);
  EXPECT_EQ(tools->GetTool(), kKLToolArrow);
  EXPECT_EQ(KLCanvasTools::GetToolID(), 0) << "the documents were not asked again";
  EXPECT_EQ(button(kKLToolArrow)->GetValue(), 1);
}

TEST(ToolPieces, ScalePointFromMagAndTheRectangleFunctions) {
  struct Scale {
    u8 mag;
    long in, out;
  };
  // Steps 0 to 4 multiply by 16, 8, 4, 2 and 1; steps 5 to 8 divide by 2, 4, 8 and 16. Division
  // truncates toward zero: at step 5, -3 gives -1 and not -2, and x and y get the same treatment
  // with opposite signs.
  for (const Scale& s : std::vector<Scale>{{6, 10, 2}, {1, 3, 24}, {4, 3, 3}, {5, -3, -1}, {0, 5, 80}, {8, 31, 1}}) {
    long x = s.in, y = -s.in;
    CKLCanvasInput::ScalePointFromMag(s.mag, x, y);
    EXPECT_EQ(x, s.out) << int(s.mag);
    EXPECT_EQ(y, -s.out) << int(s.mag);
  }

  const QvIntRect32 rect{10, 20, 30, 40};
  struct Bind {
    long x, y;
    bool inside;
    long bx, by;
  };
  // Edges count as inside, and points outside are clamped onto the rectangle. The last two rows
  // fit x being read by its low 16 bits as a signed value: 65551 gives 15, which is inside, and
  // 65535 gives -1, which is clamped to 10.
  for (const Bind& b : std::vector<Bind>{{10, 20, true, 10, 20},
                                         {40, 30, true, 40, 30},
                                         {41, 25, false, 40, 25},
                                         {9, 31, false, 10, 30},
                                         {65536 + 15, 25, true, 15, 25},
                                         {65535, 25, false, 10, 25}}) {
    long x = b.x, y = b.y;
    EXPECT_EQ(BindPtToRect(rect, x, y), b.inside) << b.x << "," << b.y;
    EXPECT_EQ(x, b.bx);
    EXPECT_EQ(y, b.by);
  }
  // The right edge, 40, is inside, while 41 is outside.
  EXPECT_TRUE(QvPtInRect({40, 30}, rect));
  EXPECT_FALSE(QvPtInRect({41, 30}, rect));
  QvIntRect32 moved = rect;
  // Offsetting moves left and right by -5 and top and bottom by 7.
  QvOffsetRect(moved, -5, 7);
  EXPECT_EQ(RectText(moved.left, moved.top, moved.bottom, moved.right), "{5,27,37,35}");
}

TEST_F(ToolsTest, ScalePointFromMagReadsTheDocumentsCanvas) {
  ToolDoc* doc = MakeToolDoc(40, 30, 20, 10, 100, 6);
  long x = 10, y = -10;
  // The magnification is read from the document's canvas; at step 6, 10 becomes 2 and -10 becomes
  // -2.
  CKLCanvasInput::ScalePointFromMag(doc->GetCanvas().GetMagnification(), x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, -2);
}

TEST_F(ToolsTest, AToolAttachmentDestroyedWhileOnACanvasLeavesIt) {
  ToolDoc* doc = MakeToolDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  const size_t count = canvas.GetAttachments().size();
  {
    CCommandAttach arrow(true, false, msg_Click, cmd_KLMove);
    CDropperAttachment dropper(true, cmd_KLDropper);
    CAlphaAttachment alpha(true, cmd_KLAlphaBrush);
    CDefuzzAttachment defuzz(true, cmd_KLDefuzzBrush);
    CHandAttachment hand(true, 0);
    CZoomAttachment zoom(cmd_KLZoomIn, cmd_KLZoomOut, true);
    CCropAttachment crop(true, cmd_KLCropTool);
    for (LAttachment* a : std::vector<LAttachment*>{&arrow, &dropper, &alpha, &defuzz, &hand, &zoom, &crop})
      canvas.AddAttachment(a, nullptr, false);
    EXPECT_EQ(canvas.GetAttachments().size(), count + 7);
  }
  EXPECT_EQ(canvas.GetAttachments().size(), count);
  KLCanvasTools::SetTool(kKLToolAlpha);
  // The canvas's own alpha tool still works after the extra attachments are gone.
  ClickAt(GlobalFor(canvas, 30, 20));
  EXPECT_EQ(doc->Sent(), "alpha{20,10,40,60}");
}

TEST_F(ToolsTest, ClicksWithoutWhatTheToolsNeedRaiseTheirCodes) {
  CZoomAttachment zoom(cmd_KLZoomIn, cmd_KLZoomOut, true);
  CHandAttachment hand(true, 0);
  for (LAttachment* attachment : std::vector<LAttachment*>{&zoom, &hand}) {
    try {
      // A click with a null parameter throws err_NilPointer instead of returning; reaching the
      // next line is a failure.
      attachment->Execute(msg_Click, nullptr);
      ADD_FAILURE() << "no error for a null parameter";
    } catch (ExceptionCode code) {
      EXPECT_EQ(code, err_NilPointer);
    }
  }
  // The crop tool without a clicked canvas, or on a canvas without an animation.
  CCropAttachment crop(true, cmd_KLCropTool);
  ToolDoc* doc = MakeToolDoc();
  SMouseDownEvent event{};
  // The first case has no clicked pane. The second has the canvas as the clicked pane, but with
  // its animation removed. Both throw the same QvErrorCode.
  for (LPane* clicked : {static_cast<LPane*>(nullptr), static_cast<LPane*>(doc->GetFrameViewPtr())}) {
    if (clicked != nullptr) doc->GetFrameViewPtr()->SetAnimation(nullptr);
    LPane::SetLastPaneClicked(clicked);
    try {
      crop.Execute(msg_Click, &event);
      ADD_FAILURE() << "no error";
    } catch (const QvErrorCode& error) {
      EXPECT_EQ(error.GetErrorCode(), 27u);
    }
  }
  // The animation is put back so that the document's later teardown finds its canvas as it was
  // made.
  doc->GetFrameViewPtr()->SetAnimation(doc->GetAnimPtr());
}

TEST_F(ToolsTest, TheCanvasHearsTheToolsInTheirOrderAndTheMoveToolAnswersFalse) {
  ToolDoc* doc = MakeToolDoc();
  // Order matters: the cursor comes first, then the brushes, the GIF disposal, zoom, hand, dropper
  // and the move tool's command attachment, and finally the shared crop attachment and the app's
  // drag-and-drop attachment.
  const std::vector<LAttachment*> list = doc->GetFrameViewPtr()->GetAttachments();
  ASSERT_GE(list.size(), 10u);
  EXPECT_NE(dynamic_cast<CKLFrameCursor*>(list[0]), nullptr);
  EXPECT_NE(dynamic_cast<CAlphaAttachment*>(list[1]), nullptr);
  EXPECT_NE(dynamic_cast<CDefuzzAttachment*>(list[2]), nullptr);
  EXPECT_NE(dynamic_cast<CGIFDisposalAttachment*>(list[3]), nullptr);
  EXPECT_NE(dynamic_cast<CZoomAttachment*>(list[4]), nullptr);
  EXPECT_NE(dynamic_cast<CHandAttachment*>(list[5]), nullptr);
  EXPECT_NE(dynamic_cast<CDropperAttachment*>(list[6]), nullptr);
  EXPECT_NE(dynamic_cast<CCommandAttach*>(list[7]), nullptr);
  EXPECT_EQ(list[8], &KLCanvasTools::GetCropAttachment());
  EXPECT_EQ(list[9], static_cast<LAttachment*>(CKinoloopApp::GetFrameVDAndDPtr()));
  KLCanvasTools::SetTool(kKLToolArrow);
  SMouseDownEvent event{};
  LPane::SetLastPaneClicked(doc->GetFrameViewPtr());
  // Element 7, the move tool's command attachment, answers false to a click on the canvas with the
  // arrow tool chosen.
  EXPECT_FALSE(list[7]->Execute(msg_Click, &event));
}

}  // namespace
