/*
 * Runs the standard parameter dialog. Each open dialog is a ParamDialog kept in a process-wide map
 * under a numeric id, and holds the effects read from the caller's list, the selected row, the
 * first row shown and three offscreen worlds: two sources and the rendered frame. Creation reads
 * the effects and the stored choice, builds the window and an optional scroll bar, registers the
 * dialog, then shows it. The caller's events come through QTIsStandardParameterDialogEvent: clicks
 * and keys change the selection through Select, null events drive Animate, and OK writes the
 * choice into the caller's parameter container. The user-item draw procedures get only a window
 * and look their dialog up by it, so a dialog must be in the map before its items are drawn.
 */
#include "platform/movies/StandardParameterDialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/DialogItemList.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/MacTicks.h"

namespace {

// Items of the dialog, in the order of its layout.
enum : DialogItemIndex {
  // The numbers follow the order in which MakeItems adds the items, because the dialog manager
  // numbers items by position.
  kOKItem = 1,
  kCancelItem = 2,
  kListItem = 3,
  kPreviewItem = 4,
  kParametersItem = 5,
  kPreviewLabelItem = 6,
};

constexpr SInt16 kContentWidth = 440;
constexpr SInt16 kContentHeight = 246;
constexpr SInt16 kRowHeight = 16;
constexpr SInt32 kVisibleRows = 12;
constexpr SInt16 kScrollBarWidth = 16;
// Rect fields are top, left, bottom, right. The height is 12 rows of 16 plus 2, so the bottom is
// 206; the extra 2 is the one-pixel frame that RowsRect insets away.
constexpr Rect kListRect{12, 12, SInt16(12 + kVisibleRows * kRowHeight + 2), 192};
// The preview is 128 by 92 at left 252, top 32, so it ends at 380, 124; DrawPreview frames it one
// pixel outside.
constexpr Rect kPreviewRect{32, 252, SInt16(32 + kEffectPreviewHeight), SInt16(252 + kEffectPreviewWidth)};
constexpr Rect kParametersRect{140, 204, 190, 428};
constexpr Rect kPreviewLabelRect{10, 204, 28, 428};
constexpr Rect kCancelRect{214, 268, 234, 348};
constexpr Rect kOKRect{214, 360, 234, 428};

// The preview runs the effect over this many ticks, holds the second source, then starts again.
constexpr UInt32 kRunTicks = 90;
constexpr UInt32 kHoldTicks = 30;

constexpr RGBColor kBodyColour{0xE6E6, 0xE6E6, 0xE6E6};
constexpr RGBColor kFieldColour{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFrameColour{0x7878, 0x7878, 0x7878};
constexpr RGBColor kSelectionColour{0x2F2F, 0x4A4A, 0x6E6E};
constexpr RGBColor kSelectedTextColour{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kTextColour{0, 0, 0};
constexpr RGBColor kLetterboxColour{0, 0, 0};
// The samples shown until the caller sets its own sources.
constexpr RGBColor kSampleColour[2] = {{0x3A3A, 0x6E6E, 0xA5A5}, {0xE0E0, 0x8A8A, 0x2E2E}};

struct Entry {
  OSType type;
  std::string name;
};

// One ParamDialog exists per open dialog and is owned by the map. The destructor disposes the
// window and the three worlds but not parameters, which stays the caller's.
struct ParamDialog {
  QTParameterDialog id = 0;
  DialogRef dialog = nullptr;
  QTAtomContainer parameters = nullptr;
  std::vector<Entry> effects;
  // This is an index into effects, kept in range by Select's clamp; effects is never empty once
  // creation succeeds.
  SInt32 selected = 0;
  SInt32 top = 0;  // the first row shown
  ControlRef scrollBar = nullptr;
  GWorldPtr sources[2] = {};
  GWorldPtr frame = nullptr;
  // This is the tick at which the current preview cycle began; RestartPreview resets it.
  UInt32 startTick = 0;
  double shownTime = -1;  // the time of the frame drawn last; negative: none yet

  // This also runs when creation returns early, so some of these members may still be null at that
  // point.
  ~ParamDialog() {
    DisposeDialog(dialog);
    for (GWorldPtr source : sources) DisposeGWorld(source);
    DisposeGWorld(frame);
  }
};

// Never destroyed: a dialog still open at exit must not be disposed of after the toolbox is gone.
std::map<QTParameterDialog, std::unique_ptr<ParamDialog>>& Dialogs() {
  static auto* dialogs = new std::map<QTParameterDialog, std::unique_ptr<ParamDialog>>;
  return *dialogs;
}

ParamDialog* Find(QTParameterDialog id) {
  auto it = Dialogs().find(id);
  return it != Dialogs().end() ? it->second.get() : nullptr;
}

// Draw procedures and the scroll action get only a window or a control, so the dialog is found by
// a linear scan.
ParamDialog* FindByWindow(WindowPtr window) {
  for (auto& [id, p] : Dialogs()) {
    if (p->dialog == window) return p.get();
  }
  return nullptr;
}

// Draws into one of the dialog's rectangles and leaves the caller's port, clip, colours and text
// settings as they were.
class DrawingIn {
 public:
  // The caller's port is saved before SetPort, so it is restored even when it was an offscreen
  // world. The clip and colours are read after SetPort, so they are the window's own.
  DrawingIn(WindowPtr window, const Rect& clip) {
    GetGWorld(&mPort, &mDevice);
    SetPort(window);
    mClip = NewRgn();
    GetClip(mClip);
    GetForeColor(&mFore);
    GetBackColor(&mBack);
    ClipRect(&clip);
  }
  // The clip and colours must be put back while the window is still the port, before SetGWorld
  // switches back to the caller's port.
  ~DrawingIn() {
    SetClip(mClip);
    DisposeRgn(mClip);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
    SetGWorld(mPort, mDevice);
  }
  DrawingIn(const DrawingIn&) = delete;
  DrawingIn& operator=(const DrawingIn&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
  RgnHandle mClip = nullptr;
  RGBColor mFore{};
  RGBColor mBack{};
};

void Fill(const Rect& r, const RGBColor& colour) {
  RGBForeColor(&colour);
  PaintRect(&r);
}

void Frame(const Rect& r, const RGBColor& colour) {
  RGBForeColor(&colour);
  PenNormal();
  FrameRect(&r);
}

void DrawLine(const std::string& text, SInt16 h, SInt16 baseline, const RGBColor& colour) {
  RGBForeColor(&colour);
  TextMode(srcOr);
  MoveTo(h, baseline);
  DrawText(text.data(), 0, SInt16(std::min<size_t>(text.size(), 255)));
}

void UseDialogFont(Style face = normal) {
  TextFont(applFont);
  TextSize(12);
  TextFace(face);
}

// The rows' area inside the list's frame, without the scroll bar.
Rect RowsRect(const ParamDialog& p) {
  Rect r = kListRect;
  InsetRect(&r, 1, 1);
  // The scroll bar overlaps the frame's right edge. The rows' right is 192 - 1 = 191, and with a
  // bar it becomes 191 - 16 + 1 = 176, the bar's left edge.
  if (p.scrollBar) r.right = SInt16(r.right - kScrollBarWidth + 1);
  return r;
}

void DrawList(ParamDialog& p) {
  const Rect rows = RowsRect(p);
  {
    DrawingIn drawing(p.dialog, kListRect);
    Frame(kListRect, kFrameColour);
    Fill(rows, kFieldColour);
    UseDialogFont();
    FontInfo info;
    GetFontInfo(&info);
    // This clips long names at the field's edge, before the scroll bar.
    ClipRect(&rows);
    for (SInt32 row = 0; row < kVisibleRows; ++row) {
      const SInt32 index = p.top + row;
      if (index >= SInt32(p.effects.size())) break;
      const Rect r{SInt16(rows.top + row * kRowHeight), rows.left, SInt16(rows.top + (row + 1) * kRowHeight),
                   rows.right};
      const bool selected = index == p.selected;
      if (selected) Fill(r, kSelectionColour);
      // The text is centred in its row: with ascent 12 and descent 3 the baseline is r.top + (16 -
      // 15) / 2 + 12 = r.top + 12.
      const SInt16 baseline = SInt16(r.top + (kRowHeight - info.ascent - info.descent) / 2 + info.ascent);
      DrawLine(p.effects[size_t(index)].name, SInt16(r.left + 4), baseline,
               selected ? kSelectedTextColour : kTextColour);
    }
  }
  // The control is drawn after the DrawingIn scope closes; the rows clip set above would otherwise
  // cut the scroll bar off.
  if (p.scrollBar) Draw1Control(p.scrollBar);
}

void DrawParameters(ParamDialog& p) {
  DrawingIn drawing(p.dialog, kParametersRect);
  Fill(kParametersRect, kBodyColour);
  FontInfo info;
  UseDialogFont(bold);
  GetFontInfo(&info);
  const SInt16 lineHeight = SInt16(info.ascent + info.descent + info.leading + 2);
  SInt16 baseline = SInt16(kParametersRect.top + info.ascent);
  DrawLine(p.effects[size_t(p.selected)].name, kParametersRect.left, baseline, kTextColour);
  UseDialogFont();
  baseline = SInt16(baseline + lineHeight);
  DrawLine("No parameters to set.", kParametersRect.left, baseline, kTextColour);
}

void DrawPreview(ParamDialog& p) {
  Rect outline = kPreviewRect;
  InsetRect(&outline, -1, -1);
  DrawingIn drawing(p.dialog, outline);
  Frame(outline, kTextColour);
  const BitMap* from = GetPortBitMapForCopyBits(p.frame);
  const BitMap* to = GetPortBitMapForCopyBits(GetWindowPort(p.dialog));
  const Rect all{0, 0, kEffectPreviewHeight, kEffectPreviewWidth};
  // Black foreground and white background keep CopyBits from colourising the copied frame.
  ForeColor(blackColor);
  BackColor(whiteColor);
  CopyBits(from, to, &all, &kPreviewRect, srcCopy, nullptr);
}

// Renders the frame of the preview at the current tick; draws it when it differs from the one
// shown or when forced.
void Animate(ParamDialog& p, bool force) {
  // The cycle lasts 120 ticks. At 45 ticks after the start, phase is 45 and t is 0.5. At 100
  // ticks, t is clamped to 1 and source 2 is held. At 130 ticks, phase is 10 and t is about 0.11.
  const UInt32 phase = (TickCount() - p.startTick) % (kRunTicks + kHoldTicks);
  const double t = std::min(1.0, double(phase) / kRunTicks);
  // During the hold t stays exactly 1.0, and repeated null events within one tick give the same t,
  // so nothing is re-rendered.
  if (!force && t == p.shownTime) return;
  p.shownTime = t;
  const auto pixels = [](GWorldPtr world) {
    PixMapHandle pm = GetGWorldPixMap(world);
    return EffectPixels{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), GetPixRowBytes(pm), kEffectPreviewWidth,
                        kEffectPreviewHeight};
  };
  RenderVideoEffect(p.effects[size_t(p.selected)].type, pixels(p.sources[0]), pixels(p.sources[1]), pixels(p.frame), t);
  // A hidden dialog's frame is still rendered, so the first update draws the current one.
  if (IsWindowVisible(p.dialog)) DrawPreview(p);
}

void RestartPreview(ParamDialog& p) {
  p.startTick = TickCount();
  Animate(p, true);
}

// These are installed by SetUserItem and called when the dialog draws its items on DrawDialog or
// an update.
void ListProc(DialogRef dialog, DialogItemIndex) {
  if (ParamDialog* p = FindByWindow(dialog)) DrawList(*p);
}
void PreviewProc(DialogRef dialog, DialogItemIndex) {
  if (ParamDialog* p = FindByWindow(dialog)) DrawPreview(*p);
}
void ParametersProc(DialogRef dialog, DialogItemIndex) {
  if (ParamDialog* p = FindByWindow(dialog)) DrawParameters(*p);
}

void SetTop(ParamDialog& p, SInt32 top) {
  // With 20 effects the last top is 8; with 12 or fewer it is 0.
  const SInt32 last = std::max<SInt32>(0, SInt32(p.effects.size()) - kVisibleRows);
  top = std::clamp<SInt32>(top, 0, last);
  // The bar is set even when top is unchanged, so it shows the clamped value: a page-up past row 0
  // leaves it at 0.
  if (p.scrollBar) SetControl32BitValue(p.scrollBar, top);
  if (top == p.top) return;
  p.top = top;
  DrawList(p);
}

void Select(ParamDialog& p, SInt32 index) {
  // Arrow keys past either end stay on the first or last effect.
  index = std::clamp<SInt32>(index, 0, SInt32(p.effects.size()) - 1);
  if (index < p.top) {
    SetTop(p, index);
  } else if (index >= p.top + kVisibleRows) {
    // The list scrolls just enough to show the row: selecting 15 with top 0 gives top 4, so 15 is
    // the last row shown.
    SetTop(p, index - kVisibleRows + 1);
  }
  // This returns after scrolling, so reselecting the same row can still bring it into view.
  if (index == p.selected) return;
  p.selected = index;
  DrawList(p);
  DrawParameters(p);
  RestartPreview(p);
}

void ScrollAction(ControlRef control, ControlPartCode part) {
  ParamDialog* p = FindByWindow(GetControlOwner(control));
  if (!p) return;
  switch (part) {
    case kControlUpButtonPart: SetTop(*p, p->top - 1); break;
    case kControlDownButtonPart: SetTop(*p, p->top + 1); break;
    // Paging moves 11 rows, so one row of the old page stays visible.
    case kControlPageUpPart: SetTop(*p, p->top - (kVisibleRows - 1)); break;
    case kControlPageDownPart: SetTop(*p, p->top + (kVisibleRows - 1)); break;
    case kControlIndicatorPart: SetTop(*p, GetControl32BitValue(control)); break;
    default: break;
  }
}

Point ToLocal(WindowPtr window, Point where) {
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  SetPort(window);
  GlobalToLocal(&where);
  SetGWorld(port, device);
  return where;
}

// The row under a local point, clamped to the rows shown; -1 outside the rows' width.
SInt32 RowAt(const ParamDialog& p, Point local) {
  const Rect rows = RowsRect(p);
  if (local.h < rows.left || local.h >= rows.right) return -1;
  // Points above or below the rows pick the first or last visible row. For example, rows.top + 40
  // gives row 2. The min then makes a click in the empty space under a short list select the last
  // effect.
  const SInt32 row = std::clamp<SInt32>((local.v - rows.top) / kRowHeight, 0, kVisibleRows - 1);
  return std::min<SInt32>(p.top + row, SInt32(p.effects.size()) - 1);
}

// Follows the mouse over the rows while the button is held.
void TrackList(ParamDialog& p, Point local) {
  SInt32 row = RowAt(p, local);
  if (row >= 0) Select(p, row);
  while (StillDown()) {
    Point mouse;
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetPort(p.dialog);
    GetMouse(&mouse);
    SetGWorld(port, device);
    // Only points within the list's height select while dragging, so moving past the list's top or
    // bottom neither selects nor scrolls.
    if (mouse.v >= kListRect.top && mouse.v < kListRect.bottom && (row = RowAt(p, mouse)) >= 0) Select(p, row);
  }
}

OSErr Confirm(ParamDialog& p) {
  const OSErr err = WriteEffectChoice(p.parameters, p.effects[size_t(p.selected)].type);
  // Success is reported as codecParameterDialogConfirm, not noErr, so the caller can tell that the
  // dialog is finished.
  return err == noErr ? OSErr(codecParameterDialogConfirm) : err;
}

OSErr HandleMouseDown(ParamDialog& p, EventRecord& event) {
  WindowPtr window = nullptr;
  const WindowPartCode part = FindWindow(event.where, &window);
  // Clicks in other windows are swallowed with a beep, which keeps the dialog modal.
  if (window != p.dialog) {
    SysBeep(1);
    return noErr;
  }
  if (part == inDrag) {
    DragWindow(window, event.where, nullptr);
    return noErr;
  }
  if (part != inContent) return noErr;
  const Point local = ToLocal(window, event.where);
  ControlRef control = nullptr;
  // The scroll bar lies inside kListRect, so it must be tested before the list.
  if (p.scrollBar && FindControl(local, window, &control) != kControlNoPart && control == p.scrollBar) {
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetPort(window);
    TrackControl(control, local, &ScrollAction);
    SetGWorld(port, device);
    // This applies the bar's final value after tracking, as with a thumb release; SetTop clamps
    // it.
    SetTop(p, GetControl32BitValue(control));
    return noErr;
  }
  if (PtInRect(local, &kListRect)) {
    TrackList(p, local);
    return noErr;
  }
  DialogRef hit = nullptr;
  DialogItemIndex item = 0;
  // The list, preview and parameters items are disabled, so only OK and Cancel are reported here;
  // DialogSelect tracks the button press.
  if (DialogSelect(&event, &hit, &item) && hit == p.dialog) {
    if (item == kOKItem) return Confirm(p);
    if (item == kCancelItem) return userCanceledErr;
  }
  return noErr;
}

OSErr HandleKey(ParamDialog& p, EventRecord& event) {
  DialogItemIndex item = 0;
  // Return and Enter press OK, Escape and Command-period Cancel, each flashing its button.
  if (StdFilterProc(p.dialog, &event, &item)) {
    if (item == kOKItem) return Confirm(p);
    if (item == kCancelItem) return userCanceledErr;
    return noErr;
  }
  // Character codes 30 and 31 are the up and down arrows. Command keys that StdFilterProc did not
  // take only beep.
  const UInt8 ch = UInt8(event.message & charCodeMask);
  if (event.modifiers & cmdKey) {
    SysBeep(1);
  } else if (ch == 30) {
    Select(p, p.selected - 1);
  } else if (ch == 31) {
    Select(p, p.selected + 1);
  }
  return noErr;
}

// The effects of the list that we render, with their names.
std::vector<Entry> ReadEffects(QTAtomContainer list) {
  std::vector<Entry> effects;
  // Type atoms are found by index. Each one's name atom is the name-type atom with the same id.
  const SInt16 count = QTCountChildrenOfType(list, kParentAtomIsContainer, kEffectListTypeAtom);
  for (SInt16 index = 1; index <= count; ++index) {
    QTAtomID id = 0;
    const QTAtom typeAtom = QTFindChildByIndex(list, kParentAtomIsContainer, kEffectListTypeAtom, index, &id);
    UInt8 raw[4] = {};
    SInt32 got = 0;
    // With sizeOrLessOK false, a type atom that is not exactly 4 bytes fails the copy and is
    // skipped.
    if (typeAtom == 0 || QTCopyAtomDataToPtr(list, typeAtom, false, 4, raw, &got) != noErr) continue;
    // The type is stored big-endian: the first byte goes to the top eight bits.
    const OSType type = (OSType(raw[0]) << 24) | (OSType(raw[1]) << 16) | (OSType(raw[2]) << 8) | raw[3];
    const VideoEffect* known = FindVideoEffect(type);
    if (!known) continue;
    std::string name;
    const QTAtom nameAtom = QTFindChildByID(list, kParentAtomIsContainer, kEffectListNameAtom, id, nullptr);
    SInt32 size = 0;
    Ptr data = nullptr;
    if (nameAtom != 0 && QTGetAtomDataPtr(list, nameAtom, &size, &data) == noErr && size > 0) {
      // Names are cut to 255 bytes, the most DrawLine draws. A missing or empty name falls back to
      // the effect's built-in name.
      name.assign(data, size_t(std::min<SInt32>(size, 255)));
    }
    if (name.empty()) name = known->name;
    effects.push_back(Entry{type, std::move(name)});
  }
  return effects;
}

Handle MakeItems() {
  DialogItemList list;
  list.Add(kButtonDialogItem, kOKRect, "OK");
  list.Add(kButtonDialogItem, kCancelRect, "Cancel");
  list.Add(kUserDialogItem | kItemDisableBit, kListRect);
  list.Add(kUserDialogItem | kItemDisableBit, kPreviewRect);
  list.Add(kUserDialogItem | kItemDisableBit, kParametersRect);
  list.Add(kStaticTextDialogItem | kItemDisableBit, kPreviewLabelRect, "Preview");
  const std::vector<UInt8> bytes = list.Bytes();
  Handle items = nullptr;
  // PtrToHand copies the bytes into a new handle, which is then passed to NewDialog.
  if (PtrToHand(bytes.data(), &items, Size(bytes.size())) != noErr) return nullptr;
  return items;
}

void SetUserItem(DialogRef dialog, DialogItemIndex item, UserItemUPP proc) {
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(dialog, item, &type, &handle, &box);
  // A user item keeps its draw procedure in its handle slot.
  SetDialogItem(dialog, item, type, reinterpret_cast<Handle>(proc), &box);
}

// Centred across the main screen, a third of the way down the space below the menu bar.
Rect DialogBounds() {
  // On a 1024 by 768 screen with a 20-pixel menu bar: left = (1024 - 440) / 2 = 292, and top =
  // max(41, 20 + (768 - 20 - 246 - 21) / 3 + 21) = 201.
  const Rect screen = (**GetMainDevice()).gdRect;
  constexpr SInt32 kTitleBar = 21;
  const SInt32 menuBar = screen.top + GetMBarHeight();
  const SInt32 left = screen.left + (screen.right - screen.left - kContentWidth) / 2;
  const SInt32 top = std::max<SInt32>(menuBar + kTitleBar,
                                      menuBar + (screen.bottom - menuBar - kContentHeight - kTitleBar) / 3 + kTitleBar);
  return Rect{SInt16(top), SInt16(left), SInt16(top + kContentHeight), SInt16(left + kContentWidth)};
}

// Source 1 or 2 back to its sample: a field of its colour with its number.
void DrawSample(int source) {
  const Rect all{0, 0, kEffectPreviewHeight, kEffectPreviewWidth};
  Fill(all, kSampleColour[source]);
  TextFont(applFont);
  TextSize(48);
  TextFace(bold);
  const char label = char('1' + source);
  const SInt16 width = CharWidth(label);
  FontInfo info;
  GetFontInfo(&info);
  // The digit '1' or '2' is drawn in white on the sample colour, in the source world that
  // DrawSource has made current.
  RGBForeColor(&kFieldColour);
  TextMode(srcOr);
  MoveTo(SInt16((kEffectPreviewWidth - width) / 2),
         SInt16((kEffectPreviewHeight - info.ascent - info.descent) / 2 + info.ascent));
  DrawChar(label);
}

// Draws a picture (or the sample, for null) into a source; paramErr for a picture with an empty
// frame.
OSErr DrawSource(GWorldPtr world, int source, PicHandle picture) {
  Rect frame{};
  if (picture) {
    QDGetPictureBounds(picture, &frame);
    if (EmptyRect(&frame)) return paramErr;
  }
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  SetGWorld(world, nullptr);
  RGBColor fore, back;
  // These are the world's colours, since the world is already current. They are restored before
  // switching back because Fill and DrawSample change them.
  GetForeColor(&fore);
  GetBackColor(&back);
  if (!picture) {
    DrawSample(source);
  } else {
    const Rect all{0, 0, kEffectPreviewHeight, kEffectPreviewWidth};
    Fill(all, kLetterboxColour);
    SInt64 w = SInt64(frame.right) - frame.left;
    SInt64 h = SInt64(frame.bottom) - frame.top;
    if (w > kEffectPreviewWidth || h > kEffectPreviewHeight) {
      // Scaled down keeping its shape, never to nothing.
      if (w * kEffectPreviewHeight > h * kEffectPreviewWidth) {
        h = std::max<SInt64>(1, h * kEffectPreviewWidth / w);
        w = kEffectPreviewWidth;
      } else {
        w = std::max<SInt64>(1, w * kEffectPreviewHeight / h);
        h = kEffectPreviewHeight;
      }
    }
    const SInt16 left = SInt16((kEffectPreviewWidth - w) / 2);
    const SInt16 top = SInt16((kEffectPreviewHeight - h) / 2);
    const Rect at{top, left, SInt16(top + h), SInt16(left + w)};
    ForeColor(blackColor);
    BackColor(whiteColor);
    DrawPicture(picture, &at);
  }
  RGBForeColor(&fore);
  RGBBackColor(&back);
  SetGWorld(port, device);
  return noErr;
}

}  // namespace

OSErr QTCreateStandardParameterDialog(QTAtomContainer effectList, QTAtomContainer parameters,
                                      QTParameterDialogOptions /*dialogOptions*/, QTParameterDialog* createdDialog) {
  // The result is zeroed first, so every later failure leaves 0, an id never handed out.
  if (!createdDialog) return paramErr;
  *createdDialog = 0;
  if (!effectList || !parameters) return paramErr;
  auto p = std::make_unique<ParamDialog>();
  p->effects = ReadEffects(effectList);
  if (p->effects.empty()) return paramErr;
  p->parameters = parameters;
  OSType chosen = 0;
  // The stored effect selects its matching entry; otherwise the first entry stays selected.
  if (ReadEffectChoice(parameters, &chosen) == noErr) {
    for (size_t i = 0; i < p->effects.size(); ++i) {
      if (p->effects[i].type == chosen) {
        p->selected = SInt32(i);
        break;
      }
    }
  }

  const Rect previewBounds{0, 0, kEffectPreviewHeight, kEffectPreviewWidth};
  for (GWorldPtr* world : {&p->sources[0], &p->sources[1], &p->frame}) {
    // All three worlds are 32-bit and the preview's size, the size Animate passes to
    // RenderVideoEffect.
    if (NewGWorld(world, 32, &previewBounds, nullptr, nullptr, 0) != noErr || !*world) return memFullErr;
  }
  // A null picture never fails, so the results are not checked.
  for (int source = 0; source < 2; ++source) DrawSource(p->sources[source], source, nullptr);

  Handle items = MakeItems();
  if (!items) return memFullErr;
  const Rect bounds = DialogBounds();
  Str255 title;
  StringToPString("Select Effect", title);
  p->dialog =
      NewDialog(nullptr, &bounds, title, false, movableDBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0, items);
  if (!p->dialog) return memFullErr;
  SetDialogDefaultItem(p->dialog, kOKItem);
  SetDialogCancelItem(p->dialog, kCancelItem);
  SetUserItem(p->dialog, kListItem, &ListProc);
  SetUserItem(p->dialog, kPreviewItem, &PreviewProc);
  SetUserItem(p->dialog, kParametersItem, &ParametersProc);
  // A bar is only made for more than 12 effects. Its maximum, count - 12, matches the last top
  // that SetTop allows.
  if (p->effects.size() > size_t(kVisibleRows)) {
    const Rect bar{kListRect.top, SInt16(kListRect.right - kScrollBarWidth), kListRect.bottom, kListRect.right};
    p->scrollBar = NewControl(p->dialog, &bar, nullptr, true, 0, 0, 0, scrollBarProc, 0);
    if (!p->scrollBar) return memFullErr;
    SetControl32BitMaximum(p->scrollBar, SInt32(p->effects.size()) - kVisibleRows);
    SetControlViewSize(p->scrollBar, kVisibleRows);
  }

  static QTParameterDialog nextID = 0;
  do {
    // Ids run from 1 and wrap back to 1 after INT32_MAX, skipping ids still open, so 0 is never
    // used.
    nextID = nextID == INT32_MAX ? 1 : nextID + 1;
  } while (Find(nextID));
  p->id = nextID;
  ParamDialog& made = *p;
  // The dialog is registered before anything is drawn, so the draw procedures can find it by its
  // window.
  Dialogs()[nextID] = std::move(p);
  Select(made, made.selected);
  // This centres the choice: with 30 effects and row 20 selected, top becomes 14. Select above
  // only scrolled the row into view, since it was already selected.
  SetTop(made, made.selected - kVisibleRows / 2);
  ShowWindow(made.dialog);
  SelectWindow(made.dialog);
  RestartPreview(made);
  DrawDialog(made.dialog);
  *createdDialog = made.id;
  return noErr;
}

OSErr QTStandardParameterDialogDoAction(QTParameterDialog dialog, SInt32 action, void* params) {
  ParamDialog* p = Find(dialog);
  if (!p || action != pdActionSetPreviewPicture || !params) return paramErr;
  const auto* preview = static_cast<const QTParamPreviewRecord*>(params);
  if (preview->sourceID != 1 && preview->sourceID != 2) return paramErr;
  const int source = int(preview->sourceID - 1);
  if (OSErr err = DrawSource(p->sources[source], source, preview->sourcePicture); err != noErr) return err;
  // The redraw is forced so a new picture shows even while t is unchanged, as during the hold.
  Animate(*p, true);
  return noErr;
}

OSErr QTIsStandardParameterDialogEvent(EventRecord* event, QTParameterDialog dialog) {
  ParamDialog* p = Find(dialog);
  if (!p || !event) return paramErr;
  switch (event->what) {
    // The preview advances, but the event is reported as not the dialog's, so the caller goes on
    // with its own idle work.
    case nullEvent: Animate(*p, false); return featureUnsupported;
    case updateEvt:
    case activateEvt: {
      if (WindowFromEventMessage(event->message) != p->dialog) return featureUnsupported;
      // For an update, DialogSelect redraws the items and calls the user-item procedures.
      DialogSelect(event, nullptr, nullptr);
      if (event->what == activateEvt && p->scrollBar) {
        // The scroll bar is dimmed while the dialog is inactive.
        HiliteControl(p->scrollBar, (event->modifiers & activeFlag) ? 0 : kControlInactivePart);
      }
      return noErr;
    }
    case osEvt: return featureUnsupported;
    case mouseDown: return HandleMouseDown(*p, *event);
    case keyDown:
    case autoKey: return HandleKey(*p, *event);
    default: return noErr;
  }
}

OSErr QTDismissStandardParameterDialog(QTParameterDialog dialog) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return paramErr;
  // The entry is taken out of the map before the window is hidden. The dialog is destroyed when p
  // goes out of scope, disposing its window and worlds.
  std::unique_ptr<ParamDialog> p = std::move(it->second);
  Dialogs().erase(it);
  HideWindow(p->dialog);
  return noErr;
}
