/*
 * Implements a text field whose text lives in a std::string until the field is in a window, then
 * in a TextEdit record that Prepare makes on first need. Prepare runs before every TextEdit use:
 * when the port has changed it rebuilds the record and carries the text across, and it refits the
 * record's rectangles to the frame. User edits go through UserEdit, which compares the text before
 * and after to decide whether to call UserChangedText; changes made by code go straight to
 * TextEdit. When the field is hidden or cannot be focused, StClipToNothing empties the clip around
 * TextEdit calls so nothing draws.
 */
#include "platform/framework/LEditField.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/LClipboard.h"
#include "platform/framework/LString.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/SViewFields.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacTextUtils.h"

namespace {

// A Str255 holds at most 255 bytes, so every maximum length is clamped to 0 through 255.
constexpr SInt16 kMaxFieldBytes = 255;
// Between the box and the text.
constexpr SInt16 kTextInsetH = 3;
constexpr SInt16 kTextInsetV = 2;

const RGBColor kBoxColour = {0, 0, 0};
const RGBColor kDimBoxColour = {0x8C8C, 0x8C8C, 0x8C8C};
const RGBColor kFieldBackColour = {0xFFFF, 0xFFFF, 0xFFFF};

// While a hidden field changes, TextEdit (which draws at once) must leave the window alone.
class StClipToNothing {
 public:
  // When inactive it allocates nothing and leaves the clip alone; when active it saves the clip
  // and clips to an empty rectangle until destruction.
  explicit StClipToNothing(Boolean active) : mSaved(active ? NewRgn() : nullptr) {
    if (!mSaved) return;
    GetClip(mSaved);
    const Rect empty = {0, 0, 0, 0};
    ClipRect(&empty);
  }
  ~StClipToNothing() {
    if (!mSaved) return;
    SetClip(mSaved);
    DisposeRgn(mSaved);
  }
  StClipToNothing(const StClipToNothing&) = delete;
  StClipToNothing& operator=(const StClipToNothing&) = delete;

 private:
  RgnHandle mSaved;
};

}  // namespace

LEditField::LEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars,
                       Boolean hasBox, Boolean wordWrap, TEKeyFilterFunc keyFilter, LCommander* super)
    : LPane(paneInfo),
      LCommander(super),
      mTextTraitsID(textTraitsID),
      mMaxChars(std::clamp<SInt16>(maxChars, 0, kMaxFieldBytes)),
      mHasBox(hasBox),
      mWordWrap(wordWrap),
      mKeyFilter(keyFilter) {
  // The stored text is cut by FittingTextLength against the already clamped mMaxChars.
  if (text) mText.assign(reinterpret_cast<const char*>(text + 1), FittingTextLength(text + 1, text[0], mMaxChars));
}

// Settings are read by name from the stream. The key filter is looked up from a numeric ID, and
// maxChars is clamped before it limits the text.
LEditField::LEditField(LStream* stream) : LPane(stream), LCommander(GetDefaultCommander()) {
  const SViewFields f(*stream, class_ID);
  Str255 text;
  f.Text("text", text);
  mTextTraitsID = ResIDT(f.Int("textTraits"));
  mMaxChars = SInt16(std::clamp<SInt32>(f.Int("maxChars"), 0, kMaxFieldBytes));
  mHasBox = f.Bool("hasBox");
  mWordWrap = f.Bool("wordWrap");
  mKeyFilter = UKeyFilters::FilterForID(UInt8(f.Int("keyFilter")));
  mText.assign(reinterpret_cast<const char*>(text + 1), FittingTextLength(text + 1, text[0], mMaxChars));
}

LEditField::~LEditField() { TEDispose(mTextEditH); }

void LEditField::TextRect(Rect& ioFrame) const {
  if (mHasBox) InsetRect(&ioFrame, kTextInsetH, kTextInsetV);
}

