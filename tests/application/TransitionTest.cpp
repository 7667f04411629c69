// Transitions: the frames rendered as playback shows them, the effect dialog with their previews
// and the frame-count question, what each way out of them answers, and a transition into a partial
// frame chosen from the menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "ImportFilesSupport.h"
#include "RunningAppTest.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLTransitionCommand.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CQvFrameList.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/movies/QTAtoms.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/GIFPlayback.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "support/MenuPoints.h"

using namespace importtest;

namespace {

using Step = DialogAnswers::Step;

// A frame of palette indices (digits, rows separated by '/') over red 0, green 1 and blue 2.
QvGIFFrame* MakeFrame(const std::string& indices, u16 left, u16 top, int transparent = -1) {
  const std::vector<std::string> rows = importtest::detail::Rows(indices);
  QvColorTable table(3);
  table.SetTableColor(0, 255, 0, 0);
  table.SetTableColor(1, 0, 255, 0);
  table.SetTableColor(2, 0, 0, 255);
  QvIndexedImage image(u32(rows[0].size()), u32(rows.size()), &table, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    for (u32 y = 0; y < rows.size(); ++y)
      for (u32 x = 0; x < rows[y].size(); ++x) lock.Pixels()[y * image.GetRowBytes() + x] = u8(rows[y][x] - '0');
  }
  QvGIFFrame::SetupFormatInfo(&image);
  auto* frame = new QvGIFFrame(&image);
  auto* record = static_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  record->mLeft = left;
  record->mTop = top;
  if (transparent >= 0) frame->SetTransparencyToIndex(u8(transparent));
  return frame;
}

class TransitionTest : public RunningAppTest, public DialogAnswers {
 protected:
  using DialogAnswers::Click;

  // An 8 x 6 document on white: a frame with a transparent pixel, and one reaching past the
  // screen's bottom right corner.
  CGIFDoc* MakeDoc() {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    doc->SetBackgroundColor({255, 255, 255});
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(8, 6);
    animation->Append(MakeFrame("010/000", 2, 1, 1), 1);
    animation->Append(MakeFrame("222/222/222", 6, 4), 1);
    return doc;
  }

  struct Answered {
    bool confirmed = false;
    Handle description = reinterpret_cast<Handle>(1);
    u32 count = 99;
    u32 deactivations = 1;
  };
  Answered RunDialog(CGIFDoc* doc, const std::vector<Step>& steps) {
    std::unique_ptr<QvGWorldImage> from(doc->RenderFrameAsGWorld(0)), to(doc->RenderFrameAsGWorld(1));
    QvImage* images[2] = {from.get(), to.get()};
    Answer(steps);
    Answered a;
    a.confirmed = DoQTEffectDialog(2, 8, 6, images, &a.description, &a.count);
    a.deactivations = UDesktop::GetDeactivateCount();
    if (a.description) QTDisposeAtomContainer(reinterpret_cast<QTAtomContainer>(a.description));
    return a;
  }
};

}  // namespace

TEST_F(TransitionTest, AFrameIsRenderedAsPlayedAndCutAtTheScreensEdges) {
  CGIFDoc* doc = MakeDoc();
  std::unique_ptr<QvGWorldImage> first(doc->RenderFrameAsGWorld(0));
  EXPECT_EQ(Letters(*first), "WWWWWWWW/WWRWRWWW/WWRRRWWW/WWWWWWWW/WWWWWWWW/WWWWWWWW");
  // Over the first frame, which it leaves in place.
  std::unique_ptr<QvGWorldImage> second(doc->RenderFrameAsGWorld(1));
  EXPECT_EQ(Letters(*second), "WWWWWWWW/WWRWRWWW/WWRRRWWW/WWWWWWWW/WWWWWWBB/WWWWWWBB");
  // Cleared to the background once shown, the first frame leaves nothing behind.
  doc->SetBackgroundColor({255, 255, 255});
  Record(*static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(0)))->mHasGraphicControl = 1;
  Record(*static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(0)))->mDisposal = kGIFDisposalBackground;
  second.reset(doc->RenderFrameAsGWorld(1));
  EXPECT_EQ(Letters(*second), "WWWWWWWW/WWWWWWWW/WWWWWWWW/WWWWWWWW/WWWWWWBB/WWWWWWBB");
  // A frame over the whole screen without transparency shows alone, and so does a frame after it
  // over what it leaves.
  doc->GetAnimPtr()->Append(MakeFrame("00000000/01111110/01222210/01222210/01111110/00000000", 0, 0), 1);
  doc->GetAnimPtr()->Append(MakeFrame("2", 3, 0), 1);
  std::unique_ptr<QvGWorldImage> full(doc->RenderFrameAsGWorld(2));
  EXPECT_EQ(Letters(*full), "RRRRRRRR/RGGGGGGR/RGBBBBGR/RGBBBBGR/RGGGGGGR/RRRRRRRR");
  std::unique_ptr<QvGWorldImage> after(doc->RenderFrameAsGWorld(3));
  EXPECT_EQ(Letters(*after), "RRRBRRRR/RGGGGGGR/RGBBBBGR/RGBBBBGR/RGGGGGGR/RRRRRRRR");
  try {
    delete doc->RenderFrameAsGWorld(4);
    ADD_FAILURE() << "a frame past the last";
  } catch (const QvErrorCode& e) {
    EXPECT_NE(e.GetErrorCode(), 0u);
  }
}

