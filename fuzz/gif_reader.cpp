// GIF files as found on disk: the format test, then every frame read, then what was read written
// again in counting mode, as the document's save would after opening.
#include <memory>
#include <vector>

#include "fuzz/ReaderFuzz.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QvFileLocation location = fuzz::ScratchFileLocation(data, size, "fuzz.gif");
  fuzz::ProbeFile(location, [](QvFile& probe) { QvGIFFile::IsThisFormat(probe); });

  std::vector<std::unique_ptr<QvImage>> frames;
  std::unique_ptr<QvImgFmtGlobalInfo> global;
  u32 width = 0, height = 0;
  QvGIFFile reader(location);
  try {
    reader.Open(QvFile::kRead, 1, 0);
    width = reader.GetGlobalWidth();
    height = reader.GetGlobalHeight();
    global.reset(reader.GetGlobalInfo());
    for (u32 i = 0, n = reader.GetNumberOfFrames(); i < n; ++i) frames.emplace_back(reader.ReadNextFrame());
  } catch (const QvErrorCode&) {
  }
  fuzz::CloseIfOpen(reader);

  if (!global) return 0;
  QvGIFFile counter;
  try {
    counter.SetGlobalSize(width, height);
    counter.SetGlobalInfo(global.release());
    counter.SetNumberOfFrames(u32(frames.size()));
    counter.Open(QvFile::kCount, 1, 0);
    for (const auto& frame : frames) counter.WriteNextFrame(frame.get(), frame->GetFormatInfo());
  } catch (const QvErrorCode&) {
  }
  fuzz::CloseIfOpen(counter);
  return 0;
}
