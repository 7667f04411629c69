// Alerts: 'ALRT' resources (or the built-in alert when one is missing) run as modal dialogs with
// their icons.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/toolbox/DialogItemList.h"
#include "platform/toolbox/DialogsInternal.h"
#include "platform/toolbox/MacControls.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/ResourceFormat.h"
#include "platform/toolbox/ResourceReader.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"

using namespace dlg;

namespace {

// Every alert RunAlert attempts is appended here, including one that could only beep. ShownAlerts
// and ClearShownAlerts read and empty it. It is built on first use as a function-local static.
std::vector<ShownAlert>& Shown() {
  static std::vector<ShownAlert> shown;
  return shown;
}

// The filter of the alert being run; the wrapper tells a filter's answer from a pressed button.
ModalFilterUPP gUserFilter = nullptr;
// Set by WrappedFilter when the caller's filter claimed the event, so RunAlert ends even though
// the hit item may not be a button.
bool gFilterEnded = false;

// Forwards to the filter of the alert being run, and records a true answer in gFilterEnded before
// passing it on to ModalDialog.
Boolean WrappedFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  if (gUserFilter && gUserFilter(dialog, event, itemHit)) {
    gFilterEnded = true;
    return true;
  }
  return false;
}


// One OK button under the ParamText texts, each non-empty one on its own line.
Dialog* MakeBuiltInAlert() {
  // Collects the markers ^0 … ^3 whose ParamText text is non-empty, one per line: with only ^0 and
  // ^2 set, the pattern is "^0\r^2".
  std::string pattern;
  for (int i = 0; i < 4; ++i) {
    const std::string marker = std::string("^") + char('0' + i);
    if (Substituted(marker).empty()) continue;
    if (!pattern.empty()) pattern += '\r';
    pattern += marker;
  }
  constexpr SInt16 kWidth = 380, kTextLeft = 68, kTextWidth = kWidth - kTextLeft - 14;
  SInt32 lines = 1;
  SInt16 lineHeight = 15;
  {
    GrafPtr port;
    GetPort(&port);
    look::PortState state(port);
    TextFont(look::kControlFont);
    TextSize(look::kControlFontSize);
    TextFace(normal);
    FontInfo info;
    GetFontInfo(&info);
    // Line height and wrapping are measured in the control font and size, plain face.
    lineHeight = SInt16(info.ascent + info.descent + info.leading);
    // The line count comes from wrapping the substituted text to the 298-pixel text width.
    lines = SInt32(txt::LineStarts(Substituted(pattern), kTextWidth).size());
  }
  // Lines are held to 1 … 20. For example, 3 lines at 15 pixels give text 45 high and an alert
  // max(45, 42) + 46 = 91 high, with the OK button from 59 to 79 and its right edge at 366.
  const SInt16 textHeight = SInt16(std::clamp<SInt32>(lines, 1, 20) * lineHeight);
  const SInt16 height = SInt16(std::max<SInt32>(textHeight, 42) + 14 + 20 + 12);
  DialogItemList items;
  items.Add(kDialogItemButton, Rect{SInt16(height - 32), SInt16(kWidth - 84), SInt16(height - 12), SInt16(kWidth - 14)},
          "OK");
  items.Add(kDialogItemStaticText | kDialogItemDisabled,
          Rect{12, kTextLeft, SInt16(12 + textHeight), SInt16(kTextLeft + kTextWidth)}, pattern);
  const Rect bounds = Placed(Rect{0, 0, height, kWidth}, kDialogPositionAlert, dBoxProc);
  const std::vector<UInt8> bytes = items.Bytes();
  return MakeDialog(bounds, std::string(), false, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0, bytes.data(),
                    bytes.size());
}

// The most lines a text box of an alert grows to, as in the built-in alert.
constexpr SInt32 kMostAlertLines = 20;

// The item's control bounds and its TextEdit destination and view rects move with its rect, so
// they stay drawn where the item is.
void MoveItemDown(Item& item, SInt16 by) {
  OffsetRect(&item.rect, 0, by);
  if (item.control) SetControlBounds(item.control, &item.rect);
  if (item.te) {
    OffsetRect(&(**item.te).destRect, 0, by);
    OffsetRect(&(**item.te).viewRect, 0, by);
  }
}

