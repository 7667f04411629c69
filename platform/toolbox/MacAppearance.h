#pragma once
// The Appearance Manager: the theme's colours and fonts for areas and texts that the program draws
// itself, so that they match the toolbox's own dialogs and windows.

#include "platform/toolbox/MacCFString.h"
#include "platform/toolbox/Quickdraw.h"

using ThemeBrush = SInt16;
enum : ThemeBrush {
  kThemeBrushWhite = -2,
  kThemeBrushBlack = -1,
  kThemeBrushDialogBackgroundActive = 1,
  kThemeBrushDialogBackgroundInactive = 2,
  kThemeBrushAlertBackgroundActive = 3,
  kThemeBrushAlertBackgroundInactive = 4,
  kThemeBrushModelessDialogBackgroundActive = 5,
  kThemeBrushModelessDialogBackgroundInactive = 6,
  kThemeBrushUtilityWindowBackgroundActive = 7,
  kThemeBrushUtilityWindowBackgroundInactive = 8,
};

using ThemeTextColor = SInt16;
enum : ThemeTextColor {
  kThemeTextColorWhite = -2,
  kThemeTextColorBlack = -1,
  kThemeTextColorDialogActive = 1,
  kThemeTextColorDialogInactive = 2,
  kThemeTextColorAlertActive = 3,
  kThemeTextColorAlertInactive = 4,
  kThemeTextColorModelessDialogActive = 5,
  kThemeTextColorModelessDialogInactive = 6,
};

using ThemeFontID = UInt16;
enum : ThemeFontID {
  kThemeSystemFont = 0,
  kThemeSmallSystemFont = 1,
  kThemeSmallEmphasizedSystemFont = 2,
  kThemeViewsFont = 3,
  kThemeEmphasizedSystemFont = 4,
  kThemeApplicationFont = 5,
  kThemeLabelFont = 6,
};

using ThemeDrawState = UInt32;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };

// The current port's colours, pen and text settings, saved as one object.
struct ThemeDrawingStateRecord;
using ThemeDrawingState = ThemeDrawingStateRecord*;

// Does nothing: every program here gets the theme's look.
OSStatus RegisterAppearanceClient();

// The brush's colour becomes the current port's background colour (with the plain white background
// pattern), so EraseRect paints it. paramErr for a brush the theme does not have (nothing changes).
// Depth and colour flag do not matter on the layer's one 32-bit screen.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// The text colour becomes the current port's foreground colour; paramErr for an unknown one.
OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice);

// Saves the current port's colours, background pattern, pen and text settings.
OSStatus GetThemeDrawingState(ThemeDrawingState* state);
// Puts them back into the current port; with disposeNow the saved state is freed as well.
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
// Null is ignored.
OSStatus DisposeThemeDrawingState(ThemeDrawingState state);

// Draws the text in the theme font inside the box (local coordinates), glyphs only, in the port's
// foreground colour when active or pressed and in the theme's dimmed text colour when inactive.
// With wrapToWidth lines break at the box's width (and always at CR or LF). Justification takes
// TextEdit's values: teFlushDefault and teFlushLeft, teCenter, teFlushRight. What does not fit is
// left out: a line wider than the box ends at its last whole character that fits, and lines below
// the first show only when they fit whole. The port's text settings and colours are unchanged
// afterwards. paramErr (nothing drawn) for a null string or box or an unknown font.
OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void* context);

// The system's text highlight colour: a fixed light colour of the theme.
void LMGetHiliteRGB(RGBColor* color);
// For tests: another highlight colour, or the theme's own again with null.
void SetHiliteRGBForTesting(const RGBColor* color);
