/*
 * Builds and raises the library's exception: Throw fills a fresh JqError with code, line and
 * texts, logs it at the error level, then throws it by value.
 */
#include "jqal/JqError.h"

#include <cstdio>

#include "jqal/JqLog.h"

namespace {

void CopyText(char (&destination)[JqError::kMaxText + 1], const char* source) {
  // snprintf stops at kMaxText characters and always ends the copy with a NUL.
  std::snprintf(destination, sizeof destination, "%s", source ? source : "");
}

}  // namespace

JqError::JqError(int code) : mCode(code) {}

JqError::~JqError() = default;

void JqError::SetErrorData(int line, const char* file, const char* message) {
  mLine = line;
  CopyText(mFileName, file);
  CopyText(mMessage, message);
}

void JqError::Throw(int code, int line, const char* file, const char* message) {
  JqError error(code);
  error.SetErrorData(line, file, message);
  JqLog(kJqLogError, "%s (# %d) @ %s:%d", error.Message(), code, error.FileName(), line);
  throw error;
}
