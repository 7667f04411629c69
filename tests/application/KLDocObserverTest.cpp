// The document's observers: the order each hears a change in, and lifetimes on either side (an
// observer or a document going first, observers added and removed while a notification runs).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DocModelTestSupport.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLDocObserver.h"

namespace {

// Writes "name:notification" to a log shared by several observers, and may run something of the
// test's own when it hears frames changed.
class Named : public KLDocObserver {
 public:
  Named(std::string name, std::string& log) : mName(std::move(name)), mLog(log) {}
  void LogicalSizeChanged(CGIFDoc&) override { Add("size"); }
  void FrameCountChanged(CGIFDoc&) override { Add("count"); }
  void BackgroundChanged(CGIFDoc&) override { Add("background"); }
  void PaletteChanged(CGIFDoc&) override { Add("palette"); }
  void FramesChanged(CGIFDoc&, const KLFramesChange&) override {
    Add("frames");
    if (onFrames) onFrames();
  }
  std::function<void()> onFrames;

 private:
  void Add(const std::string& what) { mLog += (mLog.empty() ? "" : " ") + mName + ":" + what; }
  std::string mName;
  std::string& mLog;
};

class KLDocObserverTest : public docmodel::DocModelTest {
 protected:
  static KLDocChange Everything() {
    KLDocChange change;
    change.logicalSize = change.frameCount = change.background = change.palette = change.frames = true;
    return change;
  }
  static KLDocChange FramesOnly() {
    KLDocChange change;
    change.frames = true;
    return change;
  }
  std::string mLog;
};

TEST_F(KLDocObserverTest, EachObserverHearsTheWholeChangeInOrderBeforeTheNextOneHearsIt) {
  CGIFDoc* doc = MakeDoc(1);
  doc->RemoveObserver(&mObserver);
  Named first("a", mLog), second("b", mLog);
  doc->AddObserver(&first);
  doc->AddObserver(&second);
  doc->AddObserver(&first);  // once only
  doc->NotifyChanged(Everything());
  EXPECT_EQ(mLog,
            "a:size a:count a:background a:palette a:frames "
            "b:size b:count b:background b:palette b:frames");
  mLog.clear();
  KLDocChange some;
  some.frameCount = some.palette = true;
  doc->NotifyChanged(some);
  EXPECT_EQ(mLog, "a:count a:palette b:count b:palette") << "what did not change is not told";
}

TEST_F(KLDocObserverTest, AnObserverOrADocumentMayGoFirst) {
  CGIFDoc* doc = MakeDoc(1);
  CGIFDoc* other = MakeDoc(1);
  {
    Named gone("gone", mLog);
    doc->AddObserver(&gone);
    other->AddObserver(&gone);
  }
  doc->NotifyChanged(FramesOnly());
  other->NotifyChanged(FramesOnly());
  EXPECT_EQ(mLog, "") << "a destroyed observer hears nothing";

  auto stays = std::make_unique<Named>("stays", mLog);
  doc->AddObserver(stays.get());
  other->AddObserver(stays.get());
  mDocs.clear();
  // The documents are gone; the observer leaves nothing behind (the sanitizer build checks).
  stays.reset();
  EXPECT_EQ(mLog, "");
}

TEST_F(KLDocObserverTest, ObserversAddedOrRemovedWhileANotificationRunsHearOnlyWhatFollows) {
  CGIFDoc* doc = MakeDoc(1);
  doc->RemoveObserver(&mObserver);
  Named a("a", mLog), b("b", mLog), c("c", mLog), late("late", mLog);
  doc->AddObserver(&a);
  doc->AddObserver(&b);
  doc->AddObserver(&c);
  // a takes b off and adds late; b is not called, late hears the next change only.
  a.onFrames = [&] {
    doc->RemoveObserver(&b);
    doc->AddObserver(&late);
  };
  doc->NotifyChanged(FramesOnly());
  EXPECT_EQ(mLog, "a:frames c:frames");

  mLog.clear();
  a.onFrames = nullptr;
  c.onFrames = [&] { doc->RemoveObserver(&c); };  // an observer leaving as it hears
  doc->NotifyChanged(FramesOnly());
  EXPECT_EQ(mLog, "a:frames c:frames late:frames");
  EXPECT_FALSE(doc->HasObserver(&c));
  EXPECT_TRUE(doc->HasObserver(&late));

  mLog.clear();
  doc->NotifyChanged(FramesOnly());
  EXPECT_EQ(mLog, "a:frames late:frames");
}

}  // namespace
