/*
 * Sorts typed characters for edit fields. ClassOfKey gives the common class from the character
 * code and the Command modifier. Each field filter calls it first, returns any class other than
 * input unchanged, and then narrows ordinary input to its own character set. FilterForID maps the
 * view-resource numbers to these functions, and no filter changes ioCharCode.
 */
#include "platform/framework/UKeyFilters.h"

#include <algorithm>

namespace {

enum : UInt16 {
  kHomeKey = 1,
  kEnterKey = 3,
  kEndKey = 4,
  kBackspaceKey = 8,
  kTabKey = 9,
  kPageUpKey = 11,
  kPageDownKey = 12,
  kReturnKey = 13,
  kEscapeKey = 27,
  kLeftArrowKey = 28,
  kRightArrowKey = 29,
  kUpArrowKey = 30,
  kDownArrowKey = 31,
  kDeleteKey = 127,
};

bool IsDigit(UInt16 c) { return c >= '0' && c <= '9'; }

}  // namespace

EKeyStatus UKeyFilters::ClassOfKey(UInt16 charCode, EventModifiers modifiers) {
  // A Command-key combination goes up the chain whatever the character is, so the field filters
  // never take it as input.
  if (modifiers & cmdKey) return keyStatus_PassUp;
  switch (charCode) {
    case kBackspaceKey:
    case kDeleteKey: return keyStatus_TEDelete;
    case kLeftArrowKey:
    case kRightArrowKey:
    case kUpArrowKey:
    case kDownArrowKey:
    case kHomeKey:
    case kEndKey:
    case kPageUpKey:
    case kPageDownKey: return keyStatus_TECursor;
    case kTabKey:
    case kReturnKey:
    case kEnterKey:
    case kEscapeKey: return keyStatus_PassUp;
    default: break;
  }
  // Other control characters are no text.
  return charCode < 0x20 ? keyStatus_Reject : keyStatus_Input;
}

EKeyStatus UKeyFilters::IntegerField(TEHandle, UInt16, UInt16& ioCharCode, EventModifiers modifiers) {
  const EKeyStatus status = ClassOfKey(ioCharCode, modifiers);
  if (status != keyStatus_Input) return status;
  return IsDigit(ioCharCode) ? keyStatus_Input : keyStatus_Reject;
}

EKeyStatus UKeyFilters::NegativeIntegerField(TEHandle te, UInt16, UInt16& ioCharCode, EventModifiers modifiers) {
  const EKeyStatus status = ClassOfKey(ioCharCode, modifiers);
  if (status != keyStatus_Input) return status;
  if (IsDigit(ioCharCode)) {
    // Nothing may stand before a minus sign.
    if (te && (*te)->selEnd == 0 && (*te)->teLength > 0 && (**(*te)->hText) == '-') return keyStatus_Reject;
    return keyStatus_Input;
  }
  // Any non-digit other than '-' is refused, and so is '-' when there is no TextEdit record to
  // check.
  if (ioCharCode != '-' || !te) return keyStatus_Reject;
  const TERec& r = **te;
  // With "12" and the caret at 2, '-' is rejected; with "-12", a caret at 0 rejects it, but
  // selecting 0–2 accepts it.
  if (r.selStart != 0) return keyStatus_Reject;
  // The minus goes first; one already there must be inside the selection it replaces.
  const bool hasMinus = r.teLength > 0 && (*r.hText)[0] == '-';
  return hasMinus && r.selEnd == 0 ? keyStatus_Reject : keyStatus_Input;
}

EKeyStatus UKeyFilters::AlphaNumericField(TEHandle, UInt16, UInt16& ioCharCode, EventModifiers modifiers) {
  const EKeyStatus status = ClassOfKey(ioCharCode, modifiers);
  if (status != keyStatus_Input) return status;
  // Only ASCII letters count, so bytes above 0x7F are refused.
  const bool letter = (ioCharCode >= 'a' && ioCharCode <= 'z') || (ioCharCode >= 'A' && ioCharCode <= 'Z');
  return letter || IsDigit(ioCharCode) ? keyStatus_Input : keyStatus_Reject;
}

EKeyStatus UKeyFilters::PrintingCharField(TEHandle, UInt16, UInt16& ioCharCode, EventModifiers modifiers) {
  return ClassOfKey(ioCharCode, modifiers);
}

TEKeyFilterFunc UKeyFilters::FilterForID(UInt8 filterID) {
  switch (filterID) {
    case keyFilter_Integer: return &IntegerField;
    case keyFilter_NegativeInteger: return &NegativeIntegerField;
    case keyFilter_AlphaNumeric: return &AlphaNumericField;
    case keyFilter_PrintingChar: return &PrintingCharField;
    default: return nullptr;
  }
}
