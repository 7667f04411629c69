/*
 * Makes and shows a frame row's thumbnail. CreateIcon, called by the generator in idle time, makes
 * a 32-bit offscreen the size of the pane once and reuses it. It fills the offscreen mid grey,
 * paints the scaled logical screen in the document's background colour and draws the scaled frame
 * at its place. DrawSelf only copies that offscreen, or erases to white before it exists, then
 * frames the pane.
 */
#include "application/controls/CQvImageIcon.h"

#include <algorithm>
#include <cstring>

#include "application/actions/CQvKLAction.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/CQvImageIconGenerator.h"
#include "application/controls/StOffscreenDrawing.h"
#include "platform/framework/UDrawingState.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

constexpr u8 kSurroundGrey = 128;

}  // namespace

CQvImageIcon::CQvImageIcon(const SPaneInfo& paneInfo, QvAnimation* animation, u32 frameIndex,
                           CQvImageIconGenerator* generator)
    : LPane(paneInfo), mGenerator(generator), mAnimation(animation), mFrameIndex(frameIndex) {
  // White until the generator reaches it, which makes its pixels: a document of many frames opens
  // without first making a picture for each.
  if (mGenerator != nullptr) mGenerator->AddIcon(this);
}

u8* CQvImageIcon::Pixels(std::size_t& outRowBytes) const {
  // Needs mOffscreen to exist: only CreateIcon calls it, and only after making it.
  PixMapHandle map = GetGWorldPixMap(mOffscreen->GetMacGWorld());
  if (map == nullptr || *map == nullptr || GetPixBaseAddr(map) == nullptr) QV_THROW(kQvErrInternal);
  outRowBytes = std::size_t(GetPixRowBytes(map));
  return reinterpret_cast<u8*>(GetPixBaseAddr(map));
}

CQvImageIcon::~CQvImageIcon() = default;

void CQvImageIcon::ListenToMessage(MessageT message, void* ioParam) {
  if (message != msg_KLRegenThumbnails) return;
  auto* animation = static_cast<QvAnimation*>(ioParam);
  // A null parameter keeps the current animation. Either way the rendering is queued in the
  // generator by frame index, not done here.
  if (animation != nullptr && animation != mAnimation) SetAnimPtr(animation);
  if (mGenerator != nullptr) mGenerator->RegenIcon(mFrameIndex);
}

void CQvImageIcon::CalcIconSizeAndPos(QvImage* frame, SDimension16& screenSize, Point& screenPos,
                                      SDimension16& frameSize, Point& framePos) const {
  QV_THROW_IF_NULL(mAnimation, kQvErrInternal);
  auto* record = frame ? dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo()) : nullptr;
  QV_THROW_IF_NULL(record, kQvErrInternal);
  const float w = float(mFrameSize.width), h = float(mFrameSize.height);
  const float gw = float(mAnimation->GetGlobalWidth()), gh = float(mAnimation->GetGlobalHeight());
  // An empty screen has no scale to fit.
  if (gw <= 0 || gh <= 0) QV_THROW(kQvErrInternal);
  // The smaller scale fits the whole screen. In a 32 x 32 pane a 100 x 50 screen gives sx 0.32 and
  // sy 0.64, so s is 0.32 and the screen shows as 32 x 16.
  const float sx = w / gw, sy = h / gh, s = std::min(sx, sy);
  // sy above sx means the width limits, so the screen spans the full width and the slack goes to v
  // (Point's first member), centring it vertically: 8 in the example. Otherwise it spans the
  // height and is centred horizontally.
  if (sy > sx) {
    screenSize = {mFrameSize.width, SInt16(std::max(1.0f, gh * sx))};
    screenPos = {SInt16((mFrameSize.height - screenSize.height) / 2), 0};
  } else {
    screenSize = {SInt16(std::max(1.0f, gw * sy)), mFrameSize.height};
    screenPos = {0, SInt16((mFrameSize.width - screenSize.width) / 2)};
  }
  // Each frame side is kept between 1 pixel and the screen's side. The float-to-integer casts
  // truncate.
  const auto fit = [](float v, SInt16 limit) { return SInt16(std::min(float(limit), std::max(1.0f, v))); };
  frameSize = {fit(float(frame->GetWidth()) * s, screenSize.width),
               fit(float(frame->GetHeight()) * s, screenSize.height)};
  // Continuing the example, a frame at left 10 and top 5 lands at h 3 and v 1 + 8 = 9.
  framePos = {SInt16(SInt32(float(record->mTop) * s) + screenPos.v),
              SInt16(SInt32(float(record->mLeft) * s) + screenPos.h)};
}

