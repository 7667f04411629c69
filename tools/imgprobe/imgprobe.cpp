// imgprobe FILE OUT.ppm: reads an image file by its content, prints the image's class and size and
// writes it as a binary PPM.
// imgprobe --layers FILE DIR: writes each layer of a Photoshop document as DIR/layer-NNN.ppm, with
// its transparency and mask as layer-NNN-alpha.pgm and layer-NNN-mask.pgm, and prints one line per
// layer.
// On failure either prints "imgprobe: PATH: error CODE: message" on stderr, PATH the file it was
// reading or writing, and exits with 1; a file no reader accepts is reported the same way.
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "lattice_lib/VFile.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvPSD.h"
#include "tools/probe/ProbeFailure.h"

namespace {

const char* ClassName(const QvImage& image) {
  if (dynamic_cast<const QvGIFFrame*>(&image)) return "QvGIFFrame";
  if (dynamic_cast<const QvRGBImage*>(&image)) return "QvRGBImage";
  if (dynamic_cast<const QvIndexedImage*>(&image)) return "QvIndexedImage";
  if (dynamic_cast<const QvGrayscaleImage*>(&image)) return "QvGrayscaleImage";
  if (dynamic_cast<const QvBitmapImage*>(&image)) return "QvBitmapImage";
  return "QvImage";
}

// A binary Netpbm file (P6: 3 bytes per pixel, P5: 1) of the image's pixel rows.
void WriteNetpbm(const QvRealImage& image, const char* magic, u32 pixelBytes, const std::string& path) {
  probe::OnFile(path, [&] {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) QV_THROW(kQvErrIO);
    std::fprintf(out, "%s\n%u %u\n255\n", magic, image.GetWidth(), image.GetHeight());
    QvImageLock lock(image);
    bool written = true;
    for (u32 y = 0; y < image.GetHeight(); ++y)
      written = written && std::fwrite(lock.Pixels() + u64(y) * image.GetRowBytes(), pixelBytes, image.GetWidth(),
                                       out) == image.GetWidth();
    if (std::fclose(out) != 0 || !written) QV_THROW(kQvErrIO);
  });
}

void WritePPM(const QvImage& image, const std::string& path) {
  std::unique_ptr<QvRGBImage> rgb(probe::OnFile(path, [&] { return QvImageConverter::ToRGB(&image, nullptr); }));
  WriteNetpbm(*rgb, "P6", 3, path);
}

// Binary PGM of a grey-scale image; nothing for a missing or empty one.
void WritePGM(const QvImage* image, const std::string& path) {
  const auto* gray = dynamic_cast<const QvGrayscaleImage*>(image);
  if (gray && gray->IsAllocated()) WriteNetpbm(*gray, "P5", 1, path);
}

QvFileLocation LocationOf(const char* path) {
  FSSpec spec{};
  const OSErr err = FSSpecFromPath(path, &spec);
  if (err != noErr) QV_THROW_OS(QvTranslateFileOSErr(err), err);
  return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
}

int ProbeImage(const char* path, const char* out) {
  std::unique_ptr<QvImage> image(probe::OnFile(path, [&] {
    QvImgFmtGlobalInfo* global = nullptr;
    std::unique_ptr<QvImage> read(ReadImage(LocationOf(path), &global));
    delete global;
    return read.release();
  }));
  if (!image) {
    std::fprintf(stderr, "imgprobe: %s: no reader accepts the file\n", path);
    return 1;
  }
  std::printf("%s %u x %u\n", ClassName(*image), image->GetWidth(), image->GetHeight());
  WritePPM(*image, out);
  return 0;
}

// Frees the images of one layer whatever happens.
struct LayerImages {
  QvPSDLayerReturn_struct layer;
  ~LayerImages() {
    delete layer.colorImage;
    delete layer.transparencyImage;
    delete layer.layerMaskImage;
  }
};

int ProbeLayers(const char* path, const std::string& folder) {
  return probe::OnFile(path, [&] {
    QvFile file(LocationOf(path));
    file.Open(QvFile::kRead, 1, 0);
    try {
      QvPSD psd;
      psd.ReadFile(&file);
      std::printf("document %u x %u layers=%u\n", psd.GetCols(), psd.GetRows(), psd.GetLayerCount());
      for (u16 i = 0; i < psd.GetLayerCount(); ++i) {
        LayerImages images;
        psd.ReadLayer(i, images.layer);
        const QvPSDLayerReturn_struct& l = images.layer;
        std::printf("layer=%u rect=%d,%d,%d,%d opacity=%u alpha=%d mask=%d name=%s\n", i, l.left, l.top, l.right,
                    l.bottom, l.opacity, l.transparencyImage != nullptr, l.layerMaskImage != nullptr, l.name);
        char stem[32];
        std::snprintf(stem, sizeof stem, "/layer-%03u", i);
        if (l.colorImage && l.colorImage->GetWidth() && l.colorImage->GetHeight())
          WritePPM(*l.colorImage, folder + stem + ".ppm");
        WritePGM(l.transparencyImage, folder + stem + "-alpha.pgm");
        WritePGM(l.layerMaskImage, folder + stem + "-mask.pgm");
      }
    } catch (...) {
      if (file.IsOpen()) file.Close();
      throw;
    }
    file.Close();
    return 0;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bool layers = argc == 4 && std::string(argv[1]) == "--layers";
  if (argc != 3 && !layers) {
    std::fprintf(stderr, "usage: imgprobe FILE OUT.ppm\n       imgprobe --layers FILE DIR\n");
    return 2;
  }
  try {
    return layers ? ProbeLayers(argv[2], argv[3]) : ProbeImage(argv[1], argv[2]);
  } catch (...) {
    return probe::ReportFailure("imgprobe");
  }
}
