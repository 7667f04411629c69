#pragma once
// An offscreen that panes draw into and copy from. New pixels are erased to white. BeginDrawing
// makes the offscreen the current port (saving the port and device), EndDrawing puts them back; the
// panes' focus cache is left alone, so a pane focused before BeginDrawing stays "focused" and its
// FocusDraw does not take the port back.

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/QDOffscreen.h"

class LGWorld {
 public:
  // Throws ExceptionCode with the toolbox's error when the offscreen cannot be made.
  LGWorld(const Rect& bounds, SInt16 depth = 32, GWorldFlags flags = 0, CTabHandle colorTable = nullptr,
          GDHandle device = nullptr);
  ~LGWorld();
  LGWorld(const LGWorld&) = delete;
  LGWorld& operator=(const LGWorld&) = delete;

  GWorldPtr GetMacGWorld() const { return mGWorld; }
  void GetBounds(Rect& outBounds) const { outBounds = mBounds; }

  // Always true: the pixels never move.
  Boolean BeginDrawing();
  void EndDrawing();

  // Copies the whole offscreen into the current port's destRect (its local coordinates) with
  // CopyBits, scaling when the sizes differ.
  void CopyImage(GrafPtr destPort, const Rect& destRect, SInt16 mode = srcCopy, RgnHandle maskRgn = nullptr) const;

  // Re-bases the offscreen on new bounds: of the same size the pixels are kept under the new
  // coordinates; of another size the offscreen is made anew and erased. Throws like the
  // constructor, leaving the offscreen as it was.
  void SetBounds(const Rect& bounds);

 private:
  void Erase();

  GWorldPtr mGWorld = nullptr;
  Rect mBounds;
  SInt16 mDepth;
  CTabHandle mColorTable;
  GDHandle mDevice;
  // The port and device BeginDrawing replaced; EndDrawing without BeginDrawing does nothing.
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
  Boolean mDrawing = false;
};
