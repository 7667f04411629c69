#pragma once
// The exception of the portable base library: a code, and where and why it was raised.

class JqError {
 public:
  // Longest file name and message kept; longer texts are cut.
  static constexpr int kMaxText = 256;

  explicit JqError(int code);
  JqError(const JqError& other) = default;
  JqError& operator=(const JqError& other) = default;
  virtual ~JqError();

  // Null texts are stored as empty ones.
  void SetErrorData(int line, const char* file, const char* message);

  int Code() const { return mCode; }
  int Line() const { return mLine; }
  const char* FileName() const { return mFileName; }
  const char* Message() const { return mMessage; }

  // Logs "message (# code) @ file:line" at the error level, then throws the error.
  [[noreturn]] static void Throw(int code, int line, const char* file, const char* message);

 private:
  int mCode;
  int mLine = 0;
  char mFileName[kMaxText + 1] = {};
  char mMessage[kMaxText + 1] = {};
};
