// Frames dragged out of the frame list and the canvas, and what the frame list, the canvas and the
// trash take: drags carried by the real Drag Manager with the mouse on the headless desktop.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FramesWindowTestSupport.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CKLDragTask.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/CKLTrashButton.h"
#include "lattice_lib/VMakePicFromImage.h"
#include "platform/framework/LDocument.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressIndicator.h"
#include "qvcode2/progress/QvProgressTask.h"

using namespace actiontest;
namespace fs = std::filesystem;

namespace {

// A drag made by hand, item by item, for the acceptance rules.
class HandDrag {
 public:
  HandDrag() { NewDrag(&mDrag); }
  ~HandDrag() { DisposeDrag(mDrag); }
  HandDrag(const HandDrag&) = delete;
  HandDrag& operator=(const HandDrag&) = delete;
  DragRef Get() const { return mDrag; }

  HandDrag& Frame(u32 serial, u32 index) {
    const KLDragRecord record{serial, index};
    AddDragItemFlavor(mDrag, mNext++, CKLDragTask::kFrameFlavor, &record, sizeof record, 5);
    return *this;
  }
  HandDrag& Picture() {
    const char bytes[16] = {};
    AddDragItemFlavor(mDrag, mNext++, CKLDragTask::kPictureFlavor, bytes, sizeof bytes, 0);
    return *this;
  }
  // A file record of `size` bytes.
  HandDrag& File(const std::string& name, OSType type, Size size = sizeof(HFSFlavor)) {
    HFSFlavor record{};
    record.fileType = type;
    record.fileSpec.name[0] = u8(name.size());
    std::memcpy(record.fileSpec.name + 1, name.data(), name.size());
    AddDragItemFlavor(mDrag, mNext++, kDragFlavorTypeHFS, &record, size, 0);
    return *this;
  }
  HandDrag& Raw(FlavorType type, const void* data, Size size) {
    AddDragItemFlavor(mDrag, mNext++, type, data, size, 0);
    return *this;
  }

 private:
  DragRef mDrag = nullptr;
  DragItemRef mNext = 0;
};

// Builds a drag's items and outline without tracking it.
class UntrackedDragTask : public CKLDragTask {
 public:
  using CKLDragTask::CKLDragTask;
  void Build() {
    AddFlavors(GetDragReference());
    MakeDragRegion(GetDragReference(), GetDragRegion());
  }
};

class FrameDragTest : public FramesWindowShownTest {
 protected:
  void SetUp() override {
    FramesWindowShownTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "kinoloop-drops-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    FramesWindowShownTest::TearDown();
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
  }

  static CKLTrashButton* Trash() {
    return dynamic_cast<CKLTrashButton*>(Window()->FindPaneByID(CFramesWindow::kDeleteButtonID));
  }

  // A point of a pane's frame, (h, v) from its top-left, in global coordinates.
  static Point GlobalIn(LPane* pane, SInt16 h, SInt16 v) {
    Rect frame;
    pane->CalcPortFrameRect(frame);
    Point p{SInt16(frame.top + v), SInt16(frame.left + h)};
    pane->PortToGlobalPoint(p);
    return p;
  }
  static Point Middle(LPane* pane) {
    Rect frame;
    pane->CalcPortFrameRect(frame);
    return GlobalIn(pane, SInt16((frame.right - frame.left) / 2), SInt16((frame.bottom - frame.top) / 2));
  }
  // The middle of row i's text, and a point of the list `v` pixels below the top of its rows.
  static Point Row(u32 i) { return GlobalIn(List()->GetRow(i), 120, 20); }
  static Point ListAt(SInt16 v) { return GlobalIn(List(), 120, v); }
  static Point Canvas(CGIFDoc* doc) { return Middle(doc->GetFrameViewPtr()); }

