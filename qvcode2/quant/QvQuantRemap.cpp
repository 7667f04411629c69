#include "qvcode2/quant/QvQuantRemap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

// A cell of the colour tree over the permitted entries; the root holds every permitted entry.
struct QvQuantRemap::TreeNode {
  TreeNode* parent;
  TreeNode* child[8];
  u8 childMask;
  u8 permissions[kQvIndexCount];
  // The permitted entries of this cell in increasing order, so that the search need not read all
  // 256 permission bytes.
  u16 entryCount;
  u8 entries[kQvIndexCount];
  u16 span;  // the node's place in the remap's packed entries
};

namespace {

u8 TierCode(const u8* rgb, u32 tier) {
  const u32 bit = 7 - tier;
  return u8(((rgb[0] >> bit) & 1) << 2 | ((rgb[1] >> bit) & 1) << 1 | ((rgb[2] >> bit) & 1));
}

// QvColorTable::ColorDistance, here where the search loops can inline it.
inline u32 Distance(const u8* a, const u8* b) {
  const i32 dr = i32(a[0]) - b[0];
  const i32 dg = i32(a[1]) - b[1];
  const i32 db = i32(a[2]) - b[2];
  return u32(dr * dr + dg * dg + db * db);
}

// The permitted entry nearest to rgb: the first one found starts the search and only a strictly
// smaller distance replaces it.
template <class Entries>
u32 Nearest(const Entries& entries, const u8* rgb, const u8* table) {
  u32 best = 0;
  u32 bestDistance = 0;
  bool found = false;
  entries([&](u32 i) {
    const u32 d = Distance(rgb, table + i * 3);
    if (!found || d < bestDistance) {
      best = i;
      bestDistance = d;
      found = true;
    }
    return bestDistance != 0;
  });
  return best;
}

// Nearest for entries packed as colour << 8 | index, in increasing index order: the same answer.
inline u32 NearestPacked(const u32* entries, u32 count, const u8* rgb) {
  if (count == 0) return 0;
  u32 best = entries[0] & 0xFF;
  u32 bestDistance = 0xFFFFFFFFu;
  for (u32 k = 0; k < count && bestDistance != 0; ++k) {
    const u32 e = entries[k];
    const i32 dr = i32(rgb[0]) - i32(e >> 24);
    const i32 dg = i32(rgb[1]) - i32((e >> 16) & 0xFF);
    const i32 db = i32(rgb[2]) - i32((e >> 8) & 0xFF);
    const u32 d = u32(dr * dr + dg * dg + db * db);
    if (d < bestDistance) {
      best = e & 0xFF;
      bestDistance = d;
    }
  }
  return best;
}

struct ProgressRun {
  QvProgressTask& task;
  ~ProgressRun() { task.EndProgress(); }
};

}  // namespace

QvQuantRemap::QvQuantRemap() : QvProgressTask(nullptr) {}

QvQuantRemap::~QvQuantRemap() { FreeTree(); }

void QvQuantRemap::SetTargetTable(const QvColorTable* table) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  if (table->GetTableSize() > kQvIndexCount) QV_THROW(kQvErrParam);
  std::unique_ptr<QvColorTable> copy(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *table;
  mTarget = std::move(copy);
  mEntryCount = u16(mTarget->GetTableSize());
}

void QvQuantRemap::SetPermissionList(const u8* list, u16 n) {
  mPermissions.reset();
  if (!list) return;
  // Always one byte per possible entry: a list shorter than the palette permits none of the rest.
  u8* copy = new (std::nothrow) u8[kQvIndexCount]();
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  std::memcpy(copy, list, std::min<u32>(n, kQvIndexCount));
  mPermissions.reset(copy);
}

void QvQuantRemap::Reset() {
  FreeTree();
  mOutput.reset();
  mTarget.reset();
  mPermissions.reset();
  mEntryCount = 256;
  mDither = kDefaultDither;
  mMagnitude = kDefaultMagnitude;
  mInput = nullptr;
}

i32 QvQuantRemap::DitherDivisor(i16 magnitude) { return std::max<i32>(1, 22 - 2 * i32(magnitude)); }

i16 QvQuantRemap::ClosestColor(const u8* permissions, const u8* rgb, const u8* table) const {
  return i16(Nearest(
      [&](auto visit) {
        for (u32 i = 0; i < mEntryCount; ++i)
          if (permissions[i] && !visit(i)) return;
      },
      rgb, table));
}

void QvQuantRemap::FreeTree() noexcept {
  struct Free {
    static void Subtree(TreeNode* node) {
      if (!node) return;
      for (u32 i = 0; i < 8; ++i)
        if (node->childMask & (1u << i)) Subtree(node->child[i]);
      delete node;
    }
  };
  Free::Subtree(mRoot);
  mRoot = nullptr;
}

