/*
 * Turns stored preferences into the starting settings of new documents, and moves a saved window
 * rectangle onto the screen before a window takes it.
 */
#include <algorithm>

#include "application/app/CKinoloopApp.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

void CKinoloopApp::SetNewDocumentDefaults() {
  // Each background component is read in 0–255; a value outside that range gives 255.
  auto low = [](u32 key) { return u8(GetPrefLong(key, 0, 255, 255)); };
  CGIFDoc::SetDefaultBackgroundColor({low(FourCC("bgre")), low(FourCC("bggr")), low(FourCC("bgbl"))});

  QvGIFGlobalInfo global;
  // A 'pal1' of zero turns the global colour table on; any other value turns it off.
  global.mGlobalCTFlag = GetPrefLong(FourCC("pal1"), INT32_MIN, INT32_MAX, 0) == 0 ? 1 : 0;
  // 0 in 'bitd' means "a colour count" for inserted frames; a resolution must be 1 to 8 bits.
  global.mColorResolution = u8(GetPrefLong(FourCC("bitd"), 1, 8, 8));
  // 0 means no looping, 1 loops forever (count 0), and 2 loops 'lval' times (5 by default). Any
  // other value turns looping on and leaves the count as the record had it.
  switch (GetPrefLong(FourCC("loop"), INT32_MIN, INT32_MAX, 0)) {
    case 0:
      global.mLoopingFlag = 0;
      break;
    case 1:
      global.mLoopingFlag = 1;
      global.mLoopCount = 0;
      break;
    case 2:
      global.mLoopingFlag = 1;
      global.mLoopCount = u16(GetPrefLong(FourCC("lval"), INT32_MIN, INT32_MAX, 5));
      break;
    default:
      global.mLoopingFlag = 1;
      break;
  }
  CGIFDoc::SetDefaultGlobalInfo(global);

  QvGIFFrameInfo* frame = QvGIFFrame::GetDefaultFrameInfoPtr();
  // The fallback of -1 lies outside 0–3, so a missing or invalid 'dsps' keeps the frame's current
  // disposal.
  const i32 disposal = GetPrefLong(FourCC("dsps"), 0, 3, -1);
  if (disposal >= 0) frame->mDisposal = QvGIFDisposal(disposal);
  frame->mUserInputFlag = GetPrefLong(FourCC("rudm"), INT32_MIN, INT32_MAX, 0) != 0 ? 1 : 0;
  frame->mDelay = u16(GetPrefLong(FourCC("dltm"), INT32_MIN, INT32_MAX, 10));
}

bool CKinoloopApp::FitSavedRect(Rect& rect, const Rect& screen) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // For example, with a screen spanning 0–640, a start of 600 and a size of 100 moves to 540. A
  // size of 700 would give -60, which std::max raises to 0.
  auto place = [](int start, int size, int low, int high) {
    // Whole when it fits; otherwise its start (title bar, close box) stays on the screen.
    if (start + size > high) start = high - size;
    return std::max(start, low);
  };
  const int left = place(rect.left, width, screen.left, screen.right);
  const int top = place(rect.top, height, screen.top, screen.bottom);
  rect = {SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
  return true;
}
