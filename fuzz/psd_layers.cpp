// Photoshop documents read for their layers: the structure, every layer's images, then the merged
// image.
#include "fuzz/ReaderFuzz.h"
#include "qvcode2/readers/QvPSD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QvFile file(fuzz::ScratchFileLocation(data, size, "fuzz.psd"));
  try {
    file.Open(QvFile::kRead, 1, 0);
    QvPSD psd;
    psd.ReadFile(&file);
    for (u16 i = 0; i < psd.GetLayerCount(); ++i) {
      QvPSDLayerReturn_struct layer;
      try {
        psd.ReadLayer(i, layer);
      } catch (const QvErrorCode&) {
      }
      delete layer.colorImage;
      delete layer.transparencyImage;
      delete layer.layerMaskImage;
    }
    try {
      delete psd.ReadMergedImage();
    } catch (const QvErrorCode&) {
    }
  } catch (const QvErrorCode&) {
  }
  fuzz::CloseIfOpen(file);
  return 0;
}
