#pragma once
// A file over the standard library's buffered streams. Every failure is logged at the error level
// and raised as a JqError. The object does not own the stream: destroying it does not close it.

#include <cstdint>
#include <cstdio>

// Where a seek counts from; any value past kJqSeekFromStart counts from the end.
enum JqSeekFrom : std::uint8_t {
  kJqSeekFromCurrent = 0,
  kJqSeekFromStart = 1,
  kJqSeekFromEnd = 2,
};

class JqFile {
 public:
  JqFile() = default;
  JqFile(const JqFile&) = delete;
  JqFile& operator=(const JqFile&) = delete;
  virtual ~JqFile();

  void OpenForRead(const char* path);
  // Creates or empties the file; with update, opens an existing file for reading and writing from
  // its start, keeping its contents.
  void OpenForWriting(const char* path, bool update);
  // Closing a closed file does nothing.
  void Close();
  bool IsOpen() const { return mStream != nullptr; }

  long Tell();
  void Seek(JqSeekFrom from, long offset);
  // Up to count bytes; answers how many were read (0 on a closed file).
  long Read(void* buffer, long count);
  // Writing fewer than count bytes is a failure.
  void Write(const void* buffer, long count);

  // A short read is not reported: the missing bytes read as 0.
  std::uint8_t ReadByte();
  std::uint16_t ReadWordBE();
  std::uint16_t ReadWordLE();
  std::uint32_t ReadLongBE();
  std::uint32_t ReadLongLE();
  void WriteByte(std::uint8_t value);
  void WriteWordBE(std::uint16_t value);
  void WriteWordLE(std::uint16_t value);
  void WriteLongBE(std::uint32_t value);
  void WriteLongLE(std::uint32_t value);

  // The last component of a path whose separators are ':' and '\' ('/' is not one); for a path
  // that ends with a separator, its terminating NUL.
  static const char* GetFileNameFromFullPath(const char* path);

 private:
  FILE* mStream = nullptr;
};
