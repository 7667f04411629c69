#include "qvcode2/gif/QvGIFFrame.h"

QvGIFFrameInfo* QvGIFFrame::GetDefaultFrameInfoPtr() {
  static QvGIFFrameInfo sDefaultFormatInfo;
  return &sDefaultFormatInfo;
}