  // Shows the document in the frames window once the front document window's activation, which
  // shows that window's document, has been served.
  void ShowOnceSettled(CGIFDoc* doc) {
    ASSERT_TRUE(Settle());
    Show(doc);
  }
  // Presses at `from`, moves away far enough to start a drag, then to `to`, and lets go there with
  // the modifiers given.
  void Drag(Point from, Point to, uint32_t upModifiers = 0) {
    Desktop().PostMouseDown(from.h, from.v);
    Desktop().PostMouseMove(from.h + 10, from.v + 10);
    Desktop().PostMouseMove(to.h, to.v);
    Desktop().PostMouseMove(to.h, to.v);
    Desktop().PostMouseUp(to.h, to.v, upModifiers);
    ASSERT_TRUE(Settle());
  }
  // Drags a document's current frame out of its canvas, as the move tool does when the mouse
  // leaves the canvas.
  void DragCanvas(CGIFDoc* doc, Point to, uint32_t upModifiers = 0) {
    const Point from = Canvas(doc);
    Desktop().PostMouseDown(from.h, from.v);
    EventRecord down{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    Desktop().PostMouseMove(to.h, to.v);
    Desktop().PostMouseMove(to.h, to.v);
    Desktop().PostMouseUp(to.h, to.v, upModifiers);
    SMouseDownEvent event{};
    event.macEvent = down;
    CKinoloopApp::GetFrameVDAndDPtr()->DoFrameVDrag(doc->GetFrameViewPtr(), event);
    ASSERT_TRUE(Settle());
  }
  // Files dropped on the desktop at a point, as a file manager drops them.
  void DropFiles(const std::vector<fs::path>& files, Point at) {
    host::Event drop;
    drop.kind = host::EventKind::FileDrop;
    drop.x = at.h;
    drop.y = at.v;
    for (const fs::path& f : files) drop.paths.push_back(f.string());
    Desktop().PostEvent(drop);
    // The drop waits for the next event call after the one that queued it.
    ASSERT_TRUE(Settle());
    Pass(2);
    ASSERT_TRUE(Settle());
  }

  // A GIF file of frames labelled first, first + 1, … written by a document of its own, which is
  // closed again.
  fs::path WriteGIF(const std::string& name, u32 count, u8 first) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    doc->GetAnimPtr()->SetGlobalSize(100, 100);
    for (u32 k = 0; k < count; ++k) doc->GetAnimPtr()->Append(MakeFrame(u8(first + k), 4, 3, 0, 0), 0);
    const fs::path path = mFolder / name;
    FSSpec spec;
    // The file is new: the answer says so, and the FSSpec is filled in all the same.
    EXPECT_EQ(FSSpecFromPath(path.c_str(), &spec), fnfErr);
    doc->DoAESave(spec, FourCC("GIFf"));
    delete doc;
    return path;
  }
  static void SetPref(const char (&key)[5], i32 value) { CKinoloopApp::SetPref(FourCC(key), &value, sizeof value); }
  static size_t ErrorAlerts() {
    size_t n = 0;
    for (const ShownAlert& a : ShownAlerts()) n += a.alertID == 300;
    return n;
  }

  fs::path mFolder;
};

}  // namespace

