#pragma once
// The editing canvas of a document window: the current frame of its animation on the logical screen,
// magnified from 1:16 to 16:1, optionally blended over a neighbouring frame (onion skin), grey around
// the logical screen and small marks at the frame's corners. It edits nothing itself: the tools are
// attachments, asked through the messages below whether to erase, mark corners, change frame or use
// onion skin, and told when a drawing into the offscreen is done.
//
// Every update renders the whole logical screen at 1:1 into a 32-bit offscreen, then copies the part
// inside the clip to the window, scaled by CopyBits; playback (an attachment) uses the same path.
//
// Coordinates: logical (the animation's screen), frame (logical minus the frame's place) and local
// (the view's image, the logical screen at the magnification). An image narrower or shorter than
// the canvas is shown centred: local coordinates then carry a slack of half the difference.

#include "application/app/KLMessages.h"
#include "application/controls/CQvToolManager.h"
#include "application/document/KLCanvas.h"
#include "platform/framework/LDragAndDrop.h"
#include "platform/framework/LView.h"
#include "platform/framework/LiveToken.h"
#include "platform/toolbox/MacDrag.h"
#include "qvcode2/base/QvGeometry.h"

class LGWorld;
class QvAnimation;
class QvGIFFrame;

class CQvFrameView;

struct FrameViewDragInfo {
  DragRef drag;
  CQvFrameView* view;
  DragItemRef item;
  u8 acceptable;
  SMouseDownEvent mouseDown;
};

class CQvFrameView : public LView, public LDragAndDrop, public CQvToolManager, public KLCanvas {
 public:
  enum : ClassIDT { class_ID = FourCC("CFrV") };

  // Steps 0 to 3 reduce (1:16 … 1:2), 4 is 1:1, 5 to 8 enlarge (2:1 … 16:1).
  using QvFrameMag = u8;
  // 0 none, 1 over the next frame (the first after the last), 2 over the previous one.
  using QvOnionSkinningMode = u8;

  static constexpr QvFrameMag kLowestMag = 0;
  static constexpr QvFrameMag kNormalMag = KLCanvas::kNormalMag;
  static constexpr QvFrameMag kHighestMag = 8;
  using KLCanvas::kLowestScaleDenom;
  static constexpr short kCornerThingSize = 6;
  static constexpr float kOnionSkinningRatio = 0.55f;
  using KLCanvas::kMaxImageSide;
  using KLCanvas::kMaxScreenSide;

  explicit CQvFrameView(LStream* stream);
  ~CQvFrameView() override;
  CQvFrameView(const CQvFrameView&) = delete;
  CQvFrameView& operator=(const CQvFrameView&) = delete;

  // Not owned. Makes the offscreen for the animation's logical screen when it has none or the size
  // changed (kQvErrTooLarge when the screen is too large to draw, or its offscreen more than the current read's
  // memory has left: see OffscreenBytes) and sizes the image for the magnification, lowering the
  // magnification when the image would pass kMaxImageSide. A failure leaves the old offscreen,
  // animation and image size. Null forgets the animation.
  void SetAnimation(QvAnimation* animation);
  // KLCanvas::OffscreenBytes.
  using KLCanvas::OffscreenBytes;
  QvAnimation* GetAnimation() const { return mAnimation; }
  u32 GetCurrentFrame() const { return mCurrentFrame; }
  QvFrameMag GetMagnification() const override { return mMagnification; }
  // Still the canvas's.
  LGWorld* GetGWorldPtr() const { return mGWorld; }
  QvOnionSkinningMode GetOnionSkinningMode() const { return mOnionSkinningMode; }
  const QvRGBColor& GetBackgroundColor() const { return mBackgroundColor; }

  // The attachments hear msg_KLFrameChanging first; false when one refuses, without an animation,
  // for an index outside its frames or the current one. Redraws at once.
  bool SetCurrentFrame(long index);
  // Takes the index its document says is current without asking the attachments or drawing (the
  // next drawing shows it): after frames were taken out. Nothing for an index outside the frames.
  void FollowFrame(u32 index);
  // SetCurrentFrame without drawing on the screen: the frame is rendered into the offscreen only
  // (when the canvas shows), as playback does with a frame passed over because a later one is due
  // already.
  bool PassOverFrame(long index);
  // A step above the highest whose image stays addressable is lowered to it (but never below the
  // current step). 27 without an animation.
  void SetMagnification(QvFrameMag magnification, u8 redraw);
  // One step about the global point (the middle of the canvas without one), keeping the logical
  // pixel under it in place; nothing when the point is outside the logical screen or at the last
  // step.
  void ZoomIn(u8, QvIntPoint32* globalPoint);
  void ZoomOut(u8, QvIntPoint32* globalPoint);
  // Both redraw at once.
  void SetOnionSkinningMode(QvOnionSkinningMode mode);
  void SetBackgroundColor(const QvRGBColor& color);
  // Something the canvas shows changed: the next drawing renders it again (also after a drawing that
  // failed).
  void RegenGWorld();