TEST_F(TransitionTest, TheEffectDialogShowsBothFramesAndTheCountProposesTheLastOneAccepted) {
  CGIFDoc* doc = MakeDoc();
  std::string proposed;
  Answered a = RunDialog(doc, {[] { Shoot("transition_effect_dialog"); }, [] { Return(); },
                               [&] { proposed = Text(2), SetText(2, "4"), Return(); }});
  EXPECT_TRUE(a.confirmed);
  EXPECT_NE(a.description, nullptr);
  EXPECT_EQ(a.count, 4u);
  EXPECT_EQ(a.deactivations, 0u);
  EXPECT_FALSE(proposed.empty());

  a = RunDialog(doc, {[] { Return(); }, [&] { proposed = Text(2), Return(); }});
  EXPECT_TRUE(a.confirmed);
  EXPECT_EQ(proposed, "4");
  EXPECT_EQ(a.count, 4u);
}

TEST_F(TransitionTest, CancellingEitherQuestionAnswersNothing) {
  CGIFDoc* doc = MakeDoc();
  const std::vector<std::vector<Step>> ways = {
      {[] { Escape(); }},
      {[] { Return(); }, [] { Escape(); }},
  };
  for (const auto& steps : ways) {
    const Answered a = RunDialog(doc, steps);
    EXPECT_FALSE(a.confirmed);
    EXPECT_EQ(a.description, nullptr);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.deactivations, 0u) << "the desktop is active again";
  }
}

namespace {

// The screens a viewer shows after each frame of the document, once through.
std::vector<Screen> PlayedScreens(CGIFDoc* doc) {
  QvAnimation& animation = *doc->GetAnimPtr();
  std::vector<Layer> layers = LayersOf(animation);
  for (u32 i = 0; i < animation.GetCount(); ++i) {
    if (!Record(*static_cast<QvGIFFrame*>(animation.GetFrame(i)))->mHasGraphicControl) layers[i].disposal = 0;
  }
  return Play(animation.GetGlobalWidth(), animation.GetGlobalHeight(), layers, Pack(*doc->GetBackgroundColor()));
}

class TransitionCommandTest : public TransitionTest {
 protected:
  // The Animation menu's place in the menu bar.
  static SInt16 AnimationMenuIndex() {
    for (SInt16 i = 0; GetMenuInBarAt(i) != nullptr; ++i) {
      if (mnu::InfoOf(GetMenuInBarAt(i))->id == 133) return i;
    }
    return -1;
  }
};

}  // namespace

// A partial frame over a full one: the transition runs from the first frame as shown to the second
// as shown over it, and the second frame and those after it, which draw over the transition's last
// frame, show as they did.
TEST_F(TransitionCommandTest, IntoAPartialFrameTheFramesAfterItPlayAsBefore) {
  const std::string path = std::string(KINO_TEST_DATA) + "/gif/partial-frame.gif";
  FSSpec spec{};
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  ASSERT_TRUE(Settle());
  mApp->OpenDocument(&spec);
  ASSERT_TRUE(Settle());
  auto* doc = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  const std::vector<Screen> before = PlayedScreens(doc);

  ClickFrameRow(0);
  ClickFrameRow(1, host::kModShift);
  const u32 w = 120, h = 90;
  // Wipe Right, two down from the first effect, in 4 frames, on the palettes proposed.
  ASSERT_TRUE(RunScript({[&] {
    ChooseMenuItem(AnimationMenuIndex(), 16);
    Host().PostSpecialKey(host::kCharDown), Host().PostSpecialKey(host::kCharDown), Return();
    Host().PostKey("4"), Return();
    // The palette options as proposed.
    Return();
  }}));
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 7u);

  const std::vector<Screen> after = PlayedScreens(doc);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[0]) << "the wipe starts on the first frame as shown";
  // The wipe's last frame, three quarters of the way: the second frame as shown over the first on
  // the left, the first on the right.
  size_t wrong = 0;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) wrong += after[4][y * w + x] != before[x < w * 3 / 4 ? 1 : 0][y * w + x];
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(after[5], before[1]) << "the second frame shows as it did";
  EXPECT_EQ(after[6], before[2]) << "the third frame shows as it did";
}
