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

// Writes the bytes to a scratch file, asks the reader's format test and then reads the file whether
// the test accepted it or not, as a reader given a file that changed after the test would.
template <class Reader>
void ReadImageFile(const uint8_t* data, size_t size, const char* name) {
  const auto path = ScratchFolder() / name;
  WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  const QvFileLocation location = QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
  try {
    QvFile probe(location);
    probe.Open(QvFile::kRead, 1, 0);
    Reader::FilterFile(&probe);
    probe.Close();
    Reader reader;
    reader.SetLocation(location);
    std::unique_ptr<QvImage> image(reader.ReadSingleImageFile());
  } catch (const QvErrorCode&) {
  }
}

}  // namespace fuzz
