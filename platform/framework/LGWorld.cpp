/*
 * Wraps an offscreen graphics world: it is made and erased to white at construction, drawn into
 * between BeginDrawing and EndDrawing, and copied out with CopyImage. BeginDrawing saves the
 * current port and device only on the first call, so EndDrawing returns to the port that was
 * active before any drawing began. SetBounds keeps the pixels when only the origin moves, and
 * builds a new, erased world when the size changes.
 */
#include "platform/framework/LGWorld.h"

#include "platform/toolbox/MacErrors.h"

LGWorld::LGWorld(const Rect& bounds, SInt16 depth, GWorldFlags flags, CTabHandle colorTable, GDHandle device)
    : mBounds(bounds), mDepth(depth), mColorTable(colorTable), mDevice(device) {
  const OSErr err = NewGWorld(&mGWorld, depth, &bounds, colorTable, device, flags);
  // A null world returned with noErr still throws, as memFullErr.
  if (err != noErr || !mGWorld) throw MakeExceptionCode(err != noErr ? err : OSErr(memFullErr));
  Erase();
}

LGWorld::~LGWorld() {
  // Restores the saved port before the world is disposed.
  if (mDrawing) EndDrawing();
  DisposeGWorld(mGWorld);
}

// Fills the bounds with white inside the world, then restores whatever port and device were
// current.
void LGWorld::Erase() {
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(mGWorld, nullptr);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  EraseRect(&mBounds);
  SetGWorld(savedPort, savedDevice);
}

Boolean LGWorld::BeginDrawing() {
  if (!mDrawing) {
    GetGWorld(&mSavedPort, &mSavedDevice);
    mDrawing = true;
  }
  LockPixels(GetGWorldPixMap(mGWorld));
  SetGWorld(mGWorld, nullptr);
  return true;
}

void LGWorld::EndDrawing() {
  if (!mDrawing) return;
  mDrawing = false;
  UnlockPixels(GetGWorldPixMap(mGWorld));
  SetGWorld(mSavedPort, mSavedDevice);
}

void LGWorld::CopyImage(GrafPtr destPort, const Rect& destRect, SInt16 mode, RgnHandle maskRgn) const {
  if (!destPort) return;
  // Copies the whole bounds onto destRect, scaling when the sizes differ; a null destination does
  // nothing.
  CopyBits(GetPortBitMapForCopyBits(mGWorld), GetPortBitMapForCopyBits(destPort), &mBounds, &destRect, mode, maskRgn);
}

void LGWorld::SetBounds(const Rect& bounds) {
  const bool sameSize = bounds.right - bounds.left == mBounds.right - mBounds.left &&
                        bounds.bottom - bounds.top == mBounds.bottom - mBounds.top;
  if (sameSize) {
    if (EqualRect(&bounds, &mBounds)) return;
    // Only the coordinates change: the pixel map takes the new bounds, the port follows.
    PixMapHandle pixels = GetGWorldPixMap(mGWorld);
    // Example: bounds moving from {0,0,100,50} to {10,20,110,70} give dh 20 and dv 10.
    const SInt16 dh = SInt16(bounds.left - mBounds.left), dv = SInt16(bounds.top - mBounds.top);
    OffsetRect(&(**pixels).bounds, dh, dv);
    OffsetRect(&mGWorld->portRect, dh, dv);
    if (mGWorld->visRgn) OffsetRgn(mGWorld->visRgn, dh, dv);
    mBounds = bounds;
    return;
  }
  // A new size needs a new world, which is made before the old one is disposed so a failure leaves
  // the old world intact. The old contents are lost, and the new world is erased.
  GWorldPtr fresh = nullptr;
  const OSErr err = NewGWorld(&fresh, mDepth, &bounds, mColorTable, mDevice, 0);
  if (err != noErr || !fresh) throw MakeExceptionCode(err != noErr ? err : OSErr(memFullErr));
  const bool drawing = mDrawing;
  // While drawing is under way, the current port switches to the new world before the old one is
  // disposed.
  if (drawing) SetGWorld(fresh, nullptr);
  DisposeGWorld(mGWorld);
  mGWorld = fresh;
  mBounds = bounds;
  Erase();
}
