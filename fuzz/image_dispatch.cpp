// Any file handed to the import command: recognised by content and read by whichever reader claims it.
#include "fuzz/ReaderFuzz.h"
#include "lattice_lib/VFile.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QvFileLocation location = fuzz::ScratchFileLocation(data, size, "fuzz.img");
  QvImgFmtGlobalInfo* global = nullptr;
  try {
    std::unique_ptr<QvImage> image(ReadImage(location, &global));
  } catch (const QvErrorCode&) {
  }
  delete global;
  return 0;
}
