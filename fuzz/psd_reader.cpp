// Photoshop documents as found on disk, read for their composite image.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadPSD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadPSD>(data, size, "fuzz.psd");
  return 0;
}
