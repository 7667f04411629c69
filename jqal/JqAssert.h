#pragma once
// Assertion reporting: a failed assertion is logged at the assert level and handed to an
// installable callback; the program goes on.

using JqAssertCallback = void (*)(const char* file, int line, const char* function, const char* expression);

// function may be null.
void _JqAssertFailed(const char* file, int line, const char* function, const char* expression);
// Answers the previous callback; null installs none.
JqAssertCallback JqSetAssertCallback(JqAssertCallback callback);

#define JqAssert(expression) \
  ((expression) ? static_cast<void>(0) : _JqAssertFailed(__FILE__, __LINE__, __func__, #expression))
