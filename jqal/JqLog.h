#pragma once
// The levelled log. A line is written only when its level shares a bit with the mask; it goes to one
// installable callback as an optional time stamp, the level's prefix, the message (at most 510
// characters) and a newline. Text that comes from outside the program (paths, names, messages) is
// always an argument of a "%s", never the format itself.

#include <cstdarg>
#include <cstdio>
#include <string>

enum : int {
  kJqLogTrace = 1,
  kJqLogDebug = 2,
  kJqLogInfo = 4,
  kJqLogMemory = 8,
  kJqLogWarning = 16,
  kJqLogError = 32,
  kJqLogAssert = 64,
};

// Longest message written; the rest is cut.
inline constexpr int kJqLogMaxMessage = 510;
// The capture buffer holds at most this many characters and a NUL.
inline constexpr int kJqLogCaptureSize = 8096;

using JqLogCallback = void (*)(int level, void* data, const char* format, va_list arguments);
using JqTimeCallback = long (*)();

// Each setter answers the previous value.
int JqSetLogMask(int mask);
bool JqSetLogTime(bool on);
bool JqGetLogTime();
// Null puts the standard clock back.
JqTimeCallback JqSetTimeCallback(JqTimeCallback callback);
// Replaces the data pointer too; a null callback switches the output off.
JqLogCallback JqSetLogCallback(JqLogCallback callback, void* data);
void* JqLogCallbackData();

void JqLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void JqLogV(int level, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
void JqDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void JqInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void JqWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void JqLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "trace: ", "dbg: ", ... for a single level bit; empty for anything else.
const char* JqLogPrefix(int level);

// Seconds since the epoch.
long JqDefaultTimeCallback();

// Writes one line to the stream; a null stream writes nothing.
void JqStreamLogCallback(int level, FILE* stream, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
// The line on standard output.
void JqDefaultLogCallback(int level, void* data, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
// The line on the FILE* given as data, flushed at once so a crash loses nothing. A log file that
// could not be opened (null data) leaves logging switched on but writes nowhere.
void JqFileLogCallback(int level, void* data, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
// The line appended to the capture buffer; what does not fit is dropped.
void JqLogCaptureCallback(int level, void* data, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
const char* JqLogCapture();
void JqLogCaptureReset();

// Builds one log line with <<; the line is logged when the stream is destroyed, if it holds text.
class JqLogStream {
 public:
  explicit JqLogStream(int level) : mLevel(level) {}
  JqLogStream(JqLogStream&& other) noexcept;
  JqLogStream(const JqLogStream&) = delete;
  JqLogStream& operator=(const JqLogStream&) = delete;
  ~JqLogStream();

  JqLogStream& operator<<(unsigned long value);
  JqLogStream& operator<<(long value);
  JqLogStream& operator<<(unsigned int value);
  JqLogStream& operator<<(int value);
  JqLogStream& operator<<(char value);
  JqLogStream& operator<<(bool value);
  JqLogStream& operator<<(const std::string& text);
  JqLogStream& operator<<(const char* text);  // null appends nothing

 private:
  // Grows the buffer as needed; text that cannot be had memory for is dropped.
  void Append(const char* text, std::size_t length);

  int mLevel;
  char* mText = nullptr;
  std::size_t mLength = 0;
  std::size_t mCapacity = 0;
};

JqLogStream jqlog(int level);
