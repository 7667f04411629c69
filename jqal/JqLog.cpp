/*
 * Holds the log's global state: a level mask, one callback with its data pointer, a time source, a
 * stamp flag and a fixed capture buffer. JqLog and the level helpers go through JqLogV, which
 * drops lines whose level misses the mask and passes the rest, still unformatted, to the callback.
 * The stream and capture callbacks format into a fixed buffer and add stamp, prefix and newline.
 * JqLogStream collects text in a growing heap buffer and logs it once, when destroyed.
 */
#include "jqal/JqLog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// By default only warnings and errors pass.
int sLogMask = kJqLogWarning | kJqLogError;
JqLogCallback sCallback = JqDefaultLogCallback;
void* sCallbackData = nullptr;
JqTimeCallback sTimeCallback = JqDefaultTimeCallback;
bool sLogTimeFlag = false;
char sLogCapture[kJqLogCaptureSize];
// Count of characters held; the capture buffer keeps a NUL at this position.
std::size_t sLogCapturePos = 0;

// One byte more than the longest message, for the NUL.
using MessageBuffer = char[kJqLogMaxMessage + 1];

void FormatMessage(MessageBuffer& message, const char* format, va_list arguments) {
  // vsnprintf cuts anything past kJqLogMaxMessage characters and ends the text with a NUL.
  std::vsnprintf(message, sizeof message, format, arguments);
}

void CaptureAppend(const char* text) {
  // One byte is kept for the NUL, so the capture stops at kJqLogCaptureSize minus one characters;
  // e.g. with 8090 used, 5 more fit.
  const std::size_t room = kJqLogCaptureSize - 1 - sLogCapturePos;
  std::size_t length = std::strlen(text);
  if (length > room) length = room;
  std::memcpy(sLogCapture + sLogCapturePos, text, length);
  sLogCapturePos += length;
  sLogCapture[sLogCapturePos] = '\0';
}

}  // namespace

int JqSetLogMask(int mask) {
  const int previous = sLogMask;
  sLogMask = mask;
  return previous;
}

bool JqSetLogTime(bool on) {
  const bool previous = sLogTimeFlag;
  sLogTimeFlag = on;
  return previous;
}

bool JqGetLogTime() { return sLogTimeFlag; }

JqTimeCallback JqSetTimeCallback(JqTimeCallback callback) {
  const JqTimeCallback previous = sTimeCallback;
  // Null is replaced so a stamp always has a time source to call.
  sTimeCallback = callback ? callback : JqDefaultTimeCallback;
  return previous;
}

JqLogCallback JqSetLogCallback(JqLogCallback callback, void* data) {
  const JqLogCallback previous = sCallback;
  sCallback = callback;
  sCallbackData = data;
  return previous;
}

void* JqLogCallbackData() { return sCallbackData; }

void JqLogV(int level, const char* format, va_list arguments) {
  // Levels are bits, so a mask of 48 (warning and error) passes 32 but not 4; a level with several
  // bits passes if any one matches.
  if ((level & sLogMask) != 0 && sCallback != nullptr) sCallback(level, sCallbackData, format, arguments);
}

void JqLog(int level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  JqLogV(level, format, arguments);
  va_end(arguments);
}

#define JQ_LOG_AT(level)              \
  va_list arguments;                  \
  va_start(arguments, format);        \
  JqLogV((level), format, arguments); \
  va_end(arguments)

void JqDebug(const char* format, ...) { JQ_LOG_AT(kJqLogDebug); }
void JqInfo(const char* format, ...) { JQ_LOG_AT(kJqLogInfo); }
void JqWarning(const char* format, ...) { JQ_LOG_AT(kJqLogWarning); }
void JqLogError(const char* format, ...) { JQ_LOG_AT(kJqLogError); }

#undef JQ_LOG_AT

const char* JqLogPrefix(int level) {
  switch (level) {
    case kJqLogTrace: return "trace: ";
    case kJqLogDebug: return "dbg: ";
    case kJqLogInfo: return "info: ";
    case kJqLogMemory: return "mem: ";
    case kJqLogWarning: return "warning: ";
    case kJqLogError: return "error: ";
    case kJqLogAssert: return "assert: ";
    default: return "";
  }
}

long JqDefaultTimeCallback() { return long(std::time(nullptr)); }

