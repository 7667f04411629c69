// Any file handed to the import command: recognised by content and read by whichever reader claims it.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "lattice_lib/VFile.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchFolder() / "fuzz.img";
  fuzz::WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  const QvFileLocation location = QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
  QvImgFmtGlobalInfo* global = nullptr;
  try {
    std::unique_ptr<QvImage> image(ReadImage(location, &global));
  } catch (const QvErrorCode&) {
  }
  delete global;
  return 0;
}
