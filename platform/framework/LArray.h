#pragma once
// An ordered array of fixed-size items, copied in and out by value, indexed from 1.
//
// Indexes outside 1 … GetCount() fetch nothing; an insertion past the end appends; a removal is
// cut at the end. Items are compared byte for byte. A failed allocation throws memFullErr as an
// ExceptionCode and leaves the array as it was.

#include <cstddef>
#include <vector>

#include "platform/framework/FrameworkTypes.h"

using ArrayIndexT = SInt32;

enum : ArrayIndexT {
  index_Bad = 0,
  index_First = 1,
  // Inserting here appends.
  index_Last = 0x7FFFFFFF,
};

class LArray {
 public:
  explicit LArray(UInt32 itemSize);

  UInt32 GetCount() const { return mCount; }

  // Copies the item at `index` into outItem; false (outItem untouched) when there is none.
  Boolean FetchItemAt(ArrayIndexT index, void* outItem) const;
  // Inserts `count` copies of the item (zero bytes for a null item) before `index`; an index past
  // the end appends, one below 1 inserts at the front. Answers the index of the first copy.
  ArrayIndexT InsertItemsAt(UInt32 count, ArrayIndexT index, const void* item);
  // Appends the item; answers its index.
  ArrayIndexT AddItem(const void* item) { return InsertItemsAt(1, index_Last, item); }
  // Removes up to `count` items from `index` on; nothing for an index outside the array.
  void RemoveItemsAt(UInt32 count, ArrayIndexT index);
  // The index of the first item equal to `item`; index_Bad when there is none.
  ArrayIndexT FetchIndexOf(const void* item) const;

 private:
  Boolean ValidIndex(ArrayIndexT index) const { return index >= index_First && UInt32(index) <= mCount; }

  UInt32 mItemSize;
  UInt32 mCount = 0;
  std::vector<unsigned char> mItems;
};