void QvQuantRemap::BuildTree() {
  FreeTree();
  auto newNode = [](TreeNode* parent) {
    TreeNode* node = new (std::nothrow) TreeNode{};
    QV_THROW_IF_NULL(node, kQvErrMemory);
    node->parent = parent;
    return node;
  };
  mRoot = newNode(nullptr);
  for (u32 i = 0; i < mEntryCount; ++i) mRoot->permissions[i] = mPermissions ? mPermissions[i] : 1;
  const u8* table = mTarget->GetTablePtr();
  for (u32 i = 0; i < mEntryCount; ++i) {
    if (!mRoot->permissions[i]) continue;
    mRoot->entries[mRoot->entryCount++] = u8(i);
    TreeNode* node = mRoot;
    for (u32 t = 0; t < 5; ++t) {
      const u8 code = TierCode(table + i * 3, t);
      if (!node->child[code]) {
        node->child[code] = newNode(node);
        node->childMask = u8(node->childMask | (1u << code));
      }
      node = node->child[code];
      node->permissions[i] = mRoot->permissions[i];
      node->entries[node->entryCount++] = u8(i);
    }
  }
}

QvIndexedImage* QvQuantRemap::CreateOutputImage(QvIndexedImage* output) {
  if (!mTarget || mTarget->GetTableSize() == 0 || !mInput) QV_THROW(kQvErrInternal);
  const u32 w = mInput->GetWidth(), h = mInput->GetHeight();
  mOutput.reset();
  std::unique_ptr<QvIndexedImage> made;
  QvIndexedImage* result = output;
  if (output) {
    *output->GetColorTablePtr() = *mTarget;
    if (output->GetWidth() != w || output->GetHeight() != h) output->SetSize(w, h);
  } else {
    made.reset(new (std::nothrow) QvIndexedImage(w, h, mTarget.get(), QvDefaultRowBytesProc, nullptr, 0));
    QV_THROW_IF_NULL(made, kQvErrMemory);
    result = made.get();
  }
  BuildTree();
  SetOutputData(result);
  made.release();
  return result;
}

void QvQuantRemap::SetOutputData(QvIndexedImage* output) {
  const u32 w = mInput->GetWidth(), h = mInput->GetHeight();
  if (w == 0 || h == 0) return;
  const u8* table = mTarget->GetTablePtr();
  i32 lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (u32 k = 0; k < mRoot->entryCount; ++k) {
    const u8* e = table + mRoot->entries[k] * 3;
    for (u32 c = 0; c < 3; ++c) {
      lo[c] = std::min<i32>(lo[c], e[c]);
      hi[c] = std::max<i32>(hi[c], e[c]);
    }
  }
  const i32 d = DitherDivisor(mMagnitude);
  const u64 rowValues = u64(w) * 3;
  std::unique_ptr<i16[]> rows[2] = {std::unique_ptr<i16[]>(new (std::nothrow) i16[rowValues]()),
                                    std::unique_ptr<i16[]>(new (std::nothrow) i16[rowValues]())};
  if (!rows[0] || !rows[1]) QV_THROW(kQvErrMemory);

  QvImageLock inLock(*mInput);
  QvImageLock outLock(*output);
  StartProgress(kQvProgressDeterminate, h, "Remapping...");
  ProgressRun run{*this};

  // The answer depends on the wanted colour alone; runs of one colour are common.
  u8 lastColour[3] = {};
  u32 lastIndex = 0;
  bool haveLast = false;
  // The search reads each cell's entries packed together, colour and index in one word, rather than
  // from the tree's large nodes scattered in memory. The walk down the tree depends on the top five
  // bits of each channel only, so its end is kept per 5-bit cell once found.
  std::vector<u32> packed;
  std::vector<std::pair<u16, u16>> spans;  // each node's first packed entry and count
  auto pack = [&](auto& self, TreeNode* node) -> void {
    node->span = u16(spans.size());
    spans.emplace_back(u16(packed.size()), node->entryCount);
    for (u32 k = 0; k < node->entryCount; ++k) {
      const u8* e = table + node->entries[k] * 3;
      packed.push_back(u32(e[0]) << 24 | u32(e[1]) << 16 | u32(e[2]) << 8 | node->entries[k]);
    }
    for (u32 i = 0; i < 8; ++i)
      if (node->childMask & (1u << i)) self(self, node->child[i]);
  };
  pack(pack, mRoot);
  constexpr u32 kCells = 1u << 15;
  std::unique_ptr<u16[]> spanOfCell(new (std::nothrow) u16[kCells]());  // the span's number + 1
  if (!spanOfCell) QV_THROW(kQvErrMemory);

  for (u32 y = 0; y < h; ++y) {
    const u8* in = inLock.Pixels() + u64(y) * mInput->GetRowBytes();
    u8* out = outLock.Pixels() + u64(y) * output->GetRowBytes();
    i16* carried = rows[y & 1].get();
    i16* below = rows[(y + 1) & 1].get();
    const bool leftToRight = (y & 1) != 0;
    const i32 dir = leftToRight ? 1 : -1;
    for (u32 step = 0; step < w; ++step) {
      const u32 x = leftToRight ? step : w - 1 - step;
      const u8* src = in + u64(x) * 3;
      u8 wanted[3] = {src[0], src[1], src[2]};
      if (mDither) {
        i16* e = carried + u64(x) * 3;
        const bool even = ((x ^ y) & 1) == 0;
        i32 err[3];
        for (u32 c = 0; c < 3; ++c) {
          err[c] = e[c];
          if (even ? err[c] > 0 : err[c] < 0) err[c] = 0;
          if (src[c] > 246) err[c] = 0;
        }
        err[1] /= 2;
        for (u32 c = 0; c < 3; ++c) {
          const i32 v = std::max(std::min(i32(src[c]) + err[c], hi[c]), lo[c]);
          wanted[c] = u8(std::clamp(v, 0, 255));
          e[c] = 0;
        }
      }
      u32 index;
      if (haveLast && std::memcmp(wanted, lastColour, 3) == 0) {
        index = lastIndex;
      } else {
        const u32 cell = u32(wanted[0] >> 3) << 10 | u32(wanted[1] >> 3) << 5 | u32(wanted[2] >> 3);
        u32 span = spanOfCell[cell];
        if (span == 0) {
          const TreeNode* node = mRoot;
          for (u32 t = 0; t < 5; ++t) {
            const TreeNode* child = node->child[TierCode(wanted, t)];
            if (!child) break;
            node = child;
          }
          span = node->span + 1u;
          spanOfCell[cell] = u16(span);
        }
        index = NearestPacked(packed.data() + spans[span - 1].first, spans[span - 1].second, wanted);
        std::memcpy(lastColour, wanted, 3);
        lastIndex = index;
        haveLast = true;
      }
      out[x] = u8(index);
      if (mDither && x != 0 && x != w - 1) {
        const u8* chosen = table + index * 3;
        for (u32 c = 0; c < 3; ++c) {
          const i32 E = i32(chosen[c]) - wanted[c];
          below[u64(x + dir) * 3 + c] = i16(below[u64(x + dir) * 3 + c] - E / d);
          below[u64(x - dir) * 3 + c] = i16(below[u64(x - dir) * 3 + c] - (3 * E) / d);
          below[u64(x) * 3 + c] = i16(below[u64(x) * 3 + c] - (5 * E) / d);
          carried[u64(x + dir) * 3 + c] = i16(carried[u64(x + dir) * 3 + c] - (7 * E) / d);
        }
      }
    }
    if (IncProgress()) QV_THROW(kQvErrCancelled);
  }
}

