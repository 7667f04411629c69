#include "application/controls/CBrEditField.h"

#include <algorithm>
#include <string>

#include "platform/framework/LView.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/MacSound.h"

namespace {

bool IsDigit(UInt16 c) { return c >= '0' && c <= '9'; }

// The leading number of the text as it would read with the selection replaced by `c`: a copy of
// any length, counted only as far as it can still matter, so a full field cannot overflow it.
SInt64 DecimalAfterTyping(const std::string& text, std::size_t selStart, std::size_t selEnd, char c) {
  selStart = std::min(selStart, text.size());
  selEnd = std::clamp(selEnd, selStart, text.size());
  const std::string typed = text.substr(0, selStart) + c + text.substr(selEnd);
  std::size_t i = 0;
  const bool negative = !typed.empty() && typed[0] == '-';
  if (negative) ++i;
  SInt64 value = 0;
  for (; i < typed.size() && IsDigit(UInt8(typed[i])); ++i) {
    value = std::min<SInt64>(value * 10 + (typed[i] - '0'), 1000000);
  }
  return negative ? -value : value;
}

}  // namespace

CBrEditField::CBrEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars,
                           Boolean hasBox, Boolean wordWrap, TEKeyFilterFunc keyFilter, LCommander* super)
    : LEditField(paneInfo, text, textTraitsID, maxChars, hasBox, wordWrap, keyFilter, super) {}

CBrEditField::CBrEditField(LStream* stream) : LEditField(stream) {}

Boolean CBrEditField::HandleKeyPress(const EventRecord& keyEvent) {
  UInt16 charCode = UInt16(keyEvent.message & charCodeMask);
  if (mOption == kNoFiltering || (keyEvent.modifiers & cmdKey)) return LEditField::HandleKeyPress(keyEvent);

  // Only what the field's filter (or, without one, the plain key classes) takes as input is
  // checked: deleting, moving and keys for others pass as they are.
  UInt16 classified = charCode;
  const UInt16 keyCode = UInt16((keyEvent.message & keyCodeMask) >> 8);
  const EKeyStatus status = mKeyFilter ? mKeyFilter(GetMacTEH(), keyCode, classified, keyEvent.modifiers)
                                       : UKeyFilters::ClassOfKey(charCode, keyEvent.modifiers);
  if (status == keyStatus_Input) {
    bool accepted = false;
    if (mOption == kDecimalByte) {
      if (IsDigit(charCode)) {
        std::size_t selStart = 0, selEnd = 0;
        const std::string text = TextNow();
        if (TEHandle te = GetMacTEH()) {
          selStart = std::size_t(std::max<SInt16>((**te).selStart, 0));
          selEnd = std::size_t(std::max<SInt16>((**te).selEnd, 0));
        } else {
          selStart = selEnd = text.size();
        }
        accepted = DecimalAfterTyping(text, selStart, selEnd, char(charCode)) < 256;
      }
    } else if (mOption == kHexDigits) {
      if (charCode >= 'a' && charCode <= 'f') charCode = UInt16(charCode - 'a' + 'A');
      accepted = IsDigit(charCode) || (charCode >= 'A' && charCode <= 'F');
    } else {
      accepted = true;
    }
    if (!accepted) {
      SysBeep(1);
      return false;
    }
  }
  EventRecord passed = keyEvent;
  passed.message = (keyEvent.message & ~UInt32(charCodeMask)) | charCode;
  return LEditField::HandleKeyPress(passed);
}

void CBrEditField::UserChangedText() {
  Str255 text;
  GetDescriptor(text);
  BroadcastMessage(mMessage, text);
}

void CBrEditField::DrawTargetFrame(const RGBColor* colour) {
  // The frame lies outside the field, where only the superview's focus lets it draw.
  LView* super = GetSuperView();
  if (!IsVisible() || !super || !super->FocusDraw()) return;
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  InsetRect(&frame, -1, -1);
  StColorPenState saved;
  PenNormal();
  if (colour) {
    RGBForeColor(colour);
  } else {
    RGBColor back;
    GetBackColor(&back);
    RGBForeColor(&back);
  }
  FrameRect(&frame);
}

void CBrEditField::BeTarget() {
  const RGBColor black = {0, 0, 0};
  DrawTargetFrame(&black);
  LEditField::BeTarget();
}

void CBrEditField::DontBeTarget() {
  if (IsVisible() && FocusDraw() && mHasBox) DrawBox();
  DrawTargetFrame(nullptr);
  LEditField::DontBeTarget();
}
