/*
 * Logs a failed assertion at the assert level, naming the function when one is given, then hands
 * it to the one callback that JqSetAssertCallback installs and swaps.
 */
#include "jqal/JqAssert.h"

#include "jqal/JqLog.h"

namespace {

JqAssertCallback sAssertCallback = nullptr;

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

void _JqAssertFailed(const char* file, int line, const char* function, const char* expression) {
  if (function != nullptr)
    JqLog(kJqLogAssert, "Assertion %s failed in %s() at %s:%d", TextOrEmpty(expression), function, TextOrEmpty(file),
          line);
  else
    JqLog(kJqLogAssert, "Assertion %s failed at %s:%d", TextOrEmpty(expression), TextOrEmpty(file), line);
  // The callback gets the raw arguments, so null texts reach it unreplaced.
  if (sAssertCallback != nullptr) sAssertCallback(file, line, function, expression);
}

JqAssertCallback JqSetAssertCallback(JqAssertCallback callback) {
  const JqAssertCallback previous = sAssertCallback;
  sAssertCallback = callback;
  return previous;
}
