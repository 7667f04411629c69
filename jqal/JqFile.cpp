/*
 * Wraps a C stdio stream. Opening picks fopen's mode, and each failing call logs the errno it saw
 * and throws a JqError whose code tells the kind of failure. The fixed-width readers and writers
 * are built on Read and Write, one byte order each. Tell, Seek and Write treat a closed file as
 * failing with EBADF, while Read answers 0.
 */
#include "jqal/JqFile.h"

#include <cerrno>

#include "jqal/JqError.h"
#include "jqal/JqLog.h"

JqFile::~JqFile() { mStream = nullptr; }

void JqFile::OpenForRead(const char* path) {
  // Cleared first so the logged number belongs to this fopen and not to an earlier call.
  errno = 0;
  mStream = std::fopen(path, "rb");
  if (mStream == nullptr) {
    JqLog(kJqLogError, "Error # %d opening %s for reading", errno, path);
    JqError::Throw(3, __LINE__, __FILE__, "Unable to open file");
  }
}

void JqFile::OpenForWriting(const char* path, bool update) {
  errno = 0;
  mStream = std::fopen(path, update ? "rb+" : "wb");
  if (mStream == nullptr) {
    // Saved before logging, whose stream writes may set errno.
    const int number = errno;
    JqLog(kJqLogError, "Error %d opening %s for writing", number, path);
    // Throw does not return, so the first matching test picks the code: 7 for permission, 8 for a
    // bad path, else 1.
    if (number == EACCES) JqError::Throw(7, __LINE__, __FILE__, "Error writing file: permission denied");
    if (number == ENOTDIR || number == EISDIR || number == EINVAL)
      JqError::Throw(8, __LINE__, __FILE__, "Error writing file: Invalid file path");
    JqError::Throw(1, __LINE__, __FILE__, "Error opening file");
  }
}

void JqFile::Close() {
  if (mStream == nullptr) return;
  errno = 0;
  // The stream is gone after fclose whether or not it succeeded.
  const int result = std::fclose(mStream);
  mStream = nullptr;
  if (result != 0) {
    JqLog(kJqLogError, "Error %d closing file", errno);
    JqError::Throw(4, __LINE__, __FILE__, "Error closing file");
  }
}

long JqFile::Tell() {
  long position = -1;
  // Kept when the stream is null, so a closed file logs EBADF and throws like a failed ftell.
  int number = EBADF;  // what a closed file reports
  if (mStream != nullptr) {
    errno = 0;
    position = std::ftell(mStream);
    number = errno;
  }
  if (position < 0) {
    JqLog(kJqLogError, "Error %d from file tell", number);
    JqError::Throw(11, __LINE__, __FILE__, "Error getting file position");
  }
  return position;
}

void JqFile::Seek(JqSeekFrom from, long offset) {
  const int origin = from == kJqSeekFromCurrent ? SEEK_CUR : from == kJqSeekFromStart ? SEEK_SET : SEEK_END;
  int result = -1;
  int number = EBADF;
  if (mStream != nullptr) {
    errno = 0;
    result = std::fseek(mStream, offset, origin);
    number = errno;
  }
  if (result != 0) {
    JqLog(kJqLogError, "Error %d from file seek", number);
    JqError::Throw(12, __LINE__, __FILE__, "Error setting file position");
  }
}

long JqFile::Read(void* buffer, long count) {
  // A short read or end of file shows only in the smaller count answered; nothing is thrown.
  if (mStream == nullptr || count <= 0) return 0;
  return long(std::fread(buffer, 1, std::size_t(count), mStream));
}

void JqFile::Write(const void* buffer, long count) {
  if (count <= 0) return;
  std::size_t written = 0;
  int number = EBADF;
  if (mStream != nullptr) {
    errno = 0;
    written = std::fwrite(buffer, 1, std::size_t(count), mStream);
    number = errno;
  }
  // On a closed stream written stays 0, so any positive count fails here with EBADF.
  if (written < std::size_t(count)) {
    JqLog(kJqLogError, "Error %d writing to file", number);
    // A write that stops short without a reason is a full disk too.
    if (number == ENOSPC || number == 0) JqError::Throw(6, __LINE__, __FILE__, "Not enough disk space");
    JqError::Throw(10, __LINE__, __FILE__, "Error writing to file");
  }
}

std::uint8_t JqFile::ReadByte() {
  std::uint8_t byte = 0;
  Read(&byte, 1);
  return byte;
}

std::uint16_t JqFile::ReadWordBE() {
  std::uint8_t b[2] = {0, 0};
  Read(b, 2);
  // Big-endian: the first byte is the high one, so bytes 0x12 0x34 give 0x1234.
  return std::uint16_t(b[0] << 8 | b[1]);
}

std::uint16_t JqFile::ReadWordLE() {
  std::uint8_t b[2] = {0, 0};
  Read(b, 2);
  // Little-endian: the same bytes 0x12 0x34 give 0x3412.
  return std::uint16_t(b[1] << 8 | b[0]);
}

std::uint32_t JqFile::ReadLongBE() {
  std::uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  // Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more does not shift
  // into int's sign bit.
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint32_t JqFile::ReadLongLE() {
  std::uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
}

void JqFile::WriteByte(std::uint8_t value) { Write(&value, 1); }

void JqFile::WriteWordBE(std::uint16_t value) {
  // The casts keep the low byte of each shift, high byte first.
  const std::uint8_t b[2] = {std::uint8_t(value >> 8), std::uint8_t(value)};
  Write(b, 2);
}

void JqFile::WriteWordLE(std::uint16_t value) {
  const std::uint8_t b[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
  Write(b, 2);
}

void JqFile::WriteLongBE(std::uint32_t value) {
  const std::uint8_t b[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                             std::uint8_t(value)};
  Write(b, 4);
}

void JqFile::WriteLongLE(std::uint32_t value) {
  const std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                             std::uint8_t(value >> 24)};
  Write(b, 4);
}

const char* JqFile::GetFileNameFromFullPath(const char* path) {
  const char* name = path;
  // Keeps the position after the last ':' or '\' seen; with none the whole path is the name, e.g.
  // "Disk:Folder:Pic" gives "Pic".
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == ':' || *p == '\\') name = p + 1;
  return name;
}