// ParamText fills an alert's texts only as it is shown, so a box laid out for one text can be too
// short for another and would cut it off. Each static text box grows to the lines its text takes;
// the items below it and the alert's bottom move down as much.
void FitTextsToTheirBoxes(Dialog& d) {
  look::PortState state(d.window);
  TextFont(look::kControlFont);
  TextSize(look::kControlFontSize);
  TextFace(normal);
  FontInfo info;
  GetFontInfo(&info);
  const SInt32 lineHeight = info.ascent + info.descent + info.leading;
  SInt32 grown = 0;
  for (size_t i = 0; i < d.items.size(); ++i) {
    Item& item = d.items[i];
    // Only static texts that have a text handle are measured.
    if (item.Kind() != kStaticTextDialogItem || !item.text) continue;
    // A negative handle size is read as an empty text.
    const std::string text = Substituted(std::string(*item.text, size_t(std::max<Size>(GetHandleSize(item.text), 0))));
    const SInt32 lines =
        std::clamp<SInt32>(SInt32(txt::LineStarts(text, item.rect.right - item.rect.left).size()), 1, kMostAlertLines);
    // For example, a box 16 high holding 3 lines at 15 pixels is 29 short; a box already tall
    // enough is left alone.
    const SInt32 missing = lines * lineHeight - (item.rect.bottom - item.rect.top);
    if (missing <= 0) continue;
    const SInt16 oldBottom = item.rect.bottom;
    item.rect.bottom = SInt16(item.rect.bottom + missing);
    for (size_t j = 0; j < d.items.size(); ++j) {
      // Items whose top is at or below the box's old bottom move down by the shortfall; items
      // beside or above it stay. A text that moves keeps its height and is still fitted in its own
      // turn.
      if (j != i && d.items[j].rect.top >= oldBottom) MoveItemDown(d.items[j], SInt16(missing));
    }
    grown += missing;
  }
  if (grown == 0) return;
  Rect bounds;
  GetWindowPortBounds(d.window, &bounds);
  // The window keeps its width and grows by the sum of all shortfalls.
  SizeWindow(d.window, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top + grown), false);
}

Dialog* MakeAlert(SInt16 alertID, DialogItemIndex& defaultItem, DialogItemIndex& cancelItem) {
  Handle templ = GetResource(FourCC("ALRT"), alertID);
  if (!templ) return nullptr;
  // The 'ALRT' layout read here is: bounds rect, 'DITL' id, default item, cancel item, position.
  ResourceReader in(*templ, size_t(std::max<Size>(GetHandleSize(templ), 0)));
  const Rect rect = in.ReadRect();
  const SInt16 itemsID = in.I16();
  defaultItem = in.I16();
  cancelItem = in.I16();
  const SInt16 position = in.I16();
  // A template that the reads do not consume exactly is rejected, and RunAlert then falls back to
  // the built-in alert.
  const bool whole = in.AtEnd();
  ReleaseResource(templ);
  // The template is released first. On rejection the out parameters have already been written, and
  // RunAlert overwrites them.
  if (!whole) return nullptr;
  Handle items = GetResource(FourCC("DITL"), itemsID);
  if (!items) return nullptr;
  Dialog* d = MakeDialog(Placed(rect, position, dBoxProc), std::string(), false, dBoxProc,
                         reinterpret_cast<WindowPtr>(-1), false, 0, reinterpret_cast<const UInt8*>(*items),
                         size_t(std::max<Size>(GetHandleSize(items), 0)));
  ReleaseResource(items);
  // Texts are fitted after the dialog exists, when the ParamText substitutions are known.
  if (d) FitTextsToTheirBoxes(*d);
  return d;
}

DialogItemIndex RunAlert(SInt16 alertID, ModalFilterUPP filter, SInt16 icon) {
  try {
    // These defaults apply only until MakeAlert reads the alert's own values.
    DialogItemIndex defaultItem = 1, cancelItem = 0;
    bool builtIn = false;
    Dialog* d = MakeAlert(alertID, defaultItem, cancelItem);
    if (!d) {
      builtIn = true;
      // The built-in alert's one OK button is both the default and the cancel item.
      defaultItem = cancelItem = 1;
      d = MakeBuiltInAlert();
    }
    ShownAlert record{alertID, icon, builtIn, {}};
    if (d) {
      for (const Item& item : d->items) {
        if (item.Kind() == kStaticTextDialogItem && item.text) {
          record.texts.push_back(Substituted(std::string(*item.text, size_t(GetHandleSize(item.text)))));
        }
      }
    }
    // Recorded before checking that a dialog exists, so a failed alert is still listed.
    Shown().push_back(record);
    if (!d) {
      SysBeep(1);
      // With no dialog at all, the alert is only a beep and answers item 1.
      return 1;
    }
    const WindowPtr window = d->window;
    d->alertIcon = icon;
    SetDialogDefaultItem(window, defaultItem);
    SetDialogCancelItem(window, cancelItem);
    DrawDialog(window);
    ShowWindow(window);

    // Saved and restored around the loop, so an alert run from inside another alert's filter does
    // not disturb the outer alert's filter.
    const ModalFilterUPP savedFilter = gUserFilter;
    const bool savedEnded = gFilterEnded;
    gUserFilter = filter;
    DialogItemIndex hit = 0;
    for (;;) {
      // Reset on each pass, so a filter's earlier true answer does not end a later pass.
      gFilterEnded = false;
      // Without a filter of the caller's, the alert's loop needs no null events.
      ModalDialog(filter ? &WrappedFilter : nullptr, &hit);
      Dialog* live = DialogOf(window);
      // A dialog that can no longer be found by its window has been closed, and this ends the
      // alert with the last hit.
      if (!live || gFilterEnded) break;
      // Only the alert's buttons end it: a click on its text does nothing.
      const Item* item = ItemOf(*live, hit);
      if (item && item->IsControl()) break;
    }
    gUserFilter = savedFilter;
    gFilterEnded = savedEnded;
    DisposeDialog(window);
    return hit;
  } catch (...) {
    // Alerts are shown from error handlers: whatever goes wrong here must not escape into them.
    return 1;
  }
}

