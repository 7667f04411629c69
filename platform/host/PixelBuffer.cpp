#include "platform/host/PixelBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

namespace host {

namespace {

// The size of the kernel's large pages on the machines the program runs on.
constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

PixelBuffer::PixelBuffer(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - kLargePage) return;
  if (bytes < kLargePage / 2) {
    // Under half a large page, the small pages' faults cost less than the large page left unused.
    mData = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (mData) mSize = bytes;
    return;
  }
  // Whole large pages, and one more to align the first.
  const size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  const size_t mapped = whole + kLargePage;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  mData = reinterpret_cast<uint8_t*>(start);
  mSize = bytes;
  mMapping = mapping;
  mMapped = mapped;
  // Only advice: where the kernel has no large pages the buffer is the same, in small ones.
  madvise(mData, whole, MADV_HUGEPAGE);
}

PixelBuffer::~PixelBuffer() { Free(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)),
      mSize(std::exchange(other.mSize, 0)),
      mMapping(std::exchange(other.mMapping, nullptr)),
      mMapped(std::exchange(other.mMapped, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    mData = std::exchange(other.mData, nullptr);
    mSize = std::exchange(other.mSize, 0);
    mMapping = std::exchange(other.mMapping, nullptr);
    mMapped = std::exchange(other.mMapped, 0);
  }
  return *this;
}

void PixelBuffer::Free() {
  if (mMapping) {
    munmap(mMapping, mMapped);
  } else {
    std::free(mData);
  }
  mData = nullptr;
  mSize = 0;
  mMapping = nullptr;
  mMapped = 0;
}

}  // namespace host
