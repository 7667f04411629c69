// Cut, Copy and Paste of frames between documents through the program's clipboard: what the
// clipboard holds and hands out, the marker on the scrap, the hand-over tickets, another program
// taking the clipboard, and the picture offered to other programs on suspend.

#include <cstring>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/app/CKLClipboard.h"
#include "platform/toolbox/MacScrap.h"

using namespace actiontest;

namespace {

class ClipboardCommandsTest : public ActionTest {
 protected:
  static CKLClipboard& Clip() { return *CKLClipboard::GetKLClipboard(); }

  static bool Enabled(CGIFDoc* doc, CommandT command) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    doc->ProcessCommandStatus(command, enabled, usesMark, mark, name);
    return enabled;
  }

  // The labels of a frame list ("1 3").
  static std::string Labels(const QvList& list) {
    std::string out;
    for (QvElement* e = list.GetHead(); e != nullptr; e = e->Next()) {
      auto* frame = static_cast<QvGIFFrame*>(e->GetItem());
      QvImageLock lock(*frame->GetImagePtr());
      out += (out.empty() ? "" : " ") + std::to_string(lock.Pixels()[0]);
    }
    return out;
  }

  // The bytes of the scrap's marker, empty when it is gone.
  static std::vector<UInt8> Marker() {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    Size size = 0;
    if (GetScrapFlavorSize(scrap, FourCC("FScr"), &size) != noErr) return {};
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    GetScrapFlavorData(scrap, FourCC("FScr"), &size, bytes.data());
    return bytes;
  }

  // The program loses or regains the focus; the application hands the clipboard its suspend or
  // resume through its event loop.
  void Focus(bool in) {
    host::Event e;
    e.kind = in ? host::EventKind::FocusIn : host::EventKind::FocusOut;
    Desktop().PostEvent(e);
    EXPECT_TRUE(Settle());
  }
};

TEST_F(ClipboardCommandsTest, CopyTakesCopiesOfExactlyTheSelectedFramesInOrderAndLeavesTheDocument) {
  CGIFDoc* doc = MakeDoc(5);
  Select(doc, {1, 3});
  EXPECT_FALSE(Enabled(doc, cmd_Paste));
  doc->ProcessCommand(cmd_Copy);
  EXPECT_EQ(Order(doc), "0 1 2 3 4");
  EXPECT_EQ(Selected(doc), "1 3");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(Enabled(doc, cmd_Paste));

  // Only the zero marker reaches the scrap.
  EXPECT_EQ(Marker(), std::vector<UInt8>(4, 0));
  // Each paste gets fresh copies, the clipboard keeping its own.
  for (int round = 0; round < 2; ++round) {
    KLFrameList copies = Clip().CopyFrames();
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(Labels(*copies), "1 3");
    auto* first = static_cast<QvGIFFrame*>(copies->GetItem(0));
    EXPECT_NE(first, &Frame(doc, 1));
    EXPECT_EQ(Record(*first).mDelay, 11);
    EXPECT_EQ(Record(*first).mLeft, 1);
  }
  // The copies do not follow later edits of the document.
  delete doc;
  KLFrameList copies = Clip().CopyFrames();
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(Labels(*copies), "1 3");
}

TEST_F(ClipboardCommandsTest, CutAndCopyAreEnabledOnlyWithASelection) {
  CGIFDoc* doc = MakeDoc(3);
  EXPECT_FALSE(Enabled(doc, cmd_Cut));
  EXPECT_FALSE(Enabled(doc, cmd_Copy));
  Select(doc, {2});
  EXPECT_TRUE(Enabled(doc, cmd_Cut));
  EXPECT_TRUE(Enabled(doc, cmd_Copy));
  delete doc;
}

