// JPEG files as found on disk, decoded by libjpeg through the File Manager data source.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "lattice_lib/ReadJPEGImage.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchFolder() / "fuzz.jpg";
  fuzz::WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  const QvFileLocation location = QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
  try {
    // The format test, then the read whatever it answered, as a file changed after the test would be.
    QvFile probe(location);
    probe.Open(QvFile::kRead, 1, 0);
    IsJPEGFile(&probe);
    probe.Close();
    std::unique_ptr<QvImage> image(ReadJPEGImage(location, nullptr));
  } catch (const QvErrorCode&) {
  }
  return 0;
}
