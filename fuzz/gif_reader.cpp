// GIF files as found on disk: the format test, then every frame read, then what was read written
// again in counting mode, as the document's save would after opening.
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchFolder() / "fuzz.gif";
  fuzz::WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  const QvFileLocation location = QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
  try {
    QvFile probe(location);
    probe.Open(QvFile::kRead, 1, 0);
    try {
      QvGIFFile::IsThisFormat(probe);
    } catch (const QvErrorCode&) {
    }
    probe.Close();
  } catch (const QvErrorCode&) {
  }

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
  if (reader.IsOpen()) {
    try {
      reader.Close();
    } catch (const QvErrorCode&) {
    }
  }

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
  if (counter.IsOpen()) {
    try {
      counter.Close();
    } catch (const QvErrorCode&) {
    }
  }
  return 0;
}