namespace {

// RemapTable for the source entries that wanted marks (all when it is null); the others keep their map.
void MapEntries(const QvColorTable* source, const QvColorTable* target, const u8* permissions, const u32* wanted,
                u8* map) {
  if (!source || !target || !map) QV_THROW(kQvErrInternal);
  const u32 count = std::min(target->GetTableSize(), kQvIndexCount);
  const u8* entries = target->GetTablePtr();
  for (u32 i = 0; i < source->GetTableSize(); ++i) {
    if (wanted && (i >= kQvIndexCount || !wanted[i])) continue;
    const u8* colour = source->GetTablePtr() + u64(i) * 3;
    map[i] = u8(Nearest(
        [&](auto visit) {
          for (u32 k = 0; k < count; ++k)
            if ((!permissions || permissions[k]) && !visit(k)) return;
        },
        colour, entries));
  }
}

}  // namespace

void QvQuantRemap::RemapTable(const QvColorTable* source, const QvColorTable* target, const u8* permissions,
                              u8* map) {
  MapEntries(source, target, permissions, nullptr, map);
}

QvIndexedImage* QvQuantRemap::RemapIndexed(QvIndexedImage* image, const QvColorTable* table, const u8* permissions) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  if (!table || table->GetTableSize() == 0) QV_THROW(kQvErrInternal);
  std::unique_ptr<QvImage> duplicate(image->Duplicate());
  auto* copy = dynamic_cast<QvIndexedImage*>(duplicate.get());
  QV_THROW_IF_NULL(copy, kQvErrInternal);
  const QvColorTable* old = copy->GetColorTablePtr();
  // Pixel values past the old palette keep their value.
  std::unique_ptr<u8[]> map(new (std::nothrow) u8[std::max(old->GetTableSize(), kQvIndexCount)]);
  QV_THROW_IF_NULL(map, kQvErrMemory);
  for (u32 i = 0; i < kQvIndexCount; ++i) map[i] = u8(i);
  // Only the entries the image shows are looked up: a frame shows few of its table's.
  u32 used[kQvIndexCount] = {};
  if (copy->GetWidth() && copy->GetHeight()) copy->CalcHistogram(used);
  MapEntries(old, table, permissions, used, map.get());
  *copy->GetColorTablePtr() = *table;
  copy->RemapByTable(map.get());
  duplicate.release();
  return copy;
}
