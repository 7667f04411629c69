/*
 * Keeps items packed end to end in one byte vector, with item i (counted from 1) at byte (i-1)
 * times the item size. mCount is kept beside the vector so that zero-size items still count.
 * Insertion clamps its index, and removal clips at the end.
 */
#include "platform/framework/LArray.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/toolbox/MacErrors.h"

LArray::LArray(UInt32 itemSize) : mItemSize(itemSize) {}

Boolean LArray::FetchItemAt(ArrayIndexT index, void* outItem) const {
  if (!ValidIndex(index) || !outItem) return false;
  if (mItemSize > 0) std::memcpy(outItem, mItems.data() + std::size_t(index - 1) * mItemSize, mItemSize);
  return true;
}

ArrayIndexT LArray::InsertItemsAt(UInt32 count, ArrayIndexT index, const void* item) {
  // With 3 items, index 10 gives 4 (an append) and index -5 gives 1; a zero count inserts nothing
  // but still answers that index.
  const ArrayIndexT at = std::clamp<SInt64>(index, index_First, SInt64(mCount) + 1);
  if (count == 0) return at;
  // Indexes are 32-bit: an array never holds more items than an index can reach.
  if (SInt64(mCount) + count > index_Last) throw MakeExceptionCode(memFullErr);
  const std::size_t bytes = std::size_t(count) * mItemSize;
  try {
    const auto where = mItems.begin() + std::ptrdiff_t(std::size_t(at - 1) * mItemSize);
    if (item) {
      std::vector<unsigned char> copies(bytes);
      for (UInt32 i = 0; i < count && mItemSize > 0; ++i) {
        std::memcpy(copies.data() + std::size_t(i) * mItemSize, item, mItemSize);
      }
      mItems.insert(where, copies.begin(), copies.end());
    } else {
      mItems.insert(where, bytes, 0);
    }
  } catch (const std::bad_alloc&) {
    throw MakeExceptionCode(memFullErr);
  } catch (const std::length_error&) {
    throw MakeExceptionCode(memFullErr);
  }
  // The count changes only after the insert has returned, so an allocation failure leaves it as it
  // was.
  mCount += count;
  return at;
}

void LArray::RemoveItemsAt(UInt32 count, ArrayIndexT index) {
  if (!ValidIndex(index) || count == 0) return;
  // With 5 items, index 2 and count 10, n is min(10, 4) = 4, which removes items 2 to 5.
  const UInt32 n = std::min<UInt32>(count, mCount - UInt32(index - 1));
  const auto from = mItems.begin() + std::ptrdiff_t(std::size_t(index - 1) * mItemSize);
  mItems.erase(from, from + std::ptrdiff_t(std::size_t(n) * mItemSize));
  mCount -= n;
}

ArrayIndexT LArray::FetchIndexOf(const void* item) const {
  if (!item) return index_Bad;
  for (UInt32 i = 0; i < mCount; ++i) {
    // With zero-size items every item matches, so the answer is 1 whenever the array is not empty.
    if (mItemSize == 0 || std::memcmp(mItems.data() + std::size_t(i) * mItemSize, item, mItemSize) == 0) {
      return ArrayIndexT(i + 1);
    }
  }
  return index_Bad;
}
