// Transitions: the frames rendered alone over the background colour, the effect dialog with their
// previews and the frame-count question, and what each way out of them answers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "ImportFilesSupport.h"
#include "RunningAppTest.h"
#include "application/commands/KLTransitionCommand.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/UDesktop.h"
#include "platform/movies/QTAtoms.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvIndexedImage.h"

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

TEST_F(TransitionTest, AFrameIsRenderedAloneOverTheBackgroundAndCutAtTheScreensEdges) {
  CGIFDoc* doc = MakeDoc();
  std::unique_ptr<QvGWorldImage> first(doc->RenderFrameAsGWorld(0));
  EXPECT_EQ(Letters(*first), "WWWWWWWW/WWRWRWWW/WWRRRWWW/WWWWWWWW/WWWWWWWW/WWWWWWWW");
  std::unique_ptr<QvGWorldImage> second(doc->RenderFrameAsGWorld(1));
  EXPECT_EQ(Letters(*second), "WWWWWWWW/WWWWWWWW/WWWWWWWW/WWWWWWWW/WWWWWWBB/WWWWWWBB");
  try {
    delete doc->RenderFrameAsGWorld(2);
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