// Returns null when the pane has no port or no frame. A record made in another port is dropped
// after its text is saved into mText. A new record is made in the window's port with the traits'
// font and given the saved text with drawing clipped off. mText is then emptied because the record
// now holds the text.
TEHandle LEditField::Prepare() {
  WindowPtr window = GetMacPort();
  if (!window) return nullptr;
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return nullptr;
  TextRect(frame);
  if (mTextEditH && mTextEditPort != window) {
    mText = TextNow();
    TEDispose(mTextEditH);
    mTextEditH = nullptr;
  }
  if (!mTextEditH) {
    TextTraitsRecord traits;
    UTextTraits::LoadTextTraits(mTextTraitsID, traits);
    {
      // The record takes its font from the port it is made in.
      StGrafPortSaver port(window);
      StTextState text;
      TextFont(traits.fontNumber);
      TextSize(traits.size);
      TextFace(Style(traits.style));
      Rect dest = frame;
      // A field that does not wrap is laid out on one line however tall it is.
      if (!mWordWrap) dest.right = SInt16(std::min<SInt32>(32767, dest.left + 4096));
      mTextEditH = TENew(&dest, &frame);
    }
    if (!mTextEditH) return nullptr;
    mTextEditPort = window;
    TESetMaxLength(mTextEditH, mMaxChars);
    TESetAlignment(traits.justification, mTextEditH);
    {
      StClipToNothing quiet(true);
      TESetText(mText.data(), SInt32(mText.size()), mTextEditH);
      TESetSelect(0, 0, mTextEditH);
    }
    mText.clear();
  }
  // When the frame has moved or resized, the view and destination follow it. A non-wrapping field
  // keeps its old destination width so the text stays on one line, and TECalText lays it out
  // again.
  TERec& r = **mTextEditH;
  if (!EqualRect(&r.viewRect, &frame)) {
    const SInt16 width = SInt16(r.destRect.right - r.destRect.left);
    r.viewRect = frame;
    r.destRect = frame;
    if (!mWordWrap) r.destRect.right = SInt16(std::min<SInt32>(32767, frame.left + width));
    TECalText(mTextEditH);
  }
  return mTextEditH;
}

TEHandle LEditField::GetMacTEH() { return Prepare(); }

// Before a record exists the pending string is the text; after that it is the record's bytes, and
// a negative length counts as empty.
std::string LEditField::TextNow() const {
  if (!mTextEditH) return mText;
  const TERec& r = **mTextEditH;
  return std::string(*r.hText, std::size_t(std::max<SInt16>(r.teLength, 0)));
}

template <class F>
void LEditField::UserEdit(F&& edit) {
  // Focus is set before Prepare so TextEdit draws in the pane's coordinates; a hidden or
  // unfocusable field is edited silently.
  const Boolean shown = FocusDraw() && IsVisible();
  TEHandle te = Prepare();
  if (!te) return;
  const std::string before = TextNow();
  {
    StClipToNothing quiet(!shown);
    edit(te);
  }
  // Because whole texts are compared, a cut or clear with an empty selection does not call
  // UserChangedText.
  if (TextNow() != before) UserChangedText();
}

void LEditField::GetDescriptor(Str255 outDescriptor) const {
  const std::string text = TextNow();
  // Text longer than 255 bytes is cut to 255 so it fits the Str255.
  outDescriptor[0] = UInt8(std::min<std::size_t>(text.size(), kMaxFieldBytes));
  std::memcpy(outDescriptor + 1, text.data(), outDescriptor[0]);
}

void LEditField::SetDescriptor(ConstStr255Param descriptor) {
  // A null descriptor is treated as empty text.
  static const unsigned char kEmpty[1] = {0};
  if (!descriptor) descriptor = kEmpty;
  const std::size_t length = FittingTextLength(descriptor + 1, descriptor[0], mMaxChars);
  const Boolean shown = FocusDraw() && IsVisible();
  TEHandle te = Prepare();
  // Without a record the text waits in mText until Prepare moves it into the record.
  if (!te) {
    mText.assign(reinterpret_cast<const char*>(descriptor + 1), length);
    return;
  }
  StClipToNothing quiet(!shown);
  TESetText(descriptor + 1, SInt32(length), te);
  // Places the caret after the new text.
  TESetSelect(SInt32(length), SInt32(length), te);
}

