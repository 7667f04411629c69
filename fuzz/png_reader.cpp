// PNG files as found on disk.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadPNG>(data, size, "fuzz.png");
  return 0;
}
