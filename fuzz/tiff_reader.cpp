// TIFF files as found on disk, decoded by libtiff through the reader's file layer.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvReadTIFF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadImageFile<QvReadTIFF>(data, size, "fuzz.tif");
  return 0;
}
