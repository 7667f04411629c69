#pragma once
// A GIF file object whose format steps are inert, for exercising its LZW coding on its own, and a
// temporary folder to put its files in.

#include <string>
#include <vector>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFile.h"

class GIFCoderFile : public QvGIFFile {
 public:
  using QvGIFFile::QvGIFFile;
  void ScanForFrames() override {}
  void ReadGlobalHeader() override {}
  void WriteGlobalHeader() override {}
  void WriteFrame(QvImage*, QvImgFmtFrameInfo*) override {}
  void WriteGlobalTrailer() override {}
  QvImgFmtFrameInfo* ReadFrameInfo() override { return nullptr; }
  QvImage* ReadFrameImage() override { return nullptr; }
  void PositionAtFrame(u32) override {}
};

class GIFFileTest : public FileTestFolder {
 protected:
  QvFileLocation LocationOf(const std::string& name) {
    FSSpec spec{};
    PName pname(name);
    const OSErr err = FSMakeFSSpec(kRootVolume, mDirID, pname, &spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation();
  }
  void WriteBytes(const std::string& name, const std::vector<u8>& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<u8> ReadBytes(const std::string& name) {
    const std::string text = ReadFile(name);
    return std::vector<u8>(text.begin(), text.end());
  }
};
