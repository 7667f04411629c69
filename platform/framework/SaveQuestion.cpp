#include "platform/framework/SaveQuestion.h"

// The alert comes with the Dialog Manager; until it is there the question is answered Cancel, so
// that nothing unsaved is ever thrown away unasked.
SInt16 AskSaveQuestion(bool, ConstStr255Param) { return 2; }