SInt32 LEditField::GetValue() const {
  const std::string text = TextNow();
  return LeadingNumberOf(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void LEditField::SetValue(SInt32 value) {
  Str255 text;
  NumToString(value, text);
  SetDescriptor(text);
}

void LEditField::SelectAll() {
  const Boolean shown = FocusDraw() && IsVisible();
  if (TEHandle te = Prepare()) {
    StClipToNothing quiet(!shown);
    TESelectAll(te);
  }
}

void LEditField::SetMaxChars(SInt16 maxChars) {
  mMaxChars = std::clamp<SInt16>(maxChars, 0, kMaxFieldBytes);
  if (mTextEditH) TESetMaxLength(mTextEditH, mMaxChars);
}

Boolean LEditField::HandleKeyPress(const EventRecord& keyEvent) {
  // The character code is the low byte of the event message and the key code the next byte.
  UInt16 charCode = UInt16(keyEvent.message & charCodeMask);
  const UInt16 keyCode = UInt16((keyEvent.message & keyCodeMask) >> 8);
  const EventModifiers modifiers = keyEvent.modifiers;
  TEHandle te = Prepare();
  // The installed filter classifies the key; without one, the default class is used. The field
  // consumes every status except PassUp, which goes to the commander's default key handling.
  const EKeyStatus status =
      mKeyFilter ? mKeyFilter(te, keyCode, charCode, modifiers) : UKeyFilters::ClassOfKey(charCode, modifiers);
  switch (status) {
    case keyStatus_Input:
    case keyStatus_TEDelete:
      UserEdit([&](TEHandle h) { TEKeyWithModifiers(SInt16(charCode), modifiers, h); });
      return true;
    // Cursor keys move the selection without changing the text, so they bypass UserEdit and
    // UserChangedText.
    case keyStatus_TECursor: {
      const Boolean shown = FocusDraw() && IsVisible();
      if (te) {
        StClipToNothing quiet(!shown);
        TEKeyWithModifiers(SInt16(charCode), modifiers, te);
      }
      return true;
    }
    case keyStatus_ExtraEdit: return true;
    case keyStatus_Reject: SysBeep(1); return true;
    case keyStatus_PassUp: break;
  }
  return LCommander::HandleKeyPress(keyEvent);
}

namespace {

// The selection goes to the program's clipboard, which then knows the scrap changed by our own
// doing and offers the text to other programs; without one, TextEdit puts it on the scrap. Paste
// takes the scrap's text, which is where the clipboard keeps text.
void CopySelection(TEHandle te) {
  LClipboard* clipboard = LClipboard::GetClipboard();
  if (!clipboard) {
    TECopy(te);
    return;
  }
  // An empty selection leaves the clipboard untouched; otherwise the bytes from selStart to selEnd
  // of the record's text are handed over.
  const SInt16 start = (**te).selStart, end = (**te).selEnd;
  if (end <= start) return;
  clipboard->SetData(FourCC("TEXT"), *(**te).hText + start, end - start, true);
}

}  // namespace

Boolean LEditField::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case cmd_Cut:
      UserEdit([](TEHandle te) {
        CopySelection(te);
        TEDelete(te);
      });
      return true;
    case cmd_Copy:
      if (TEHandle te = Prepare()) CopySelection(te);
      return true;
    case cmd_Paste: UserEdit([](TEHandle te) { TEPaste(te); }); return true;
    case cmd_Clear: UserEdit([](TEHandle te) { TEDelete(te); }); return true;
    case cmd_SelectAll: SelectAll(); return true;
    default: return LCommander::ObeyCommand(command, ioParam);
  }
}

void LEditField::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                   Str255 outName) {
  // Reads the record directly, without Prepare, so updating menus never creates it; with no record
  // nothing counts as selected.
  TEHandle te = mTextEditH;
  const Boolean hasSelection = te && (*te)->selStart < (*te)->selEnd;
  switch (command) {
    case cmd_Cut:
    case cmd_Copy:
    case cmd_Clear: outEnabled = hasSelection; return;
    case cmd_Paste: {
      LClipboard* clipboard = LClipboard::GetClipboard();
      // Paste is enabled when the clipboard, or the scrap if there is no clipboard, holds some
      // text.
      outEnabled = (clipboard ? clipboard->GetData(FourCC("TEXT"), nullptr) : TEGetScrapLength()) > 0;
      return;
    }
    case cmd_SelectAll: outEnabled = !TextNow().empty(); return;
    default: LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName); return;
  }
}

void LEditField::SpendTime(const EventRecord&) {
  // Only a visible target field blinks its caret.
  if (!IsTarget() || !IsVisible()) return;
  FocusDraw();
  if (TEHandle te = Prepare()) TEIdle(te);
}

UInt32 LEditField::TicksUntilDue() const {
  return IsTarget() && IsVisible() ? TEIdleTicks(mTextEditH) : kNoDeadline;
}

void LEditField::ClickSelf(const SMouseDownEvent& mouseDown) {
  // A click first tries to make the field the target; if the switch is refused, the click is
  // ignored. Shift extends the selection.
  if (!IsTarget()) SwitchTarget(this);
  if (!IsTarget()) return;
  FocusDraw();
  if (TEHandle te = Prepare()) TEClick(mouseDown.whereLocal, (mouseDown.macEvent.modifiers & shiftKey) != 0, te);
}

void LEditField::DrawBox() {
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  StColorPenState saved;
  PenNormal();
  RGBForeColor(IsEnabled() ? &kBoxColour : &kDimBoxColour);
  FrameRect(&frame);
}

// Erases the frame to white first, draws the box on its edge, then lets TextEdit redraw the text.
void LEditField::DrawSelf() {
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  {
    StColorState saved;
    RGBBackColor(&kFieldBackColour);
    EraseRect(&frame);
  }
  if (mHasBox) DrawBox();
  if (TEHandle te = Prepare()) TEUpdate(&frame, te);
}

// Activation shows the selection and caret, and idling starts so SpendTime is called.
void LEditField::BeTarget() {
  const Boolean shown = FocusDraw() && IsVisible();
  if (TEHandle te = Prepare()) {
    StClipToNothing quiet(!shown);
    TEActivate(te);
  }
  StartIdling();
}

void LEditField::DontBeTarget() {
  // Idling stops first, so no blink happens after deactivation.
  StopIdling();
  const Boolean shown = FocusDraw() && IsVisible();
  if (TEHandle te = Prepare()) {
    StClipToNothing quiet(!shown);
    TEDeactivate(te);
  }
}
