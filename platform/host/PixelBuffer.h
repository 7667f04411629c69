#pragma once
// Memory for a whole screen's worth of pixels. Every 4 KB page of an ordinary allocation costs a
// fault the first time it is written, and on a virtual machine each fault is dear: a desktop-sized
// buffer took a thousand of them. These buffers come straight from the system, aligned so that
// the kernel can back them with large pages where it offers them (a few faults in place of
// hundreds), and start zeroed.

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
  void* mMapping = nullptr;  // what was mapped, from before the alignment
  size_t mMapped = 0;
};

}  // namespace host