TEST_F(ClipboardCommandsTest, CutRemovesTheFramesInOneUndoStepAndTheyPasteIntoAnotherDocument) {
  CGIFDoc* source = MakeDoc(5);
  Select(source, {1, 2, 4});
  source->ProcessCommand(cmd_Cut);
  EXPECT_EQ(Order(source), "0 3");
  EXPECT_EQ(UndoText(source), "Undo Cut");
  EXPECT_TRUE(source->IsModified());
  Toggle(source);
  EXPECT_EQ(Order(source), "0 1 2 3 4");
  Toggle(source);
  EXPECT_EQ(Order(source), "0 3");

  // Pasted after the first run of selected frames, then at the end when nothing is selected; each
  // paste is one step with its own copies.
  struct Case {
    std::vector<u32> selected;
    const char* order;
    const char* selection;
  };
  const Case cases[] = {
      {{0, 2}, "0 1 2 4 1 2", "1 2 3"},
      {{}, "0 1 2 1 2 4", "3 4 5"},
  };
  for (const Case& c : cases) {
    CGIFDoc* target = MakeDoc(3);
    Select(target, c.selected);
    target->ProcessCommand(cmd_Paste);
    EXPECT_EQ(Order(target), c.order);
    EXPECT_EQ(Selected(target), c.selection);
    EXPECT_EQ(UndoText(target), "Undo Paste");
    EXPECT_TRUE(target->IsModified());
    const u32 first = c.selected.empty() ? 3 : 1;
    EXPECT_EQ(Record(target, first + 2).mDelay, 14);
    EXPECT_EQ(Record(target, first + 2).mTop, 8);
    Toggle(target);
    EXPECT_EQ(Order(target), "0 1 2");
    Toggle(target);
    EXPECT_EQ(Order(target), c.order);
    target->ProcessCommand(cmd_Paste);
    EXPECT_EQ(target->GetAnimPtr()->GetCount(), 9u);
    delete target;
  }
  delete source;
}

TEST_F(ClipboardCommandsTest, OnlyTicketsTheClipboardIssuedCarryFramesAndEachOnlyOnce) {
  CGIFDoc* doc = MakeDoc(2);
  Select(doc, {0});
  doc->ProcessCommand(cmd_Copy);

  // A handle asked for 'FScr' holds a 4-byte ticket, never an address.
  Handle data = NewHandle(0);
  ASSERT_EQ(Clip().GetData(FourCC("FScr"), data), 4);
  ASSERT_EQ(GetHandleSize(data), 4);
  u32 ticket = 0;
  std::memcpy(&ticket, *data, 4);
  DisposeHandle(data);
  // Redeemed once: the clipboard takes those copies as its contents.
  Clip().SetData(FourCC("FScr"), reinterpret_cast<Ptr>(&ticket), 4, true);
  // Again, forged, the marker's zeros, or of another length: refused, the contents kept.
  u32 zero = 0, forged = ticket + 1000;
  u64 wide = ticket;
  for (auto [bytes, length] :
       std::vector<std::pair<void*, SInt32>>{{&ticket, 4}, {&forged, 4}, {&zero, 4}, {&wide, 8}, {nullptr, 4}}) {
    try {
      Clip().SetData(FourCC("FScr"), static_cast<Ptr>(bytes), length, true);
      ADD_FAILURE() << "taken: length " << length;
    } catch (ExceptionCode code) {
      EXPECT_EQ(static_cast<SInt32>(code), paramErr);
    }
  }
  KLFrameList copies = Clip().CopyFrames();
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(Labels(*copies), "0");
  delete doc;
}

TEST_F(ClipboardCommandsTest, WhenTheMarkerLeavesTheScrapThePrivateFramesAreDropped) {
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {1});

  // Text copied in the program (an edit field) replaces the frames; it goes to the scrap as text.
  doc->ProcessCommand(cmd_Copy);
  Clip().SetData(FourCC("TEXT"), const_cast<Ptr>("12"), 2, true);
  EXPECT_EQ(Clip().GetData(FourCC("TEXT"), nullptr), 2);
  EXPECT_EQ(Clip().CopyFrames(), nullptr);
  EXPECT_FALSE(Clip().HasFrames());

  // Another program copies text while we are away: gone at the resume, and Paste does nothing.
  doc->ProcessCommand(cmd_Copy);
  Focus(false);
  Desktop().SetClipboardText("their words");
  Focus(true);
  EXPECT_FALSE(Clip().HasFrames());
  EXPECT_FALSE(Enabled(doc, cmd_Paste));
  doc->ObeyCommand(cmd_Paste, nullptr);
  EXPECT_EQ(Order(doc), "0 1 2");
  EXPECT_EQ(UndoText(doc), "Can't Undo");

  // Coming back with nothing new keeps them.
  doc->ProcessCommand(cmd_Copy);
  Focus(false);
  Focus(true);
  EXPECT_TRUE(Clip().HasFrames());
  delete doc;
}

