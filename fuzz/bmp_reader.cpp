// BMP files as found on disk.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadBMP>(data, size, "fuzz.bmp");
  return 0;
}
