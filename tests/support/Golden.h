#pragma once
// Golden images: a test's picture compared, colour by colour, with a PNG under tests/data. With
// KINO_UPDATE_GOLDEN=1 in the environment the PNG is first rewritten from the picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/HostPng.h"

// How many pixels (pad, R, G, B) differ from tests/data/<relativePath>; all of them when the
// golden image is missing or of another size (which also fails the test).
inline int PixelsDifferingFromGolden(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                                     const std::string& relativePath) {
  const std::string golden = std::string(KINO_TEST_DATA) + "/" + relativePath;
  if (std::getenv("KINO_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    EXPECT_TRUE(host::WritePng(golden, pixels, width, height, rowBytes));
  }
  host::Image expected;
  if (!host::ReadPng(golden, expected) || expected.width != width || expected.height != height) {
    ADD_FAILURE() << "missing or of another size: " << golden;
    return width * height;
  }
  int differing = 0;
  for (int32_t v = 0; v < height; ++v) {
    const uint8_t* row = pixels + int64_t(v) * rowBytes;
    for (int32_t h = 0; h < width; ++h) differing += std::memcmp(expected.Row(v) + h * 4 + 1, row + h * 4 + 1, 3) != 0;
  }
  return differing;
}

inline int PixelsDifferingFromGolden(const host::Image& image, const std::string& relativePath) {
  return PixelsDifferingFromGolden(image.pixels.data(), image.width, image.height, image.width * 4, relativePath);
}
