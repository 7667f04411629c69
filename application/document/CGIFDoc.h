#pragma once
// The GIF document. For now only its class-wide defaults for new documents: the logical screen
// size, the background colour and the global record, set at start-up from the preferences.

#include <memory>

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

class CGIFDoc {
 public:
  static constexpr u16 kDefaultScreenWidth = 150;
  static constexpr u16 kDefaultScreenHeight = 150;

  static void SetDefaultBackgroundColor(const QvRGBColor& color) { sDefaultBackground = color; }
  static const QvRGBColor& GetDefaultBackgroundColor() { return sDefaultBackground; }
  // Keeps a copy of the record.
  static void SetDefaultGlobalInfo(const QvGIFGlobalInfo& info);
  static const QvGIFGlobalInfo& GetDefaultGlobalInfo();

 private:
  static QvRGBColor sDefaultBackground;
  static std::unique_ptr<QvGIFGlobalInfo> sDefaultGlobalInfo;
};
