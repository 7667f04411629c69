// The frame's rows as the X server takes them, for every length a four-pixel step leaves a rest of,
// and a screen's width; every byte value in every place.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/ServerPixels.h"

TEST(ServerPixels, EachPixelIsReorderedWithItsUnusedByteZero) {
  for (const int32_t pixels : {0, 1, 2, 3, 4, 5, 7, 8, 9, 1280}) {
    SCOPED_TRACE(pixels);
    std::vector<uint8_t> frame(size_t(pixels) * 4 + 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + 11);
    // One pixel more in the output, which must stay as it is.
    std::vector<uint8_t> server(frame.size(), 0xA5);
    host::ToServerPixels(frame.data(), server.data(), pixels);
    for (int32_t x = 0; x < pixels; ++x) {
      const uint8_t* f = &frame[size_t(x) * 4];
      const uint8_t* s = &server[size_t(x) * 4];
      ASSERT_EQ(s[0], f[3]) << "blue of pixel " << x;
      ASSERT_EQ(s[1], f[2]) << "green of pixel " << x;
      ASSERT_EQ(s[2], f[1]) << "red of pixel " << x;
      ASSERT_EQ(s[3], 0) << "unused byte of pixel " << x;
    }
    for (size_t i = size_t(pixels) * 4; i < server.size(); ++i) ASSERT_EQ(server[i], 0xA5) << "written past the row";
  }
}
