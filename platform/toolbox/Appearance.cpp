/*
 * Maps theme brushes, text colours and fonts onto fixed look:: colours and fonts, and applies them
 * to the current port. A drawing state is a heap record of the port's colours, background pattern,
 * pen and text settings. GetThemeDrawingState allocates and fills one; SetThemeDrawingState writes
 * it back and optionally deletes it. DrawThemeTextBox captures the same record around its own font
 * changes, so the caller's port settings are back as they were after it draws. The hilite colour
 * can be overridden for tests.
 */
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"

// The record a ThemeDrawingState points to. The caller owns it until SetThemeDrawingState with
// disposeNow, or DisposeThemeDrawingState, deletes it.
struct ThemeDrawingStateRecord {
  RGBColor fore;
  RGBColor back;
  Pattern backPattern;
  PenState pen;
  SInt16 font;
  Style face;
  SInt16 size;
  SInt16 mode;
};

namespace {

// When set, LMGetHiliteRGB returns this instead of look::kThemeHilite.
std::optional<RGBColor> gHiliteForTesting;

std::optional<RGBColor> BrushColour(ThemeBrush brush) {
  switch (brush) {
    case kThemeBrushWhite: return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    case kThemeBrushBlack: return RGBColor{0, 0, 0};
    // Every dialog, alert, modeless and utility background, active or inactive, shares one colour.
    case kThemeBrushDialogBackgroundActive:
    case kThemeBrushDialogBackgroundInactive:
    case kThemeBrushAlertBackgroundActive:
    case kThemeBrushAlertBackgroundInactive:
    case kThemeBrushModelessDialogBackgroundActive:
    case kThemeBrushModelessDialogBackgroundInactive:
    case kThemeBrushUtilityWindowBackgroundActive:
    case kThemeBrushUtilityWindowBackgroundInactive: return look::kThemeBackground;
    // Unknown brushes give nullopt, which the callers turn into paramErr.
    default: return std::nullopt;
  }
}

std::optional<RGBColor> TextColour(ThemeTextColor color) {
  switch (color) {
    case kThemeTextColorWhite: return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    // Theme black is look's text colour, not pure black.
    case kThemeTextColorBlack:
    case kThemeTextColorDialogActive:
    case kThemeTextColorAlertActive:
    case kThemeTextColorModelessDialogActive: return look::kThemeText;
    case kThemeTextColorDialogInactive:
    case kThemeTextColorAlertInactive:
    case kThemeTextColorModelessDialogInactive: return look::kThemeTextInactive;
    default: return std::nullopt;
  }
}

std::optional<look::ThemeFont> FontOf(ThemeFontID font) {
  switch (font) {
    case kThemeSystemFont:
    // Emphasized system text is drawn like plain system text.
    case kThemeEmphasizedSystemFont: return look::kThemeSystemFont;
    case kThemeSmallSystemFont: return look::kThemeSmallSystemFont;
    case kThemeSmallEmphasizedSystemFont: return look::kThemeSmallEmphasizedFont;
    case kThemeViewsFont:
    case kThemeApplicationFont: return look::kThemeViewsFont;
    case kThemeLabelFont: return look::kThemeLabelFont;
    default: return std::nullopt;
  }
}

SInt16 LayoutJustification(SInt16 just) {
  switch (just) {
    case teCenter: return txt::kJustCentre;
    case teFlushRight: return txt::kJustRight;
    // teFlushLeft, teFlushDefault and any unknown value lay out flush left.
    default: return txt::kJustLeft;
  }
}

void Capture(ThemeDrawingStateRecord& state) {
  GrafPtr port = qdi::CurrentPort();
  GetForeColor(&state.fore);
  GetBackColor(&state.back);
  // The background pattern is read from the port record directly.
  state.backPattern = port->bkPat;
  GetPenState(&state.pen);
  state.font = port->txFont;
  state.face = port->txFace;
  state.size = port->txSize;
  state.mode = port->txMode;
}

void Restore(const ThemeDrawingStateRecord& state) {
  RGBForeColor(&state.fore);
  RGBBackColor(&state.back);
  BackPat(&state.backPattern);
  SetPenState(&state.pen);
  TextFont(state.font);
  TextFace(state.face);
  TextSize(state.size);
  TextMode(state.mode);
}

}  // namespace

OSStatus RegisterAppearanceClient() { return noErr; }

// The white pattern makes the background fill with the solid theme colour; the depth and
// colour-device arguments are ignored.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
  const std::optional<RGBColor> colour = BrushColour(brush);
  if (!colour) return paramErr;
  RGBBackColor(&*colour);
  BackPat(&qd.white);
  return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor color, SInt16, Boolean) {
  const std::optional<RGBColor> colour = TextColour(color);
  if (!colour) return paramErr;
  RGBForeColor(&*colour);
  return noErr;
}

OSStatus GetThemeDrawingState(ThemeDrawingState* state) {
  if (!state) return paramErr;
  *state = new (std::nothrow) ThemeDrawingStateRecord;
  if (!*state) return memFullErr;
  Capture(**state);
  return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
  if (!state) return paramErr;
  Restore(*state);
  // Without disposeNow, the record stays valid for another restore.
  if (disposeNow) delete state;
  return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
  delete state;
  return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void*) {
  // A null pointer here, like a missing box or an unknown font, gives paramErr before anything is
  // drawn.
  const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  const std::optional<look::ThemeFont> themeFont = FontOf(font);
  if (!text || !box || !themeFont) return paramErr;
  ThemeDrawingStateRecord saved;
  Capture(saved);
  TextFont(themeFont->font);
  TextSize(themeFont->size);
  TextFace(themeFont->face);
  // srcOr draws only the glyphs and leaves the background under them.
  TextMode(srcOr);
  // Only the inactive state switches to the dimmed colour; any other state draws in the caller's
  // foreground colour.
  if (state == kThemeStateInactive) RGBForeColor(&look::kThemeTextInactive);
  // Text is always truncated to the box; wrapping is left to the caller.
  txt::DrawBox(std::string_view(text), *box, LayoutJustification(just),
               txt::BoxLayout{.wrap = wrapToWidth != 0, .truncate = true});
  Restore(saved);
  return noErr;
}

void LMGetHiliteRGB(RGBColor* color) {
  // A null pointer is ignored.
  if (color) *color = gHiliteForTesting.value_or(look::kThemeHilite);
}

// A null colour removes the override.
void SetHiliteRGBForTesting(const RGBColor* color) {
  if (color) {
    gHiliteForTesting = *color;
  } else {
    gHiliteForTesting.reset();
  }
}
