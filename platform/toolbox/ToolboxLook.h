#pragma once
// The desktop's look, shared by the window frames, the menu bar and the menus: one set of sizes
// and colours so that every part of the screen agrees. Not part of the interface.

#include "platform/toolbox/Quickdraw.h"

namespace look {

inline constexpr SInt16 kMenuBarHeight = 20;

// Document windows: a one-pixel frame; the title bar, with its bottom line, takes 20 rows above
// the content, so a menu bar and a title bar together take 40.
inline constexpr SInt16 kTitleBarHeight = 20;
inline constexpr SInt16 kFloatTitleBarHeight = 13;
inline constexpr SInt16 kBoxSize = 11;
inline constexpr SInt16 kBoxInset = 7;
inline constexpr SInt16 kFloatBoxSize = 8;
inline constexpr SInt16 kFloatBoxInset = 3;
inline constexpr SInt16 kGrowBoxSize = 15;
inline constexpr SInt16 kModalBorder = 3;

inline constexpr SInt16 kMenuItemHeight = 18;
inline constexpr SInt16 kMenuTitlePadding = 9;
inline constexpr SInt16 kMenuTitleStart = 8;
inline constexpr SInt16 kMenuMarkWidth = 18;
inline constexpr SInt16 kMenuRightPadding = 14;
inline constexpr SInt16 kMenuKeyGap = 24;

inline constexpr RGBColor kDesktop = {0x6C6C, 0x7F7F, 0x9393};
inline constexpr RGBColor kBody = {0xE6E6, 0xE6E6, 0xE6E6};
inline constexpr RGBColor kFrameActive = {0, 0, 0};
inline constexpr RGBColor kFrameInactive = {0x8C8C, 0x8C8C, 0x8C8C};
inline constexpr RGBColor kTitleBarActive = {0xC4C4, 0xCECE, 0xDCDC};
inline constexpr RGBColor kTitleBarInactive = {0xEEEE, 0xEEEE, 0xEEEE};
inline constexpr RGBColor kTitleTextActive = {0, 0, 0};
inline constexpr RGBColor kTitleTextInactive = {0x8C8C, 0x8C8C, 0x8C8C};
inline constexpr RGBColor kBoxFill = {0xF4F4, 0xF4F4, 0xF4F4};
inline constexpr RGBColor kBoxPressed = {0x4040, 0x4040, 0x4040};
inline constexpr RGBColor kMenuBarFill = {0xF4F4, 0xF4F4, 0xF4F4};
inline constexpr RGBColor kMenuFill = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kMenuText = {0, 0, 0};
inline constexpr RGBColor kMenuTextDisabled = {0xA0A0, 0xA0A0, 0xA0A0};
inline constexpr RGBColor kMenuSeparator = {0xB4B4, 0xB4B4, 0xB4B4};
inline constexpr RGBColor kHilite = {0x2F2F, 0x4A4A, 0x6E6E};
inline constexpr RGBColor kHiliteText = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kShadow = {0x4040, 0x4040, 0x4040};
inline constexpr RGBColor kOutline = {0x2020, 0x2020, 0x2020};

// Controls, dialogs and text fields.
inline constexpr SInt16 kControlFont = applFont;
inline constexpr SInt16 kControlFontSize = 12;
inline constexpr RGBColor kControlFace = {0xF8F8, 0xF8F8, 0xF8F8};
inline constexpr RGBColor kControlFrame = {0x5A5A, 0x5A5A, 0x5A5A};
inline constexpr RGBColor kControlFrameDimmed = {0xB0B0, 0xB0B0, 0xB0B0};
inline constexpr RGBColor kControlText = {0, 0, 0};
inline constexpr RGBColor kControlTextDimmed = {0xA0A0, 0xA0A0, 0xA0A0};
inline constexpr RGBColor kControlPressed = kHilite;
inline constexpr RGBColor kControlPressedText = kHiliteText;
inline constexpr RGBColor kDefaultRing = {0x2F2F, 0x4A4A, 0x6E6E};
inline constexpr RGBColor kScrollTrack = {0xD4D4, 0xD4D4, 0xD4D4};
inline constexpr RGBColor kScrollTrackPressed = {0xA8A8, 0xA8A8, 0xA8A8};
inline constexpr RGBColor kProgressTrack = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kProgressFill = {0x4A4A, 0x7A7A, 0xB4B4};
inline constexpr RGBColor kProgressStripe = {0xA6A6, 0xC0C0, 0xDEDE};
inline constexpr RGBColor kFieldBack = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kFieldFrame = {0x7878, 0x7878, 0x7878};
inline constexpr RGBColor kTextSelection = {0xB4B4, 0xCCCC, 0xECEC};
inline constexpr RGBColor kTextSelectionInactive = {0xDCDC, 0xDCDC, 0xDCDC};

// The Appearance theme: what SetThemeBackground, SetThemeTextColor and DrawThemeTextBox paint
// with. Dialog and utility-window backgrounds are the window body, so themed areas join the
// window around them whether the window is active or not.
inline constexpr RGBColor kThemeBackground = kBody;
inline constexpr RGBColor kThemeText = kControlText;
inline constexpr RGBColor kThemeTextInactive = kControlTextDimmed;
// The system's text highlight colour (LMGetHiliteRGB): the selection colour of text fields.
inline constexpr RGBColor kThemeHilite = kTextSelection;

struct ThemeFont {
  SInt16 font;
  SInt16 size;
  Style face;
};
inline constexpr ThemeFont kThemeSystemFont = {systemFont, 12, normal};
inline constexpr ThemeFont kThemeSmallSystemFont = {applFont, 10, normal};
inline constexpr ThemeFont kThemeSmallEmphasizedFont = {applFont, 10, bold};
inline constexpr ThemeFont kThemeViewsFont = {applFont, 12, normal};
inline constexpr ThemeFont kThemeLabelFont = {applFont, 10, normal};

inline void FillColor(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  PaintRect(&r);
}

inline void FrameColor(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  FrameRect(&r);
}

// Saves the current port, pen, colours and text settings of the port it switches to, and puts
// everything back at the end of the scope.
class PortState {
 public:
  explicit PortState(GrafPtr port) {
    GetPort(&mSaved);
    SetPort(port);
    mPort = port;
    GetPenState(&mPen);
    GetForeColor(&mFore);
    GetBackColor(&mBack);
    mFont = port->txFont;
    mFace = port->txFace;
    mSize = port->txSize;
    mMode = port->txMode;
  }
  ~PortState() {
    SetPort(mPort);
    SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    TextFont(mFont);
    TextFace(mFace);
    TextSize(mSize);
    TextMode(mMode);
    SetPort(mSaved);
  }
  PortState(const PortState&) = delete;
  PortState& operator=(const PortState&) = delete;

 private:
  GrafPtr mSaved = nullptr;
  GrafPtr mPort = nullptr;
  PenState mPen{};
  RGBColor mFore{}, mBack{};
  SInt16 mFont = 0, mSize = 0, mMode = 0;
  Style mFace = 0;
};

}  // namespace look
