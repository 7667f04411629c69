#pragma once
// The editing canvas: shows the current frame of its animation at a magnification, with a
// background colour and onion skin. For now it keeps that state without drawing it.

#include "application/controls/CQvToolManager.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvGeometry.h"

class QvAnimation;

// Sent to the canvas's attachments before the current frame changes; an attachment vetoes it.
inline constexpr MessageT msg_KLFrameChanging = 30005;

class CQvFrameView : public LView, public CQvToolManager {
 public:
  enum : ClassIDT { class_ID = FourCC("CFrV") };

  static constexpr u8 kMagnification1to1 = 4;
  static constexpr u8 kMaxMagnification = 8;

  explicit CQvFrameView(LStream* stream) : LView(stream), mBackgroundColor(sDefaultBackgroundColor) {}

  // Not owned.
  void SetAnimation(QvAnimation* animation) { mAnimation = animation; }
  QvAnimation* GetAnimation() const { return mAnimation; }

  u32 GetCurrentFrame() const { return mCurrentFrame; }
  // False without an animation, for an index outside its frames, when the index is current already
  // or when an attachment refuses the change.
  bool SetCurrentFrame(long index);
  u8 GetMagnification() const { return mMagnification; }
  u8 GetOnionSkinningMode() const { return mOnionSkinningMode; }
  void SetOnionSkinningMode(u8 mode);
  const QvRGBColor& GetBackgroundColor() const { return mBackgroundColor; }
  void SetBackgroundColor(const QvRGBColor& color);
  static void SetDefaultBackgroundColor(const QvRGBColor& color) { sDefaultBackgroundColor = color; }
  static const QvRGBColor& GetDefaultBackgroundColor() { return sDefaultBackgroundColor; }
  void RegenGWorld() {}

  bool MouseToImagePoint(QvIntPoint32&) override { return false; }

 private:
  QvAnimation* mAnimation = nullptr;
  u32 mCurrentFrame = 0;
  u8 mMagnification = kMagnification1to1;
  u8 mOnionSkinningMode = 0;
  QvRGBColor mBackgroundColor;

  static QvRGBColor sDefaultBackgroundColor;
};
