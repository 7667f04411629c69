#pragma once
// The one place tests write pictures of what they show: build/screens/<name>.png, for a person to
// look at. A failed write fails the test but does not stop it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/host/HostPng.h"

inline void SaveScreenshot(const std::string& name, const uint8_t* pixels, int32_t width, int32_t height,
                           int32_t rowBytes) {
  std::filesystem::create_directories(KINO_SCREENS_DIR);
  const std::string path = std::string(KINO_SCREENS_DIR) + "/" + name + ".png";
  EXPECT_TRUE(host::WritePng(path, pixels, width, height, rowBytes)) << path;
}

inline void SaveScreenshot(const std::string& name, const host::Image& image) {
  SaveScreenshot(name, image.pixels.data(), image.width, image.height, image.width * 4);
}
