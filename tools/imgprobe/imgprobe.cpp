// imgprobe FILE OUT.ppm: reads an image file by its content, prints the image's class and size and
// writes it as a binary PPM. On failure it prints "error CODE: message" and exits with 1.
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReadBMP.h"
#include "qvcode2/readers/QvReadPCX.h"
#include "qvcode2/readers/QvReadPNG.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/QvReadTGA.h"
#include "qvcode2/readers/QvReadTIFF.h"

namespace {

// The readers in the order format detection tries them.
QvImage* ReadByContent(const QvFileLocation& location) {
  QvFile probe(location);
  probe.Open(QvFile::kRead, 1, 0);
  std::unique_ptr<QvReadImage> reader;
  try {
    if (QvReadBMP::FilterFile(&probe))
      reader = std::make_unique<QvReadBMP>();
    else if (QvReadPCX::FilterFile(&probe))
      reader = std::make_unique<QvReadPCX>();
    else if (QvReadPNG::FilterFile(&probe))
      reader = std::make_unique<QvReadPNG>();
    else if (QvReadPSD::FilterFile(&probe))
      reader = std::make_unique<QvReadPSD>();
    else if (QvReadTIFF::FilterFile(&probe))
      reader = std::make_unique<QvReadTIFF>();
    else if (QvReadTGA::FilterFile(&probe))
      reader = std::make_unique<QvReadTGA>();
  } catch (...) {
    probe.Close();
    throw;
  }
  probe.Close();
  if (!reader) return nullptr;
  reader->SetLocation(location);
  return reader->ReadSingleImageFile();
}

const char* ClassName(const QvImage& image) {
  if (dynamic_cast<const QvRGBImage*>(&image)) return "QvRGBImage";
  if (dynamic_cast<const QvIndexedImage*>(&image)) return "QvIndexedImage";
  if (dynamic_cast<const QvGrayscaleImage*>(&image)) return "QvGrayscaleImage";
  if (dynamic_cast<const QvBitmapImage*>(&image)) return "QvBitmapImage";
  return "QvImage";
}

void WritePPM(const QvImage& image, const char* path) {
  std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(&image, nullptr));
  FILE* out = std::fopen(path, "wb");
  if (!out) QV_THROW(kQvErrIO);
  std::fprintf(out, "P6\n%u %u\n255\n", rgb->GetWidth(), rgb->GetHeight());
  QvImageLock lock(*rgb);
  bool written = true;
  for (u32 y = 0; y < rgb->GetHeight(); ++y)
    written = written && std::fwrite(lock.Pixels() + u64(y) * rgb->GetRowBytes(), 3, rgb->GetWidth(), out) ==
                             rgb->GetWidth();
  if (std::fclose(out) != 0 || !written) QV_THROW(kQvErrIO);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: imgprobe FILE OUT.ppm\n");
    return 2;
  }
  try {
    FSSpec spec{};
    const OSErr err = FSSpecFromPath(argv[1], &spec);
    if (err != noErr) QV_THROW_OS(QvTranslateFileOSErr(err), err);
    const QvFileLocation location = QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
    std::unique_ptr<QvImage> image(ReadByContent(location));
    if (!image) {
      std::printf("no reader accepts %s\n", argv[1]);
      return 1;
    }
    std::printf("%s %u x %u\n", ClassName(*image), image->GetWidth(), image->GetHeight());
    WritePPM(*image, argv[2]);
  } catch (const QvErrorCode& e) {
    std::printf("error %u: %s\n", e.GetErrorCode(), QvErrorString(e.GetErrorCode()));
    return 1;
  }
  return 0;
}
