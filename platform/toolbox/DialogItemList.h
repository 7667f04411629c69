#pragma once
// 'DITL' data built in memory for the dialogs the layer lays out itself (the built-in alert, the file
// choosers, the effect dialog): the item count, then each item as the Dialog Manager reads it.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/toolbox/ResourceFormat.h"

class DialogItemList {
 public:
  // Text kinds carry `text` (cut to 255 bytes), id kinds `id`; user items carry nothing more.
  void Add(UInt8 type, const Rect& box, std::string_view text = {}, SInt16 id = 0) {
    mItems.push_back(type);
    Put16(mItems, box.top);
    Put16(mItems, box.left);
    Put16(mItems, box.bottom);
    Put16(mItems, box.right);
    const DialogItemKind* kind = FindDialogItemKind(type);
    const DialogItemData data = kind ? kind->data : DialogItemData::kNone;
    if (data == DialogItemData::kText) {
      const size_t n = std::min<size_t>(text.size(), 255);
      mItems.push_back(UInt8(n));
      mItems.insert(mItems.end(), text.begin(), text.begin() + std::ptrdiff_t(n));
    } else if (data == DialogItemData::kId) {
      Put16(mItems, id);
    }
    ++mCount;
  }

  std::vector<UInt8> Bytes() const {
    std::vector<UInt8> out(2 + mItems.size());
    out[0] = UInt8(mCount >> 8);
    out[1] = UInt8(mCount & 0xFF);
    std::copy(mItems.begin(), mItems.end(), out.begin() + 2);
    return out;
  }

 private:
  static void Put16(std::vector<UInt8>& out, SInt16 v) {
    out.push_back(UInt8(UInt16(v) >> 8));
    out.push_back(UInt8(UInt16(v) & 0xFF));
  }

  std::vector<UInt8> mItems;
  UInt16 mCount = 0;
};
