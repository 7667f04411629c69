#pragma once
// Asks for a text (dialog 31001) and checks it with the caller's validator.

#include "qvcode2/base/QvTypes.h"

inline constexpr i16 kQvStringDialogID = 31001;

using QvStringValidator = bool (*)(const char* text);

// text holds the initial text and, when the user confirmed, receives the confirmed text with its
// NUL; it must hold at least 256 bytes. A refused text (validator answers false) shows
// rejectionMessage and keeps the dialog open with the text as typed. Without a validator every
// text is accepted. False on Cancel, text unchanged. Raises 27 when the dialog or its panes are
// missing.
bool QvStringDialog(const char* title, const char* prompt, char* text, QvStringValidator validator,
                    const char* rejectionMessage);
