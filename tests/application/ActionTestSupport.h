#pragma once
// Documents of a few small frames for the action tests, and doubles of the windows an action
// refreshes: each records, in one log, what the action asked of it.
//
// Frame k of a document made here is 4 x 3 pixels filled with index k (its label), at (k, 2 * k) on
// a 100 x 100 screen, delay 10 + k.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DocModelTestSupport.h"
#include "RunningAppTest.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/app/KLMessages.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/URegistrar.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace actiontest {

// What the window doubles heard while recording is on.
struct UpdateLog {
  bool recording = false;
  int depth = 0;  // a double's own nested calls are not the action's
  std::vector<std::string> events;

  void Add(const std::string& event) {
    if (recording && depth == 0) events.push_back(event);
  }
  std::string Joined() const {
    std::string out;
    for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
  }
};

inline UpdateLog& Log() {
  static UpdateLog log;
  return log;
}

// Runs the base's work without logging what it calls on itself.
struct Nested {
  Nested() { ++Log().depth; }
  ~Nested() { --Log().depth; }
};

class RecordingFramesWindow : public CFramesWindow {
 public:
  explicit RecordingFramesWindow(LStream* stream) : CFramesWindow(stream) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_KLSetDocument) Log().Add("frames:rows");
    if (message == msg_KLRegenThumbnails) Log().Add("frames:thumbnails");
    Nested nested;
    CFramesWindow::ListenToMessage(message, ioParam);
  }
  void Refresh() override {
    Log().Add("frames:refresh");
    Nested nested;
    CFramesWindow::Refresh();
  }
  void Draw(RgnHandle region) override {
    // The header band is drawn through a region; the whole window without one.
    Log().Add(region != nullptr ? "frames:header" : "frames:draw");
    Nested nested;
    CFramesWindow::Draw(region);
  }
};

class RecordingFrameList : public CQvFrameList {
 public:
  explicit RecordingFrameList(LStream* stream) : CQvFrameList(stream) {}
  void RegenIcon(UInt32 frameIndex) override { Log().Add("icon:" + std::to_string(frameIndex)); }
};

class RecordingPaletteWindow : public CPaletteWindow {
 public:
  explicit RecordingPaletteWindow(LStream* stream) : CPaletteWindow(stream) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_KLSetFrame && ioParam != nullptr) {
      auto* record = static_cast<KLSetFrameRecord*>(ioParam);
      const bool fromAction = record->sender == FourCC("KLAc");
      Log().Add("palette:frame" + std::to_string(*record->frameIndex) + (fromAction ? "" : "?"));
    }
    Nested nested;
    CPaletteWindow::ListenToMessage(message, ioParam);
  }
  void Draw(RgnHandle region) override {
    if (region == nullptr) Log().Add("palette:draw");
    Nested nested;
    CPaletteWindow::Draw(region);
  }
};

class RecordingBackgndWindow : public CBackgndWindow {
 public:
  explicit RecordingBackgndWindow(LStream* stream) : CBackgndWindow(stream) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_KLBackgroundColor) {
      const auto* colour = static_cast<const QvRGBColor*>(ioParam);
      Log().Add("background:" + std::to_string(colour->red) + "," + std::to_string(colour->green) + "," +
                std::to_string(colour->blue));
    }
  }
};

class RecordingDocWindow : public CDocWindow {
 public:
  explicit RecordingDocWindow(LStream* stream) : CDocWindow(stream) {}
  void Draw(RgnHandle region) override {
    if (region == nullptr) Log().Add("doc:draw");
    Nested nested;
    CDocWindow::Draw(region);
  }
};

// The application with every window an action refreshes replaced by its recording double.
class ActionTest : public RunningAppTest {
 protected:
  void RegisterTestClasses() override {
    URegistrar::RegisterClass_<RecordingFramesWindow>(CFramesWindow::class_ID);
    URegistrar::RegisterClass_<RecordingFrameList>(CQvFrameList::class_ID);
    URegistrar::RegisterClass_<RecordingPaletteWindow>(CPaletteWindow::class_ID);
    URegistrar::RegisterClass_<RecordingBackgndWindow>(CBackgndWindow::class_ID);
    URegistrar::RegisterClass_<RecordingDocWindow>(CDocWindow::class_ID);
  }
  void TearDown() override {
    Log() = UpdateLog{};
    RunningAppTest::TearDown();
  }