// Rows of a 32 × 32 shape, from a centre line: the triangle of the caution icon.
void PaintTriangle(const Rect& r, const RGBColor& fill, const RGBColor& edge) {
  for (SInt16 y = 0; y < 30; ++y) {
    // Row y is 2·half wide, with half = (y + 2) / 2: 2 pixels in rows 0 and 1, and 30 in row 29.
    const SInt16 half = SInt16((y + 2) / 2);
    const Rect row = {SInt16(r.top + 1 + y), SInt16(r.left + 16 - half), SInt16(r.top + 2 + y), SInt16(r.left + 16 + half)};
    look::FillColor(row, edge);
    // The edge colour shows as a 2-pixel border; the two narrowest rows and the last row stay
    // solid edge colour.
    if (half > 1 && y < 29) {
      const Rect inner = {row.top, SInt16(row.left + 2), row.bottom, SInt16(row.right - 2)};
      look::FillColor(inner, fill);
    }
  }
}

}  // namespace

namespace dlg {

void DrawAlertIcon(SInt16 icon, const Rect& where) {
  // The icon is a fixed 32 × 32 square at the top-left of where, whatever where's size.
  const Rect r = {where.top, where.left, SInt16(where.top + 32), SInt16(where.left + 32)};
  GrafPtr port;
  GetPort(&port);
  look::PortState state(port);
  PenNormal();
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  const RGBColor black = {0, 0, 0};
  // Stop is a red disc with a white bar, note is a hilite-coloured disc with a white dot and stem,
  // and caution is a yellow triangle with a black stem and dot. Any other icon value draws
  // nothing.
  switch (icon) {
    case kStopIcon: {
      const RGBColor red = {0xC8C8, 0x1E1E, 0x1E1E};
      RGBForeColor(&red);
      PaintOval(&r);
      const Rect bar = {SInt16(r.top + 13), SInt16(r.left + 7), SInt16(r.top + 19), SInt16(r.left + 25)};
      look::FillColor(bar, white);
      break;
    }
    case kNoteIcon: {
      RGBForeColor(&look::kHilite);
      PaintOval(&r);
      const Rect dot = {SInt16(r.top + 6), SInt16(r.left + 14), SInt16(r.top + 10), SInt16(r.left + 18)};
      const Rect stem = {SInt16(r.top + 13), SInt16(r.left + 14), SInt16(r.top + 26), SInt16(r.left + 18)};
      look::FillColor(dot, white);
      look::FillColor(stem, white);
      break;
    }
    case kCautionIcon: {
      const RGBColor yellow = {0xF5F5, 0xC8C8, 0x1818};
      PaintTriangle(r, yellow, black);
      const Rect stem = {SInt16(r.top + 10), SInt16(r.left + 15), SInt16(r.top + 22), SInt16(r.left + 17)};
      const Rect dot = {SInt16(r.top + 24), SInt16(r.left + 15), SInt16(r.top + 27), SInt16(r.left + 17)};
      look::FillColor(stem, black);
      look::FillColor(dot, black);
      break;
    }
    default: break;
  }
}

}  // namespace dlg

// Alert passes −1 as its icon; the other three pass their own icon constant.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP filter) { return RunAlert(alertID, filter, -1); }
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP filter) { return RunAlert(alertID, filter, kStopIcon); }
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP filter) { return RunAlert(alertID, filter, kNoteIcon); }
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP filter) { return RunAlert(alertID, filter, kCautionIcon); }

// The returned reference also sees alerts shown later and any later clear.
const std::vector<ShownAlert>& ShownAlerts() { return Shown(); }
void ClearShownAlerts() { Shown().clear(); }
