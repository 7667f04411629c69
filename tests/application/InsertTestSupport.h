#pragma once
// The insertion tests' fixture: the application running with recording windows, the insertion
// preferences set so that no dialog appears unless a test asks for one, an insertion fed with ready
// images, a cancelling progress indicator, and comparisons of documents and images.

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "DialogAnswers.h"
#include "PaletteTestSupport.h"
#include "application/actions/CKLInsertAction.h"
#include "application/actions/CKLPaletteModify.h"
#include "platform/framework/LArray.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvRGBImage.h"

namespace inserttest {

namespace fs = std::filesystem;
using namespace actiontest;

using palettetest::Hex;

inline void SetPref(const char (&key)[5], i32 value) { CKinoloopApp::SetPref(FourCC(key), &value, sizeof value); }

// An insertion of images handed over ready, optionally working on another animation than the
// document's.
class FedInsert : public CKLInsertAction {
 public:
  FedInsert(std::vector<QvImage*> images, CGIFDoc* doc, QvAnimation* animation = nullptr)
      : CKLInsertAction(5000, 12, doc), mImages(std::move(images)), mAnimation(animation) {}
  ~FedInsert() override {
    for (QvImage* image : mImages) delete image;
  }
  QvAnimation* GetAnimPtr() override { return mAnimation != nullptr ? mAnimation : CKLInsertAction::GetAnimPtr(); }

 protected:
  bool GetFramesToInsert() override {
    for (QvImage*& image : mImages) {
      QvImage* taken = image;
      image = nullptr;
      AppendToInsertList(taken);
    }
    mImages.clear();
    return true;
  }

 private:
  std::vector<QvImage*> mImages;
  QvAnimation* mAnimation;
};

// Answers cancel at the given update of a run whose text is `text`.
class CancellingIndicator : public QvProgressIndicator {
 public:
  explicit CancellingIndicator(std::string text) : mText(std::move(text)) {}
  void TaskStart(QvProgressTask* task) override { mCurrent = task->GetDescStr(); }
  void TaskReset(QvProgressTask* task) override { mCurrent = task->GetDescStr(); }
  void TaskDone(QvProgressTask*) override {}
  bool TaskUpdate(QvProgressTask*) override { return mCurrent == mText; }
  void TaskAbort(QvProgressTask*, QvErrorCode) override {}