TEST_F(FrameDragTest, DragsAreTakenWhenEveryItemIsOfTheFirstItemsAcceptableKind) {
  // A document closed before its frames are dropped, and one opened after it, which may well be
  // where the closed one was.
  CGIFDoc* closed = MakeDoc(3);
  const u32 closedSerial = closed->GetSerial();
  delete closed;
  CGIFDoc* doc = MakeDoc(3);
  const u32 serial = doc->GetSerial();
  EXPECT_NE(serial, closedSerial);
  const KLDragRecord shortRecord{serial, 0};
  const struct {
    const char* what;
    std::function<void(HandDrag&)> build;
    bool accepted;
    OSType kind;
  } cases[] = {
      {"no items", [](HandDrag&) {}, true, 0},
      {"two frames", [&](HandDrag& d) { d.Frame(serial, 0).Frame(serial, 2); }, true, CKLDragTask::kFrameFlavor},
      {"a frame past the last", [&](HandDrag& d) { d.Frame(serial, 3); }, false, 0},
      {"a closed document's frame", [&](HandDrag& d) { d.Frame(closedSerial, 0); }, false, 0},
      {"a frame of no document", [&](HandDrag& d) { d.Frame(0, 0); }, false, 0},
      {"a frame record of 4 bytes", [&](HandDrag& d) { d.Raw(CKLDragTask::kFrameFlavor, &shortRecord, 4); }, false, 0},
      {"two pictures", [](HandDrag& d) { d.Picture().Picture(); }, true, CKLDragTask::kPictureFlavor},
      {"two GIF files", [](HandDrag& d) { d.File("a.gif", FourCC("TEXT")).File("b", FourCC("GIFf")); }, true,
       CKLDragTask::kFileFlavor},
      {"a letter and .gif", [](HandDrag& d) { d.File("x.gif", FourCC("TEXT")); }, true, CKLDragTask::kFileFlavor},
      {"only .gif", [](HandDrag& d) { d.File(".gif", FourCC("TEXT")); }, false, 0},
      {"upper-case .GIF", [](HandDrag& d) { d.File("X.GIF", FourCC("TEXT")); }, false, 0},
      {"upper-case .GIF typed GIF", [](HandDrag& d) { d.File("X.GIF", FourCC("GIFf")); }, true,
       CKLDragTask::kFileFlavor},
      {"a PNG file", [](HandDrag& d) { d.File("photo.png", FourCC("PNGf")); }, false, 0},
      {"a cut-short file record", [](HandDrag& d) { d.File("a.gif", FourCC("GIFf"), 79); }, false, 0},
      {"a GIF file and a picture", [](HandDrag& d) { d.File("a.gif", FourCC("GIFf")).Picture(); }, false,
       CKLDragTask::kFileFlavor},
      {"a frame and a picture", [&](HandDrag& d) { d.Frame(serial, 1).Picture(); }, false, CKLDragTask::kFrameFlavor},
  };
  for (const auto& c : cases) {
    HandDrag drag;
    c.build(drag);
    EXPECT_EQ(CKLDragTask::DragIsAcceptable(drag.Get()), c.accepted) << c.what;
    EXPECT_EQ(CKLDragTask::GetDragPrefFlavor(drag.Get()), c.kind) << c.what;
  }
}

TEST_F(FrameDragTest, ThreeSelectedFramesMakeThreeItemsWithRecordsPicturesAndRowOutlines) {
  CGIFDoc* doc = MakeDoc(5);
  Select(doc, {0, 2, 4});
  EventRecord down{};
  UntrackedDragTask task(down, 1, doc);
  task.Build();
  DragRef drag = task.GetDragReference();
  UInt16 count = 0;
  ASSERT_EQ(CountDragItems(drag, &count), noErr);
  ASSERT_EQ(count, 3);
  const u32 frames[] = {0, 2, 4};
  for (UInt16 i = 1; i <= count; ++i) {
    DragItemRef item = 99;
    ASSERT_EQ(GetDragItemReferenceNumber(drag, i, &item), noErr);
    EXPECT_EQ(item, DragItemRef(i - 1));
    KLDragRecord record{};
    ASSERT_TRUE(CKLDragTask::ReadFrameRecord(drag, item, record));
    EXPECT_EQ(record.docSerial, doc->GetSerial());
    EXPECT_EQ(record.frameIndex, frames[i - 1]);
    FlavorFlags flags = 0;
    ASSERT_EQ(GetFlavorFlags(drag, item, CKLDragTask::kFrameFlavor, &flags), noErr);
    EXPECT_EQ(flags, FlavorFlags(flavorSenderOnly | flavorNotSaved));
    Size pictureSize = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, item, CKLDragTask::kPictureFlavor, &pictureSize), noErr);
    EXPECT_GT(pictureSize, 0);
    Rect bounds{};
    ASSERT_EQ(GetDragItemBounds(drag, item, &bounds), noErr);
    const Point row = GlobalIn(List()->GetRow(frames[i - 1]), 0, 0);
    EXPECT_EQ(bounds.top, row.v);
    EXPECT_EQ(bounds.left, row.h);
    EXPECT_EQ(bounds.right - bounds.left, 211);
    EXPECT_EQ(bounds.bottom - bounds.top, 40);
  }

  // From a canvas: the current frame alone, outlined by the canvas.
  SetCurrent(doc, 3);
  UntrackedDragTask canvasTask(down, 0, doc);
  canvasTask.Build();
  ASSERT_EQ(CountDragItems(canvasTask.GetDragReference(), &count), noErr);
  ASSERT_EQ(count, 1);
  KLDragRecord record{};
  ASSERT_TRUE(CKLDragTask::ReadFrameRecord(canvasTask.GetDragReference(), 0, record));
  EXPECT_EQ(record.frameIndex, 3u);
  Rect bounds{};
  ASSERT_EQ(GetDragItemBounds(canvasTask.GetDragReference(), 0, &bounds), noErr);
  EXPECT_EQ(Point({bounds.top, bounds.left}).v, GlobalIn(doc->GetFrameViewPtr(), 0, 0).v);
  EXPECT_EQ(Point({bounds.top, bounds.left}).h, GlobalIn(doc->GetFrameViewPtr(), 0, 0).h);
}