  // A document of `count` frames on a 100 x 100 screen, shown in the floating windows.
  CGIFDoc* MakeDoc(u32 count) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    doc->AddListener(CKinoloopApp::GetFramesWindow());
    doc->AddListener(CKinoloopApp::GetPaletteWindow());
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(100, 100);
    for (u32 k = 0; k < count; ++k) animation->Append(MakeFrame(u8(k), 4, 3, u16(k), u16(2 * k)), 0);
    doc->GetFrameViewPtr()->SetAnimation(animation);
    Show(doc);
    return doc;
  }
  static void Show(CGIFDoc* doc) { CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, doc); }
  // Nothing floats over a document window: its canvas and slider take the mouse and show on screen.
  static void HideFloatingWindows() {
    for (LWindow* floating :
         std::vector<LWindow*>{CKinoloopApp::GetFramesWindow(), CKinoloopApp::GetPaletteWindow(),
                               CKinoloopApp::GetBackgndWindow(), CKinoloopApp::FloatingWindowFor(cmd_KLToolsWindow)}) {
      floating->Hide();
    }
  }

  // A frame filled with `label`, with a palette of 16 entries, at (left, top).
  static QvGIFFrame* MakeFrame(u8 label, u32 w, u32 h, u16 left, u16 top) {
    return docmodel::MakeFrame(label, w, h, left, top);
  }

  static QvGIFFrame& Frame(CGIFDoc* doc, u32 index) {
    return *dynamic_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(index));
  }
  static QvGIFFrameInfo& Record(QvGIFFrame& frame) { return docmodel::Record(frame); }
  static QvGIFFrameInfo& Record(CGIFDoc* doc, u32 index) { return Record(Frame(doc, index)); }

  // The frames' labels in order ("0 1 2").
  static std::string Order(QvAnimation* animation) {
    std::string out;
    for (u32 i = 0; i < animation->GetCount(); ++i) {
      const auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(i));
      QvImageLock lock(*frame->GetImagePtr());
      out += (out.empty() ? "" : " ") + std::to_string(lock.Pixels()[0]);
    }
    return out;
  }
  static std::string Order(CGIFDoc* doc) { return Order(doc->GetAnimPtr()); }
  // The indices of the selected frames ("1 3").
  static std::string Selected(QvAnimation* animation) {
    std::string out;
    for (u32 i = 0; i < animation->GetCount(); ++i)
      if (animation->FrameIsSelected(i)) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
  }
  static std::string Selected(CGIFDoc* doc) { return Selected(doc->GetAnimPtr()); }
  static void Select(QvAnimation* animation, const std::vector<u32>& indices) {
    animation->DeselectAll();
    for (u32 i : indices) animation->SelectAddFrame(i);
  }
  static void Select(CGIFDoc* doc, const std::vector<u32>& indices) { Select(doc->GetAnimPtr(), indices); }
  static void SetCurrent(CGIFDoc* doc, u32 index) { doc->AskForFrame(index); }

  // The Undo item's text as the Edit menu shows it.
  static std::string UndoText(CGIFDoc* doc) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    doc->ProcessCommandStatus(cmd_Undo, enabled, usesMark, mark, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  static void Toggle(CGIFDoc* doc) { doc->ProcessCommand(cmd_Undo); }
  // The action the document's undoer holds (the undo step); null when none.
  static LAction* HeldAction(CGIFDoc* doc) {
    for (LAttachment* attachment : doc->GetAttachments())
      if (auto* undoer = dynamic_cast<LUndoer*>(attachment)) return undoer->GetAction();
    return nullptr;
  }
  // Undo gives back `before`, redo what the action made, and undo `before` again, all as stateOf
  // describes the document.
  template <class StateOf>
  static void ExpectUndoAndRedo(CGIFDoc* doc, const std::string& before, StateOf stateOf) {
    const std::string after = stateOf(doc);
    Toggle(doc);
    EXPECT_EQ(stateOf(doc), before);
    Toggle(doc);
    EXPECT_EQ(stateOf(doc), after);
    Toggle(doc);
    EXPECT_EQ(stateOf(doc), before);
  }

  // Runs f with the window doubles recording; what they heard.
  template <class F>
  static std::string Recorded(F f) {
    Log().events.clear();
    Log().recording = true;
    f();
    Log().recording = false;
    return Log().Joined();
  }
};

// An animation whose n-th cut or insertion from now fails, once.
class FailingAnimation : public QvAnimation {
 public:
  int cutsBeforeFailure = -1;
  int insertsBeforeFailure = -1;
  QvImage* Cut(u32 index) override {
    if (cutsBeforeFailure == 0) {
      cutsBeforeFailure = -1;
      QV_THROW(27);
    }
    if (cutsBeforeFailure > 0) --cutsBeforeFailure;
    return QvAnimation::Cut(index);
  }
  void InsertAtIndex(u32 index, QvImage* image, u8 selected) override {
    if (insertsBeforeFailure == 0) {
      insertsBeforeFailure = -1;
      QV_THROW(2);
    }
    if (insertsBeforeFailure > 0) --insertsBeforeFailure;
    QvAnimation::InsertAtIndex(index, image, selected);
  }
};

template <class F>
u32 ErrorOf(F f) {
  try {
    f();
  } catch (const QvErrorCode& error) {
    return error.GetErrorCode();
  }
  return ~0u;
}

}  // namespace actiontest