 private:
  std::string mText;
  std::string mCurrent;
};

using palettetest::ProgressScope;

inline QvRGBImage* RGBImage(u32 w, u32 h, const std::function<QvRGBColor(u32, u32)>& colour) {
  auto* image = new QvRGBImage(w, h, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const QvRGBColor c = colour(x, y);
      u8* p = lock.Pixels() + u64(y) * image->GetRowBytes() + 3 * x;
      p[0] = c.red, p[1] = c.green, p[2] = c.blue;
    }
  return image;
}

inline QvRGBImage* Gradient(u32 w, u32 h) {
  return RGBImage(w, h, [](u32 x, u32 y) { return QvRGBColor{u8(x * 7), u8(y * 11), u8((x + y) * 3)}; });
}

// The colours an image shows, as an RGB image.
inline std::unique_ptr<QvRGBImage> Shown(const QvImage* image) {
  if (const auto* frame = dynamic_cast<const QvGIFFrame*>(image)) image = frame->GetImagePtr();
  return std::unique_ptr<QvRGBImage>(QvImageConverter::ToRGB(image, nullptr));
}

inline double Psnr(const QvRGBImage& a, const QvRGBImage& b) {
  QvImageLock la(a), lb(b);
  double sum = 0;
  for (u32 y = 0; y < a.GetHeight(); ++y)
    for (u32 x = 0; x < a.GetWidth(); ++x)
      for (u32 c = 0; c < 3; ++c) {
        const double d = double(la.Pixels()[u64(y) * a.GetRowBytes() + 3 * x + c]) -
                         double(lb.Pixels()[u64(y) * b.GetRowBytes() + 3 * x + c]);
        sum += d * d;
      }
  const double mse = sum / (3.0 * a.GetWidth() * a.GetHeight());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

inline u32 UsedEntries(QvIndexedImage& image) {
  u32 histogram[kQvIndexCount];
  image.CalcHistogram(histogram);
  return QvIndexedImage::CountHistogramUsed(histogram, kQvIndexCount);
}

// Every pixel names an entry of the image's own palette.
inline bool IndexesInPalette(QvIndexedImage& image) {
  u32 histogram[kQvIndexCount];
  image.CalcHistogram(histogram);
  for (u32 i = image.GetColorTablePtr()->GetTableSize(); i < kQvIndexCount; ++i)
    if (histogram[i] != 0) return false;
  return true;
}

class InsertTest : public ActionTest, public DialogAnswers {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    DefaultInsertPrefs();
  }
  // No dialogs unless a test asks for them; local palettes of 256 colours, dithered.
  static void DefaultInsertPrefs() {
    SetPref("sqdi", 0);
    SetPref("sldi", 0);
    SetPref("bitd", 8);
    SetPref("dthr", 1);
    SetPref("dtra", 0);
    SetPref("pal1", 1);
    SetPref("pal2", 0);
    SetPref("pal4", 0);
    SetPref("algn", 0);
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    ActionTest::TearDown();
  }

  // Runs the insertion as its creators do; whether it was posted.
  static bool Insert(CGIFDoc* doc, CKLInsertAction* action) {
    action->InsertFrames();
    if (action->ShouldPost() == 0) {
      delete action;
      return false;
    }
    doc->PostAction(action);
    return true;
  }

  static QvGIFGlobalInfo& Global(CGIFDoc* doc) { return CKLPaletteModify::GlobalRecord(*doc->GetAnimPtr()); }

  // Gives the document a global palette of n entries and puts frames 1 and 3 on it.
  static void UseGlobal(CGIFDoc* doc, u32 n) {
    QvGIFGlobalInfo& global = Global(doc);
    global.mGlobalCTFlag = 1;
    global.mGlobalCT = palettetest::Table(n, 40);
    global.mGlobalCTSizeRead = u16(n);
    for (u32 k = 1; k < doc->GetAnimPtr()->GetCount(); k += 2) {
      Record(doc, k).mLocalCTFlag = 0;
      *Frame(doc, k).GetImagePtr()->GetColorTablePtr() = global.mGlobalCT;
    }
  }

  // Every palette copy, place and pixel of the document (not the selection).
  static std::string State(CGIFDoc* doc) {
    const QvGIFGlobalInfo& global = Global(doc);
    QvAnimation* animation = doc->GetAnimPtr();
    std::string out = "screen " + std::to_string(animation->GetGlobalWidth()) + "x" +
                      std::to_string(animation->GetGlobalHeight()) + " G" + std::to_string(global.mGlobalCTFlag) +
                      " n" + std::to_string(global.mGlobalCTSizeRead) + " " + Hex(global.mGlobalCT);
    for (u32 k = 0; k < animation->GetCount(); ++k) {
      QvGIFFrame& frame = Frame(doc, k);
      const QvGIFFrameInfo& record = Record(frame);
      QvImageLock lock(*frame.GetImagePtr());
      out += "\nF" + std::to_string(k) + " at " + std::to_string(record.mLeft) + "," + std::to_string(record.mTop) +
             " L" + std::to_string(record.mLocalCTFlag) + " " + Hex(record.mLocalCT) + " own " +
             Hex(*frame.GetImagePtr()->GetColorTablePtr()) + " px " +
             Hex(lock.Pixels(), frame.GetImagePtr()->GetRowBytes() * frame.GetHeight());
    }
    return out;
  }

  // Undo gives back `before`, redo what the insertion made, and undo `before` again.
  static void ExpectUndoAndRedo(CGIFDoc* doc, const std::string& before) {
    ActionTest::ExpectUndoAndRedo(doc, before, &State);
  }

  static void Close(CGIFDoc* doc) {
    doc->PostAction(nullptr);
    delete doc;
  }

  // A dialog that appears is cancelled, so an insertion that asked would not be posted.
  void CancelAnyDialog() {
    Answer({[] { Escape(); }});
  }

  // Answers every alert with Return as soon as it is drawn; with a name, the first is saved as that
  // screen first.
  void AnswerAlerts(const std::string& screen = "") {
    desk::SetPresentHook([seen = ShownAlerts().size(), shot = screen]() mutable {
      if (ShownAlerts().size() == seen) return;
      seen = ShownAlerts().size();
      if (!shot.empty()) DialogAnswers::Shoot(shot);
      shot.clear();
      DialogAnswers::Host().PostSpecialKey(host::kCharReturn);
    });
  }

  static LArray* Files(const std::vector<fs::path>& paths) {
    auto* files = new LArray(sizeof(FSSpec));
    for (const fs::path& path : paths) {
      FSSpec spec{};
      FSSpecFromPath(path.c_str(), &spec);
      files->AddItem(&spec);
    }
    return files;
  }
};

}  // namespace inserttest