TEST_F(FrameDragTest, TheDropIndexIsTheNearestBoundaryBetweenRows) {
  MakeDoc(5);
  const struct {
    SInt32 v;
    u32 index;
  } cases[] = {{-40, 0}, {0, 0}, {19, 0}, {20, 1}, {58, 1}, {59, 2}, {39 * 5, 5}, {1000, 5}};
  for (const auto& c : cases) EXPECT_EQ(List()->DropIndexAt(c.v), c.index) << c.v;
  MakeDoc(0);
  EXPECT_EQ(List()->DropIndexAt(100), 0u) << "a document without frames inserts at 0";
}

TEST_F(FrameDragTest, FramesDraggedInTheListMoveOrWithAltCopyToTheDropLineAsOneUndoStep) {
  const struct {
    std::vector<u32> selected;
    u32 drag;
    SInt16 dropV;
    uint32_t modifiers;
    const char* order;
  } cases[] = {
      {{2}, 2, 39 * 5 + 3, 0, "0 1 3 4 2"},
      {{2}, 2, 39 * 5 + 3, host::kModAlt, "0 1 2 3 4 2"},
      {{1, 3}, 3, 2, 0, "1 3 0 2 4"},
      {{1, 3}, 1, 39 * 2 + 3, host::kModAlt, "0 1 1 3 2 3 4"},
  };
  for (const auto& c : cases) {
    CGIFDoc* doc = MakeDoc(5);
    Select(doc, c.selected);
    Show(doc);
    Drag(Row(c.drag), ListAt(c.dropV), c.modifiers);
    EXPECT_EQ(Order(doc), c.order) << c.order;
    EXPECT_EQ(UndoText(doc), "Undo Drag and Drop") << c.order;
    EXPECT_EQ(List()->CountSubPanes(), doc->GetAnimPtr()->GetCount());
    Toggle(doc);
    EXPECT_EQ(Order(doc), "0 1 2 3 4") << c.order;
    EXPECT_FALSE(List()->DropLineShown()) << "the line is gone once the drag is over";
    delete doc;
  }
}

TEST_F(FrameDragTest, DropLineScreen) {
  CGIFDoc* doc = MakeDoc(6);
  Select(doc, {1, 2});
  Show(doc);
  // Taken while the drag rests over the boundary between rows 4 and 5, with the line shown.
  bool saved = false;
  desk::SetPresentHook([&] {
    if (!saved && List()->DropLineShown() && List()->GetDropIndex() == 4) {
      saved = true;
      SaveScreenshot("frames_window_drop_line", Desktop().Snapshot());
    }
  });
  Drag(Row(1), ListAt(39 * 4 + 3));
  desk::SetPresentHook(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Order(doc), "0 3 1 2 4 5");
}

