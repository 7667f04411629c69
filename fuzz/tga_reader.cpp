// Targa files as found on disk.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadTGA>(data, size, "fuzz.tga");
  return 0;
}
