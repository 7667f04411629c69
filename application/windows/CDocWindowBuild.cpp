// Building the document window for its document: where it opens, its canvas and tools, and the
// controls wired to the document, which hears their messages.

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LEraseAttachment.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

// Clear of the tools window, which the layouts put at the screen's left edge.
constexpr i32 kWindowLeft = 72;
constexpr i32 kWindowTop = 42;
constexpr i32 kWindowStep = 16;
constexpr i32 kWindowMargin = 16;

template <class T>
T* Require(LPane* pane) {
  T* object = dynamic_cast<T*>(pane);
  if (object == nullptr) throw err_NilPointer;
  return object;
}

}  // namespace

LWindow* CDocWindow::MakeFor(CGIFDoc& doc) {
  // The tools first: a document whose tools cannot be made gets no window at all.
  std::unique_ptr<KLCanvasTools> tools(new (std::nothrow) KLCanvasTools);
  QV_THROW_IF_NULL(tools, 2);
  LWindow* made = LWindow::CreateWindow(CGIFDoc::kDocWindowID, &doc);
  QV_THROW_IF_NULL(made, 2);
  auto* window = dynamic_cast<CDocWindow*>(made);
  if (window == nullptr) {
    delete made;
    throw err_NilPointer;
  }
  window->mTools = std::move(tools);
  window->SetDocPtr(&doc);
  doc.AddObserver(window);
  return window;
}

Rect CDocWindow::BoundsFor(CGIFDoc& doc) {
  QvAnimation* animation = doc.GetAnimPtr();
  SDimension16 resourceSize{};
  GetFrameSize(resourceSize);
  // In 64 bits: a logical screen may be up to 65535 wide, beyond what a 16-bit rectangle holds.
  const i64 width = std::max<i64>(static_cast<i64>(animation->GetGlobalWidth()) + kWindowMargin, resourceSize.width);
  const i64 height =
      std::max<i64>(static_cast<i64>(animation->GetGlobalHeight()) + kWindowMargin, resourceSize.height);
  const Rect& screen = qd.screenBits.bounds;
  // Past these a window would show little more than its title bar.
  const i64 lastLeft = std::max<i64>(screen.right - kWindowMargin * 4, screen.left);
  const i64 lastTop = std::max<i64>(screen.bottom - kWindowMargin * 4, screen.top);
  const auto boundsAt = [&](i64 left, i64 top) {
    left = std::min(left, lastLeft);
    top = std::min(top, lastTop);
    return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left),
                static_cast<SInt16>(std::min<i64>(top + height, screen.bottom)),
                static_cast<SInt16>(std::min<i64>(left + width, screen.right))};
  };
  const Rect first = boundsAt(kWindowLeft, kWindowTop);

  // The other document windows, front first, and how far this window's frame reaches past its
  // content.
  std::vector<LWindow*> others;
  for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    auto* window = dynamic_cast<CDocWindow*>(LWindow::FetchWindowObject(w));
    if (window != nullptr && window != this && window->IsVisible()) others.push_back(window);
  }
  if (others.empty()) return first;
  Rect content{}, frame{};
  GetGlobalBounds(content);
  GetWindowBounds(GetMacWindow(), kWindowStructureRgn, &frame);
  // A window hides another whole when its frame covers the other's whole title bar.
  const auto hidesOne = [&](const Rect& bounds) {
    const Rect covered{SInt16(bounds.top - (content.top - frame.top)), SInt16(bounds.left - (content.left - frame.left)),
                       SInt16(bounds.bottom + (frame.bottom - content.bottom)),
                       SInt16(bounds.right + (frame.right - content.right))};
    for (LWindow* other : others) {
      Rect bar{}, common{};
      GetWindowBounds(other->GetMacWindow(), kWindowTitleBarRgn, &bar);
      if (SectRect(&covered, &bar, &common) && EqualRect(&common, &bar)) return true;
    }
    return false;
  };
  // A cascade: a step down and right from the front window, back to the top once a step would cut
  // a window that shows whole there (each new cascade half a step right of the one before, so that
  // it does not fall on the windows of the first), and on past places where it would hide another.
  Rect front{};
  others.front()->GetGlobalBounds(front);
  const bool wholeAtFirst = kWindowLeft + width <= screen.right && kWindowTop + height <= screen.bottom;
  i64 restarts = 0;
  const auto step = [&](i64& left, i64& top) {
    left += kWindowStep;
    top += kWindowStep;
    const bool cut = left + width > screen.right || top + height > screen.bottom;
    if (left > lastLeft || top > lastTop || (cut && wholeAtFirst)) {
      ++restarts;
      left = kWindowLeft + restarts * kWindowStep / 2;
      top = kWindowTop;
      if (left > lastLeft) {
        restarts = 0;
        left = kWindowLeft;
      }
    }
  };
  i64 left = front.left, top = front.top;
  step(left, top);
  const Rect candidate = boundsAt(left, top);
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i, step(left, top)) {
    const Rect bounds = boundsAt(left, top);
    if (!hidesOne(bounds)) return bounds;
  }
  return candidate;
}

void CDocWindow::ShowDocument() {
  CGIFDoc& doc = Document();
  DoSetBounds(BoundsFor(doc));
  CQvFrameView& canvas = Canvas();
  canvas.SetAnimation(doc.GetAnimPtr());

  for (LControl* control : {static_cast<LControl*>(GetPlayButton()), GetStopButton(), GetPreviousButton(),
                            GetFrameSlider(), GetNextButton()}) {
    Require<LControl>(control)->AddListener(&doc);
  }
  LControl* slider = Require<LControl>(GetFrameSlider());
  for (u8 mode : {KLCanvas::kOnionPrevious, KLCanvas::kOnionNone, KLCanvas::kOnionNext}) {
    Require<LControl>(GetOnionButton(mode))->AddListener(&doc);
  }
  Require<CPicRadioButton>(GetOnionButton(doc.GetOnionSkinningMode()))->SetValueQuietly(1);
  const u32 count = doc.GetAnimPtr()->GetCount();
  slider->SetMaxValue(count > 0 ? static_cast<SInt32>(count - 1) : 0);
  AddListener(&doc);

  auto* ratePopup = Require<LControl>(GetRatePopup());
  LPane* rateCaption = GetRateCaption();
  if (rateCaption == nullptr) throw err_NilPointer;
  auto* erase = new (std::nothrow) LEraseAttachment(true);
  QV_THROW_IF_NULL(erase, 2);
  rateCaption->AddAttachment(erase);
  ratePopup->AddListener(&doc);

  mTools->Attach(canvas, CKinoloopApp::GetFrameVDAndDPtr());

  Show();
  AddToWinMenu();
  RecalcTitleExtra();
}
