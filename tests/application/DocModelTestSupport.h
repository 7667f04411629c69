#pragma once
// A document with no application object and no window, as the actions and the document's observers
// see it, and an observer that writes down, in one line, what the document told it.
//
// Frame k of a document made here is 4 x 3 pixels filled with index k (its label), at (k, 2 * k) on
// a 100 x 100 screen, delay 10 + k.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/document/CGIFDoc.h"
#include "application/document/KLDocObserver.h"
#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace docmodel {

inline QvGIFFrameInfo& Record(QvGIFFrame& frame) { return *dynamic_cast<QvGIFFrameInfo*>(frame.GetFormatInfo()); }

// A frame filled with `label`, with a palette of 16 entries, at (left, top), delay 10 + label.
inline QvGIFFrame* MakeFrame(u8 label, u32 w, u32 h, u16 left, u16 top) {
  QvColorTable palette(16);
  for (u32 i = 0; i < 16; ++i) palette.SetTableColor(i, u8(i * 16), u8(255 - i * 16), u8(i));
  QvIndexedImage image(w, h, &palette, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x) lock.Pixels()[y * image.GetRowBytes() + x] = label;
  }
  QvGIFFrame::SetupFormatInfo(&image);
  auto* frame = new QvGIFFrame(&image);
  QvGIFFrameInfo& record = Record(*frame);
  record.mLeft = left;
  record.mTop = top;
  record.mDelay = u16(10 + label);
  return frame;
}

// Each notification as a word: "size", "count", "background", "palette", "frames(...)" with the
// parts of the frames change, "entry:e", "picked:f,i", "current:n", "selection", "modified", "name",
// and what the document's own window hears: "set:n" (a frame asked for), "passed:n", "onion",
// "rate:item", "started", "stopped", "shown:playing".
class RecordingObserver : public KLDocObserver {
 public:
  void LogicalSizeChanged(CGIFDoc&) override { Add("size"); }
  void FrameCountChanged(CGIFDoc&) override { Add("count"); }
  void BackgroundChanged(CGIFDoc&) override { Add("background"); }
  void PaletteChanged(CGIFDoc&) override { Add("palette"); }
  void FramesChanged(CGIFDoc&, const KLFramesChange& change) override {
    std::string parts;
    auto part = [&](bool on, const std::string& name) {
      if (on) parts += (parts.empty() ? "" : " ") + name;
    };
    part(change.window, "window");
    part(change.canvas, "canvas");
    part(change.list, "list");
    part(change.allRows, "rows");
    part(change.thumbnails == KLThumbnails::kAll, "thumbnails");
    if (change.thumbnails == KLThumbnails::kListed) {
      std::string listed;
      for (u32 i : change.frames) listed += (listed.empty() ? "" : ",") + std::to_string(i);
      part(true, "thumbnails:" + listed);
    }
    Add("frames(" + parts + ")");
  }
  void PaletteEntryChanged(CGIFDoc&, u32 entry, const QvRGBColor&, const std::vector<u32>&) override {
    Add("entry:" + std::to_string(entry));
  }
  void ColourPicked(CGIFDoc&, u32 frame, u32 index) override {
    Add("picked:" + std::to_string(frame) + "," + std::to_string(index));
  }
  void CurrentFrameChanged(CGIFDoc&, const KLSetFrameRecord& record) override {
    Add("current:" + std::to_string(*record.frameIndex));
  }
  void CurrentFrameSet(CGIFDoc&, const KLSetFrameRecord& asked, bool) override {
    Add("set:" + std::to_string(*asked.frameIndex));
  }
  void FramePassedOver(CGIFDoc&, u32 index) override { Add("passed:" + std::to_string(index)); }
  void OnionSkinningChanged(CGIFDoc&) override { Add("onion"); }
  void TransferRateChanged(CGIFDoc&, u8 item) override { Add("rate:" + std::to_string(item)); }
  void PlaybackStarted(CGIFDoc&) override { Add("started"); }
  void PlaybackStopped(CGIFDoc&) override { Add("stopped"); }
  void PlayingShown(CGIFDoc&, bool playing) override { Add("shown:" + std::to_string(int(playing))); }
  void SelectionChanged(CGIFDoc&) override { Add("selection"); }
  void ModifiedChanged(CGIFDoc&) override { Add("modified"); }
  void NameChanged(CGIFDoc&) override { Add("name"); }

  // What was heard since the last call, and forgets it.
  std::string Take() {
    std::string out = mHeard;
    mHeard.clear();
    return out;
  }

 private:
  void Add(const std::string& word) { mHeard += (mHeard.empty() ? "" : " ") + word; }
  std::string mHeard;
};

class DocModelTest : public ::testing::Test {
 protected:
  // A document of `count` frames with a global record, observed by mObserver; the fixture owns it.
  CGIFDoc* MakeDoc(u32 count) {
    auto animation = std::make_unique<QvAnimation>();
    animation->SetGlobalSize(100, 100);
    animation->SetFormatInfoPtr(new QvGIFGlobalInfo);
    for (u32 k = 0; k < count; ++k) animation->Append(MakeFrame(u8(k), 4, 3, u16(k), u16(2 * k)), 0);
    mDocs.push_back(std::make_unique<CGIFDoc>(nullptr, std::move(animation)));
    CGIFDoc* doc = mDocs.back().get();
    doc->AddObserver(&mObserver);
    return doc;
  }

  static QvGIFFrame& Frame(CGIFDoc* doc, u32 index) {
    return *dynamic_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(index));
  }
  static QvGIFFrameInfo& Record(CGIFDoc* doc, u32 index) { return docmodel::Record(Frame(doc, index)); }
  static QvGIFGlobalInfo& Global(CGIFDoc* doc) {
    return *dynamic_cast<QvGIFGlobalInfo*>(doc->GetAnimPtr()->GetFormatInfoPtr());
  }
  static void Select(CGIFDoc* doc, const std::vector<u32>& indices) {
    doc->GetAnimPtr()->DeselectAll();
    for (u32 i : indices) doc->GetAnimPtr()->SelectAddFrame(i);
  }
  // Undo, or redo once undone, through the document's undoer as the Edit menu does.
  static void Toggle(CGIFDoc* doc) { doc->ProcessCommand(cmd_Undo); }

  RecordingObserver mObserver;
  std::vector<std::unique_ptr<CGIFDoc>> mDocs;
};

}  // namespace docmodel