TEST_F(ClipboardCommandsTest, AnotherProgramsImagePastesAsANewFrame) {
  // The palette and size questions are not asked: the preferences decide.
  const i32 off = 0;
  CKinoloopApp::SetPref(FourCC("sqdi"), &off, sizeof off);
  CKinoloopApp::SetPref(FourCC("sldi"), &off, sizeof off);
  CGIFDoc* doc = MakeDoc(2);
  Select(doc, {0});
  doc->ProcessCommand(cmd_Copy);
  Focus(false);
  host::Image theirs;
  ASSERT_TRUE(theirs.Allocate(5, 7));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* pixel = theirs.Row(y) + 4 * x;
      pixel[1] = 200, pixel[2] = uint8_t(20 * x), pixel[3] = uint8_t(30 * y);
    }
  Desktop().SetClipboardImage(theirs);
  Focus(true);
  EXPECT_FALSE(Clip().HasFrames());
  EXPECT_TRUE(Enabled(doc, cmd_Paste));
  doc->ProcessCommand(cmd_Paste);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(Selected(doc), "1");
  EXPECT_EQ(UndoText(doc), "Undo Paste");
  QvGIFFrame& pasted = Frame(doc, 1);
  ASSERT_EQ(pasted.GetWidth(), 5u);
  ASSERT_EQ(pasted.GetHeight(), 7u);
  {
    QvIndexedImage& image = *pasted.GetImagePtr();
    QvImageLock lock(image);
    for (u32 y = 0; y < 7; ++y)
      for (u32 x = 0; x < 5; ++x) {
        const QvRGBColor c = image.GetColorTablePtr()->GetTableColor(lock.Pixels()[y * image.GetRowBytes() + x]);
        EXPECT_EQ(c.red, 200);
        EXPECT_EQ(c.green, 20 * x);
        EXPECT_EQ(c.blue, 30 * y);
      }
  }
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1");
  delete doc;
}

TEST_F(ClipboardCommandsTest, SuspendOffersOtherProgramsAPictureOfTheFirstCopiedFrame) {
  CGIFDoc* doc = MakeDoc(4);
  Select(doc, {2, 3});
  doc->ProcessCommand(cmd_Copy);
  Focus(false);
  host::Image exported;
  ASSERT_TRUE(Desktop().GetClipboardImage(exported));
  EXPECT_EQ(exported.width, 4);
  EXPECT_EQ(exported.height, 3);
  // Frame 2 is filled with palette entry 2: (32, 223, 2).
  const uint8_t* pixel = exported.Row(1) + 4;
  EXPECT_EQ(pixel[1], 32);
  EXPECT_EQ(pixel[2], 223);
  EXPECT_EQ(pixel[3], 2);
  // The marker stays beside the picture, and the frames are still ours when we come back.
  EXPECT_EQ(Marker(), std::vector<UInt8>(4, 0));
  Focus(true);
  KLFrameList copies = Clip().CopyFrames();
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(Labels(*copies), "2 3");
  delete doc;
}

TEST_F(ClipboardCommandsTest, AfterARestartTheMarkerAloneGivesNothing) {
  CGIFDoc* doc = MakeDoc(2);
  Select(doc, {1});
  doc->ProcessCommand(cmd_Copy);
  delete doc;
  // The next run's clipboard finds the marker on the scrap but holds no frames.
  CKLClipboard next;
  EXPECT_EQ(Marker(), std::vector<UInt8>(4, 0));
  Handle data = NewHandle(0);
  EXPECT_EQ(next.GetData(FourCC("FScr"), data), 0);
  EXPECT_EQ(next.CopyFrames(), nullptr);
  DisposeHandle(data);
}

}  // namespace
