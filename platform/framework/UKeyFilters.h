#pragma once
// Key filters of edit fields. A filter classes each typed key: ordinary input (the field inserts
// it), a deleting or caret-moving key, or a key for someone else (Tab, Return, Enter, Escape and
// Command-keys go up the chain of command); a filter refuses input it does not take (the field
// beeps). The character may be changed on the way in.

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacTextEdit.h"

enum EKeyStatus : SInt16 {
  keyStatus_Input,
  keyStatus_TEDelete,
  keyStatus_TECursor,
  keyStatus_ExtraEdit,
  keyStatus_Reject,
  keyStatus_PassUp,
};

using TEKeyFilterFunc = EKeyStatus (*)(TEHandle te, UInt16 keyCode, UInt16& ioCharCode, EventModifiers modifiers);

// The filter numbers of view resources.
enum : UInt8 {
  keyFilter_None = 0,
  keyFilter_Integer = 1,
  keyFilter_NegativeInteger = 2,
  keyFilter_AlphaNumeric = 3,
  keyFilter_PrintingChar = 4,
};

class UKeyFilters {
 public:
  // The class of a key before any filtering: editing, moving, passing up, else input.
  static EKeyStatus ClassOfKey(UInt16 charCode, EventModifiers modifiers);

  // Digits only.
  static EKeyStatus IntegerField(TEHandle te, UInt16 keyCode, UInt16& ioCharCode, EventModifiers modifiers);
  // Digits, and a minus sign as the first character when the text has none left.
  static EKeyStatus NegativeIntegerField(TEHandle te, UInt16 keyCode, UInt16& ioCharCode, EventModifiers modifiers);
  // ASCII letters and digits.
  static EKeyStatus AlphaNumericField(TEHandle te, UInt16 keyCode, UInt16& ioCharCode, EventModifiers modifiers);
  // Any printing character (including the bytes of non-ASCII characters).
  static EKeyStatus PrintingCharField(TEHandle te, UInt16 keyCode, UInt16& ioCharCode, EventModifiers modifiers);

  // The filter of a view resource's number; null for keyFilter_None and unknown numbers.
  static TEKeyFilterFunc FilterForID(UInt8 filterID);
};
