/*
 * Draws one UTF-8 line in the dialog look, and answers colour and depth questions about a graphics
 * device. McDrawString checks the bytes before it touches the port, then erases and draws with the
 * St* state objects already in place for the rest of the call. The device functions use the
 * current device when given null.
 */
#include "mccode2/McDrawString.h"

#include <cstring>

#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/ToolboxLook.h"

namespace {

// Walks lead bytes: below 0x80 stands alone, 0xC2–0xDF takes one continuation byte, 0xE0–0xEF two,
// and 0xF0–0xF4 three. Any other lead byte, or a continuation byte not of the form 10xxxxxx,
// fails.
bool IsValidUTF8(const unsigned char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    std::size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must be below n; a sequence cut
    // off at the end of the text fails.
    if (i + extra >= n) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The small system font of the desktop's look; every other theme font is drawn as the dialog font.
void UseThemeFont(UInt16 themeFontID) {
  TextFont(applFont);
  TextFace(normal);
  TextSize(themeFontID == kMcThemeSmallSystemFont ? 10 : 12);
  TextMode(srcOr);
}

GDHandle DeviceOrCurrent(GDHandle device) { return device ? device : GetGDevice(); }

}  // namespace

void McDrawString(const Rect& rect, const char* text, SInt16 themeTextColor, UInt16 themeFontID, bool active,
                  bool rightJustified) {
  const std::size_t length = text ? std::strlen(text) : 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (length > 0 && !IsValidUTF8(bytes, length)) return;
  StColorPenState colors;
  StTextState textState;
  StClipRgnState clip;
  RGBBackColor(&look::kBody);
  EraseRect(&rect);
  // Empty or null text still erases the rectangle.
  if (length == 0) return;
  clip.ClipToIntersection(rect);

  // Only black is asked for; a theme colour other than black is drawn black too.
  (void)themeTextColor;
  RGBForeColor(active ? &look::kControlText : &look::kControlTextDimmed);
  UseThemeFont(themeFontID);
  FontInfo info;
  GetFontInfo(&info);
  // TextWidth and DrawText take a 16-bit count, so longer text is cut to 32767 bytes.
  const SInt16 count = SInt16(length > 32767 ? 32767 : length);
  const SInt16 width = TextWidth(text, 0, count);
  const SInt16 h = rightJustified ? SInt16(rect.right - width) : rect.left;
  const SInt16 lineHeight = SInt16(info.ascent + info.descent);
  // Centres the line and puts the baseline below its top. For a 20-pixel-high rectangle with
  // ascent 9 and descent 3, v is top + 4 + 9.
  const SInt16 v = SInt16(rect.top + (rect.bottom - rect.top - lineHeight) / 2 + info.ascent);
  MoveTo(h, v);
  DrawText(text, 0, count);
}

bool McGDeviceIsColor(GDHandle device) {
  device = DeviceOrCurrent(device);
  return device && ((*device)->gdFlags & 1) != 0;
}

SInt16 McGDeviceDepth(GDHandle device) {
  device = DeviceOrCurrent(device);
  if (!device || !(*device)->gdPMap) return 0;
  return (*(*device)->gdPMap)->pixelSize;
}
