#include "platform/host/PixelBuffer.h"

#include <cstdlib>
#include <utility>

namespace host {

PixelBuffer::PixelBuffer(size_t bytes) {
  if (bytes == 0) return;
  // Zeroed by the allocator: a large block is mapped fresh and not written here.
  mData = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (mData) mSize = bytes;
}

PixelBuffer::~PixelBuffer() { Free(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    mData = std::exchange(other.mData, nullptr);
    mSize = std::exchange(other.mSize, 0);
  }
  return *this;
}

void PixelBuffer::Free() {
  std::free(mData);
  mData = nullptr;
  mSize = 0;
}

}  // namespace host
