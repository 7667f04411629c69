#pragma once
// The Control Manager's records, shared by its record, drawing and tracking sources and the Dialog
// Manager. Not part of the interface.

#include <string>
#include <vector>

#include "platform/toolbox/MacControls.h"

namespace ctl {

enum class Kind { kPushButton, kCheckBox, kRadioButton, kScrollBar, kSlider, kProgressBar, kPlacard, kStaticText, kPopup };

}  // namespace ctl

struct ControlRecord {
  ControlRecord* master = this;  // a ControlRef points here
  WindowPtr owner = nullptr;
  Rect bounds{};
  std::string title;
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
  SInt32 viewSize = 0;
  SInt16 procID = 0;
  ctl::Kind kind = ctl::Kind::kPushButton;
  bool autoToggle = false;
  bool visible = true;
  ControlPartCode hilite = 0;
  SRefCon refCon = 0;
  ControlActionUPP action = nullptr;
  // Pop-up menu buttons: the menu (owned when made for the control) and the title's width.
  MenuRef menu = nullptr;
  bool ownsMenu = false;
  SInt16 titleWidth = 0;
  std::string shownText;  // shown in place of the item's text when not empty
  bool indeterminate = false;
  UInt32 phase = 0;  // where an indeterminate bar's stripes stand
  bool isDefault = false;
};

namespace ctl {

// Null for anything that is not a live control.
ControlRecord* RecordOf(ControlRef control);
// Every live control, oldest first.
const std::vector<ControlRecord*>& AllControls();
inline ControlRef RefOf(ControlRecord* c) { return &c->master; }

bool Dimmed(const ControlRecord& c);
bool Vertical(const ControlRecord& c);

// Geometry of scroll bars and sliders, in the owner's local coordinates.
Rect PartRect(const ControlRecord& c, ControlPartCode part);
// The part under a point, ignoring visibility and dimming.
ControlPartCode PartAt(const ControlRecord& c, Point pt);
// The value a thumb shows when its leading edge stands `offset` pixels into its travel.
SInt32 ValueForThumbOffset(const ControlRecord& c, SInt32 offset);
// The thumb's travel in pixels (0 when it cannot move).
SInt32 ThumbTravel(const ControlRecord& c);

// What a control stands on: its window's back colour (the toolbox's grey body, white in the
// framework's windows), so a check box's title never sits in a box of another grey. Call with the
// owner's port current.
RGBColor BodyColor(WindowPtr owner);
// Draws into the owner's port (saving and restoring the drawing state) when the control is visible.
void Draw(ControlRecord& c);
// The text settings controls draw with, on the current port.
void UseControlFont();
SInt16 GetFontAscent();

}  // namespace ctl
