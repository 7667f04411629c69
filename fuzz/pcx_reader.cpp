// PCX files as found on disk.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadPCX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadPCX>(data, size, "fuzz.pcx");
  return 0;
}