  // KLCanvas: the canvas itself, Draw(nullptr), and msg_KLFrameViewDragStart to the attachments.
  LView& GetCanvasView() override { return *this; }
  void Redraw() override { Draw(nullptr); }
  void StartFrameDrag(const SMouseDownEvent& mouseDown) override;

  // Reads false once the canvas is destroyed, for those that keep a canvas they do not own.
  std::shared_ptr<const bool> Watch() const { return mLive.Watch(); }

  static void SetDefaultBackgroundColor(const QvRGBColor& color) { sDefaultBackgroundColor = color; }
  static const QvRGBColor& GetDefaultBackgroundColor() { return sDefaultBackgroundColor; }
  static void SetDefaultOnionSkinningMode(QvOnionSkinningMode mode) { sDefaultOnionSkinningMode = mode; }
  static QvOnionSkinningMode GetDefaultOnionSkinningMode() { return sDefaultOnionSkinningMode; }

  // The image size at a step (27 without an animation, 21 for a step past kHighestMag).
  void ImageSizeForMag(QvFrameMag magnification, long& width, long& height) const;
  // The highest step whose image stays within kMaxImageSide (kHighestMag without an animation).
  QvFrameMag HighestAddressableMag() const;
  // Local to logical; true when the point lies on the logical screen. Both outputs are written.
  bool LocalToLogScr(long h, long v, long& x, long& y) const override;
  // Logical to local (21 for a step past kHighestMag).
  void LogScrToLocal(long x, long y, short& h, short& v) const;
  // Logical to a pixel of the current frame; false, outputs untouched, outside it. 27 without an
  // animation or a frame at the current index.
  bool LogScrToQvImage(u32 x, u32 y, u32& px, u32& py) const override;

  // Drawing.
  // The part of the offscreen to copy for the clip (local) and where it goes; false, source
  // untouched, when the image does not meet the clip.
  bool CalcDrawRects(const Rect& clip, QvUnsRect32& source, Rect& destination) const;
  // Renders the logical-screen area into the offscreen.
  void UpdateGWorld(Rect area);
  void DrawCornerThings();
  // The canvas's frame outside the image area, in the grey pattern.
  void DrawGrayBackground(Rect imageArea);

  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) override;
  // A notch of the wheel scrolls a line's worth, as pictures scroll in other programs: a tenth of the
  // side shown, at least kLeastWheelStep pixels, in whole scroll units (a logical pixel magnified).
  static constexpr SInt32 kLeastWheelStep = 16;
  void GetWheelStep(SPoint32& outStep) const override;
  void Click(SMouseDownEvent& event) override;

  bool MouseToImagePoint(QvIntPoint32& point) override;
  void UdpateWhileRunning(const QvUnsRect32& changed) override;

  void DoDragReceive(DragRef drag) override;
  Boolean ItemIsAcceptable(DragRef drag, DragItemRef item) override;

 protected:
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // The cursor is the attachments' business.
  void AdjustMouseSelf(Point, const EventRecord&) override {}

 private:
  // SetCurrentFrame's checks, then the index becomes the current frame; false when refused.
  bool MakeCurrentFrame(long index);
  // Draws what a new current frame changes on the canvas (the frame before was before): the grey
  // around the image stays as it was.
  void DrawFrameChange(u32 before);

  struct LocalExtent {
    i64 left, top, right, bottom;
  };

  // The centring slack of each axis.
  SPoint32 Slack() const;
  // Where a logical rectangle shows, in local coordinates and 64 bits: a reduced view's partial
  // pixels are rounded outward.
  LocalExtent LocalExtentOf(const QvUnsRect32& logical) const;
  // The current frame and its place on the logical screen (27 without one).
  QvGIFFrame* FrameAt(u32 index, QvUnsRect32& place) const;
  void DrawSelfOrPlaceholder();
  void Zoom(bool in, QvIntPoint32* globalPoint);

  QvAnimation* mAnimation = nullptr;
  u32 mCurrentFrame = 0;
  QvFrameMag mMagnification = kNormalMag;
  LGWorld* mGWorld = nullptr;
  QvRGBColor mBackgroundColor;
  QvOnionSkinningMode mOnionSkinningMode;
  // A drawing failed and was reported: until something changes the canvas shows a placeholder
  // rather than failing (and alerting) again on every update.
  bool mDrawFailed = false;
  LiveToken mLive;

  static QvRGBColor sDefaultBackgroundColor;
  static QvOnionSkinningMode sDefaultOnionSkinningMode;
};

// v moved toward zero, and up, to a multiple of m.
long QvNextLowestMultiple(long v, long m);
long QvNextHighestMultiple(long v, long m);
// Each 8-bit component widened to 16 bits.
RGBColor QvRGBToRGB(const QvRGBColor& color);
// The main screen shows direct colour.
bool QvInTrueColorMode();