TEST_F(FrameDragTest, ACanvasFrameDroppedOnTheListMovesThatFrameWhateverWasSelected) {
  CGIFDoc* doc = MakeDoc(4);
  Select(doc, {0, 1});
  SetCurrent(doc, 3);
  DragCanvas(doc, ListAt(3));
  EXPECT_EQ(Order(doc), "3 0 1 2");
  EXPECT_EQ(UndoText(doc), "Undo Drag and Drop");

  // Let go over the window it came from, nothing happens.
  SetCurrent(doc, 1);
  DragCanvas(doc, Canvas(doc) /* the same window */);
  EXPECT_EQ(Order(doc), "3 0 1 2");
}

TEST_F(FrameDragTest, FramesOfOneDocumentDroppedOnAnotherAreCopiedAndTheSourceKeepsThem) {
  CGIFDoc* a = MakeDoc(3);
  CGIFDoc* b = MakeDoc(2);
  SetCurrent(b, 1);
  Select(a, {0, 2});
  // The frames window shows a while b's window lies in front.
  ShowOnceSettled(a);
  // From a's list onto b's canvas: inserted at b's current frame.
  Drag(Row(0), Canvas(b));
  EXPECT_EQ(Order(a), "0 1 2");
  EXPECT_EQ(Order(b), "0 0 2 1");
  EXPECT_EQ(UndoText(b), "Undo Drag and Drop");
  Toggle(b);
  EXPECT_EQ(Order(b), "0 1") << "one undo step";

  // From b's canvas onto the list showing a: copied to the drop line, b unchanged.
  SetCurrent(b, 1);
  ShowOnceSettled(a);
  DragCanvas(b, ListAt(39 * 3 + 3));
  EXPECT_EQ(Order(a), "0 1 2 1");
  EXPECT_EQ(Order(b), "0 1");

  // Onto an empty document's canvas: at 0.
  CGIFDoc* empty = MakeDoc(0);
  Select(a, {1});
  ShowOnceSettled(a);
  Drag(Row(1), Canvas(empty));
  EXPECT_EQ(Order(empty), "1");
}

TEST_F(FrameDragTest, TheTrashDeletesTheDraggedFramesOfTheCurrentDocumentOnly) {
  ASSERT_NE(Trash(), nullptr);
  CGIFDoc* doc = MakeDoc(5);
  Select(doc, {1, 3});
  Drag(Row(1), Middle(Trash()));
  EXPECT_EQ(Order(doc), "0 2 4");
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1 2 3 4") << "one undo step";

  // The canvas's current frame goes; the frames selected besides it stay.
  Select(doc, {2});
  SetCurrent(doc, 0);
  DragCanvas(doc, Middle(Trash()));
  EXPECT_EQ(Order(doc), "1 2 3 4");

  // Frames of a document the frames window does not show are refused, and so are files.
  CGIFDoc* other = MakeDoc(2);
  ShowOnceSettled(doc);
  SetCurrent(other, 0);
  DragCanvas(other, Middle(Trash()));
  EXPECT_EQ(Order(other), "0 1");
  DropFiles({WriteGIF("t.gif", 1, 7)}, Middle(Trash()));
  EXPECT_EQ(Order(doc), "1 2 3 4");
  HandDrag pictures;
  pictures.Picture();
  EXPECT_FALSE(Trash()->DragIsAcceptable(pictures.Get()));
}

