#pragma once
// Memory for a whole screen's or window's worth of pixels, zeroed. A large buffer comes mapped from
// the system as it is asked for, so a page costs nothing until it is first written.

#include <cstddef>
#include <cstdint>

namespace host {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  // `bytes` zeroed bytes; Data() is null when they cannot be had.
  explicit PixelBuffer(size_t bytes);
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  uint8_t* Data() const { return mData; }
  size_t Size() const { return mSize; }

 private:
  void Free();

  uint8_t* mData = nullptr;
  size_t mSize = 0;
};

}  // namespace host