void JqStreamLogCallback(int level, FILE* stream, const char* format, va_list arguments) {
  if (stream == nullptr) return;
  MessageBuffer message;
  FormatMessage(message, format, arguments);
  if (sLogTimeFlag) std::fprintf(stream, "%ld: ", sTimeCallback());
  std::fputs(JqLogPrefix(level), stream);
  std::fputs(message, stream);
  std::fputc('\n', stream);
}

void JqDefaultLogCallback(int level, void*, const char* format, va_list arguments) {
  JqStreamLogCallback(level, stdout, format, arguments);
}

void JqFileLogCallback(int level, void* data, const char* format, va_list arguments) {
  FILE* stream = static_cast<FILE*>(data);
  if (stream == nullptr) return;
  JqStreamLogCallback(level, stream, format, arguments);
  std::fflush(stream);
}

// Formats as the stream callback does, but each part is appended to the capture buffer separately,
// cut to the room left.
void JqLogCaptureCallback(int level, void*, const char* format, va_list arguments) {
  MessageBuffer message;
  FormatMessage(message, format, arguments);
  if (sLogTimeFlag) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld: ", sTimeCallback());
    CaptureAppend(stamp);
  }
  CaptureAppend(JqLogPrefix(level));
  CaptureAppend(message);
  CaptureAppend("\n");
}

const char* JqLogCapture() {
  // Rewrites the NUL at the end so the text read is exactly what was captured.
  sLogCapture[sLogCapturePos] = '\0';
  return sLogCapture;
}

void JqLogCaptureReset() {
  sLogCapturePos = 0;
  sLogCapture[0] = '\0';
}

// Takes the buffer over and empties the source, so only one of the two logs the text and frees it.
JqLogStream::JqLogStream(JqLogStream&& other) noexcept
    : mLevel(other.mLevel), mText(other.mText), mLength(other.mLength), mCapacity(other.mCapacity) {
  other.mText = nullptr;
  other.mLength = 0;
  other.mCapacity = 0;
}

JqLogStream::~JqLogStream() {
  // Passed as a "%s" argument, so % signs in the collected text are printed as they are.
  if (mLength > 0) JqLog(mLevel, "%s", mText);
  delete[] mText;
}

void JqLogStream::Append(const char* text, std::size_t length) {
  if (length == 0) return;
  // Grows to the larger of double the capacity and the exact need; e.g. capacity 0 with 5 to add
  // gives 5, then adding one more gives 10. One extra byte is allocated for the NUL.
  if (length > mCapacity - mLength) {
    const std::size_t missing = length - (mCapacity - mLength);
    const std::size_t capacity = std::max(2 * mCapacity, mCapacity + missing);
    char* grown = new (std::nothrow) char[capacity + 1];
    // On failure the old text stays and only the new text is dropped.
    if (grown == nullptr) return;
    if (mLength > 0) std::memcpy(grown, mText, mLength);
    delete[] mText;
    mText = grown;
    mCapacity = capacity;
  }
  std::memcpy(mText + mLength, text, length);
  mLength += length;
  mText[mLength] = '\0';
}

JqLogStream& JqLogStream::operator<<(unsigned long value) {
  char text[32];
  Append(text, std::size_t(std::snprintf(text, sizeof text, "%lu", value)));
  return *this;
}

JqLogStream& JqLogStream::operator<<(long value) {
  char text[32];
  Append(text, std::size_t(std::snprintf(text, sizeof text, "%ld", value)));
  return *this;
}

JqLogStream& JqLogStream::operator<<(unsigned int value) {
  char text[32];
  Append(text, std::size_t(std::snprintf(text, sizeof text, "%u", value)));
  return *this;
}

JqLogStream& JqLogStream::operator<<(int value) {
  char text[32];
  Append(text, std::size_t(std::snprintf(text, sizeof text, "%d", value)));
  return *this;
}

JqLogStream& JqLogStream::operator<<(char value) {
  Append(&value, 1);
  return *this;
}

JqLogStream& JqLogStream::operator<<(bool value) {
  if (value)
    Append("true", 4);
  else
    Append("false", 5);
  return *this;
}

JqLogStream& JqLogStream::operator<<(const std::string& text) {
  Append(text.data(), text.size());
  return *this;
}

JqLogStream& JqLogStream::operator<<(const char* text) {
  if (text != nullptr) Append(text, std::strlen(text));
  return *this;
}

// Used as a temporary, the line is logged at the end of the full expression: jqlog(kJqLogInfo) <<
// "n=" << 3 logs "n=3".
JqLogStream jqlog(int level) { return JqLogStream(level); }
