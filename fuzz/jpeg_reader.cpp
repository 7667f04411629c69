// JPEG files as found on disk, decoded by libjpeg through the File Manager data source.
#include "fuzz/ReaderFuzz.h"
#include "lattice_lib/ReadJPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ProbeThenRead(
      data, size, "fuzz.jpg", [](QvFile& probe) { IsJPEGFile(&probe); },
      [](const QvFileLocation& location) { return ReadJPEGImage(location, nullptr); });
  return 0;
}
