#pragma once
// The image readers take whole files from outside: any bytes must give an image or a library error,
// never a crash, a hang or a read past a buffer.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"

namespace fuzz {

// Writes the bytes to a scratch file of that name and answers where it is.
inline QvFileLocation ScratchFileLocation(const uint8_t* data, size_t size, const char* name) {
  const auto path = ScratchFolder() / name;
  WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
}

// Closes a file or image file that may still be open after a failed read, whatever that costs.
template <class File>
void CloseIfOpen(File& file) {
  if (!file.IsOpen()) return;
  try {
    file.Close();
  } catch (const QvErrorCode&) {
  }
}

// Runs a format test on the file opened read-only, as the open dialog does; its answer does not
// matter, only that it neither crashes nor leaves the file open.
template <class Test>
void ProbeFile(const QvFileLocation& location, Test test) {
  QvFile probe(location);
  try {
    probe.Open(QvFile::kRead, 1, 0);
    test(probe);
  } catch (const QvErrorCode&) {
  }
  CloseIfOpen(probe);
}

// Probes the file and then reads it whether the test accepted it or not, as a reader given a file
// that changed after the test would; read answers the image, owned by the caller.
template <class Test, class Read>
void ProbeThenRead(const uint8_t* data, size_t size, const char* name, Test test, Read read) {
  const QvFileLocation location = ScratchFileLocation(data, size, name);
  ProbeFile(location, test);
  try {
    std::unique_ptr<QvImage> image(read(location));
  } catch (const QvErrorCode&) {
  }
}

template <class Reader>
void ReadImageFile(const uint8_t* data, size_t size, const char* name) {
  ProbeThenRead(
      data, size, name, [](QvFile& probe) { Reader::FilterFile(&probe); },
      [](const QvFileLocation& location) {
        Reader reader;
        reader.SetLocation(location);
        return reader.ReadSingleImageFile();
      });
}

}  // namespace fuzz