void CQvImageIcon::CreateIcon() {
  if (mAnimation == nullptr) return;
  if (mFrameIndex >= mAnimation->GetCount()) QV_THROW(kQvErrParam);
  if (!mOffscreen) {
    try {
      // Any failure making the offscreen is reported as kQvErrMemory.
      mOffscreen = std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32);
    } catch (...) {
      QV_THROW(kQvErrMemory);
    }
  }
  auto* frame = dynamic_cast<QvGIFFrame*>(mAnimation->GetFrame(mFrameIndex));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  SDimension16 screenSize, frameSize;
  Point screenPos, framePos;
  CalcIconSizeAndPos(frame, screenSize, screenPos, frameSize, framePos);
  std::unique_ptr<QvRGBImage> scaled(frame->CreateIcon(u32(frameSize.width), u32(frameSize.height)));
  QV_THROW_IF_NULL(scaled, kQvErrMemory);

  std::size_t rowBytes = 0;
  u8* base = Pixels(rowBytes);
  const SInt32 width = mFrameSize.width, height = mFrameSize.height;
  // Every byte, the pad byte included, becomes grey, so the area outside the screen needs no pass
  // of its own.
  std::memset(base, kSurroundGrey, rowBytes * std::size_t(height));

  QvRGBColor background{255, 255, 255};
  // A non-zero user value is read as the address of the document's background colour.
  if (mAnimation->GetUserValue() != 0) background = *reinterpret_cast<const QvRGBColor*>(mAnimation->GetUserValue());
  for (SInt32 y = screenPos.v; y < std::min<SInt32>(height, screenPos.v + screenSize.height); ++y) {
    for (SInt32 x = screenPos.h; x < std::min<SInt32>(width, screenPos.h + screenSize.width); ++x) {
      u8* pixel = base + std::size_t(y) * rowBytes + std::size_t(x) * 4;
      pixel[1] = background.red;
      pixel[2] = background.green;
      pixel[3] = background.blue;
    }
  }
  // A frame placed partly or wholly beyond the square shows only what falls inside it.
  if (framePos.h >= width || framePos.v >= height || framePos.h < 0 || framePos.v < 0) return;
  const u32 shownW = u32(std::min<SInt32>(frameSize.width, width - framePos.h));
  const u32 shownH = u32(std::min<SInt32>(frameSize.height, height - framePos.v));
  // Writes 4 bytes a pixel into bytes 1, 2 and 3, the layout the background fill uses. Nothing is
  // drawn on screen here: the generator draws the pane after this returns.
  scaled->DrawAsRGB(QvUnsRect32{0, 0, shownH, shownW}, QvUnsPoint32{u32(framePos.h), u32(framePos.v)}, u32(rowBytes), 4,
                    1, 2, 3, base);
}

void CQvImageIcon::DrawSelf() {
  Rect frame;
  CalcLocalFrameRect(frame);
  const bool selected =
      mAnimation != nullptr && mFrameIndex < mAnimation->GetCount() && mAnimation->FrameIsSelected(mFrameIndex);
  StColorPenState saved;
  StColorPenState::Normalize();
  if (mOffscreen) {
    mOffscreen->SetBounds(frame);
    // The offscreen's bounds are moved to the pane's local frame before copying. The copy is
    // dithered when the main screen is not direct colour.
    StOffscreenDrawing::CopyToFrame(*mOffscreen, GetMacPort(), frame, QvInTrueColorMode() ? srcCopy : ditherCopy);
  } else {
    EraseRect(&frame);  // white, the normal pen's background
  }
  // The border grows outward from the image: 2 pixels for a selected frame, 1 otherwise.
  const SInt16 out = selected ? 2 : 1;
  InsetRect(&frame, SInt16(-out), SInt16(-out));
  // The border lies outside the pane: draw it within the row rather than the pane's own frame.
  if (mSuperView != nullptr) {
    Rect row;
    mSuperView->CalcRevealedRect(row);
    // The row's revealed rectangle is in port coordinates and is turned into local ones before
    // clipping.
    Point topLeft{row.top, row.left}, bottomRight{row.bottom, row.right};
    PortToLocalPoint(topLeft);
    PortToLocalPoint(bottomRight);
    Rect clip{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    SectRect(&clip, &frame, &clip);
    ClipRect(&clip);
  }
  PenSize(out, out);
  FrameRect(&frame);
}