// Keeps the texts a progress run showed and asks to cancel at every update.
class ImpatientIndicator : public QvProgressIndicator {
 public:
  void TaskStart(QvProgressTask* task) override { texts.push_back(task->GetDescStr()); }
  void TaskReset(QvProgressTask* task) override { texts.push_back(task->GetDescStr()); }
  void TaskDone(QvProgressTask*) override {}
  bool TaskUpdate(QvProgressTask*) override { return true; }
  void TaskAbort(QvProgressTask*, QvErrorCode) override {}
  std::vector<std::string> texts;
};

TEST_F(FrameDragTest, GIFFilesDroppedFromOutsideAreInsertedAtTheDropPointAsOneStep) {
  const fs::path three = WriteGIF("three.gif", 3, 10), two = WriteGIF("two.gif", 2, 13);
  // A drop asks no questions, whatever the preferences say of pastes.
  SetPref("sqdi", 1);
  SetPref("sldi", 1);
  CGIFDoc* doc = MakeDoc(2);
  ImpatientIndicator indicator;
  QvProgressTask task(&indicator);
  QvProgressTask* saved = QvProgress::GetProgressTask();
  QvProgress::SetProgressTask(&task);
  DropFiles({three, two}, ListAt(39 + 3));
  QvProgress::SetProgressTask(saved);
  EXPECT_EQ(Order(doc), "0 10 11 12 13 14 1") << "reading files is not cancelled";
  EXPECT_EQ(UndoText(doc), "Undo Drag and Drop");
  EXPECT_EQ(indicator.texts, (std::vector<std::string>{"Reading file 1 of 2", "Reading file 2 of 2"}));
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1") << "one undo step";

  // On the canvas: at the current frame.
  SetCurrent(doc, 1);
  DropFiles({two}, Canvas(doc));
  EXPECT_EQ(Order(doc), "0 13 14 1");

  // A PNG file is not taken; a file named .gif that is not one is reported and nothing goes in.
  const fs::path png = mFolder / "photo.png", fake = mFolder / "fake.gif";
  std::ofstream(png, std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(20, '\0');
  std::ofstream(fake, std::ios::binary) << "not a picture at all";
  ClearShownAlerts();
  DropFiles({png}, ListAt(3));
  EXPECT_EQ(Order(doc), "0 13 14 1");
  EXPECT_EQ(ErrorAlerts(), 0u);
  DropFiles({two, fake}, ListAt(3));
  EXPECT_EQ(Order(doc), "0 13 14 1");
  EXPECT_EQ(ErrorAlerts(), 1u);

  // A list that shows no document takes nothing.
  Show(nullptr);
  const size_t documents = LDocument::GetDocumentList().size();
  DropFiles({two}, ListAt(3));
  EXPECT_EQ(Order(doc), "0 13 14 1");
  EXPECT_EQ(LDocument::GetDocumentList().size(), documents);
}

TEST_F(FrameDragTest, PicturesDroppedFromAnotherProgramBecomeFramesAsOneStep) {
  SetPref("sqdi", 1);
  SetPref("sldi", 1);
  CGIFDoc* doc = MakeDoc(2);
  HandDrag drag;
  for (u8 label : {5, 6}) {
    std::unique_ptr<QvGIFFrame> frame(MakeFrame(label, 4, 3, 0, 0));
    PicHandle picture = VMakePicFromImage(frame.get());
    drag.Raw(CKLDragTask::kPictureFlavor, *reinterpret_cast<Handle>(picture),
             GetHandleSize(reinterpret_cast<Handle>(picture)));
    KillPicture(picture);
  }
  ClearShownAlerts();
  CKLDragTask::DoDragReceive(doc, 1, drag.Get());
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 4u);
  EXPECT_EQ(UndoText(doc), "Undo Drag and Drop");
  EXPECT_TRUE(ShownAlerts().empty());
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1") << "one undo step";

  // Data that is no picture inserts nothing.
  HandDrag junk;
  junk.Raw(CKLDragTask::kPictureFlavor, "junk", 4);
  CKLDragTask::DoDragReceive(doc, 0, junk.Get());
  EXPECT_EQ(Order(doc), "0 1");
}
