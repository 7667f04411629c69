// Photoshop documents read for their layers: the structure, then every layer's images.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/readers/QvPSD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchFolder() / "fuzz.psd";
  fuzz::WriteFile(path, data, size);
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  QvFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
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
  } catch (const QvErrorCode&) {
  }
  try {
    if (file.IsOpen()) file.Close();
  } catch (const QvErrorCode&) {
  }
  return 0;
}
