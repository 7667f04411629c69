#pragma once
// The question a document asks before it closes or the program quits with unsaved changes:
// caution alert 402 (closing) or 401 (quitting) with ^0 item 1 of 'STR#' 200 and ^1 the
// document's name. Answers 1 Save, 2 Cancel, 3 Don't Save.

#include "platform/toolbox/MacTypes.h"

SInt16 AskSaveQuestion(bool quitting, ConstStr255Param documentName);

inline constexpr SInt16 kCloseQuestionAlertID = 402;
inline constexpr SInt16 kQuitQuestionAlertID = 401;
inline constexpr SInt16 kSaveQuestionStringsID = 200;
