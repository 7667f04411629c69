#include "qvcode2/quant/QvQuantRemap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

// A cell of the colour tree over the permitted entries; the root holds every permitted entry.
struct QvQuantRemap::TreeNode {
  TreeNode* parent;
  TreeNode* child[8];
  u8 childMask;
  // The permitted entries of this cell in increasing order.
  u16 entryCount;
  u8 entries[kQvIndexCount];
  // The node's entries in the remap's search blocks: the first block << 8 | their count.
  u32 search;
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

// Four entries of a cell for the search, laid out for two multiply-adds: red and green pairs, blue
// and zero pairs, and the indices. A cell's last block is filled up with copies of its entries, which
// change no answer.
struct alignas(16) SearchBlock {
  i16 redGreen[8];
  i16 blue[8];
  i32 index[4];
};

// The nearest of the blocks' entries (squared distance, the lowest index on ties), as Nearest finds
// it: the least of distance << 8 | index. Entries of a cell stand in increasing index order.
inline u32 NearestInBlocks(const SearchBlock* block, u32 count, const u8* rgb) {
#if defined(__SSE2__)
  const __m128i redGreen = _mm_set1_epi32(i32(rgb[0]) | i32(rgb[1]) << 16);
  const __m128i blue = _mm_set1_epi32(rgb[2]);
  __m128i best = _mm_set1_epi32(0x7FFFFFFF);
  for (const SearchBlock* end = block + count; block != end; ++block) {
    const __m128i rg = _mm_sub_epi16(redGreen, _mm_load_si128(reinterpret_cast<const __m128i*>(block->redGreen)));
    const __m128i b = _mm_sub_epi16(blue, _mm_load_si128(reinterpret_cast<const __m128i*>(block->blue)));
    const __m128i distance = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b));
    const __m128i key =
        _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_load_si128(reinterpret_cast<const __m128i*>(block->index)));
    const __m128i greater = _mm_cmpgt_epi32(best, key);
    best = _mm_or_si128(_mm_and_si128(greater, key), _mm_andnot_si128(greater, best));
  }
  auto least = [](__m128i x, __m128i y) {
    const __m128i greater = _mm_cmpgt_epi32(x, y);
    return _mm_or_si128(_mm_and_si128(greater, y), _mm_andnot_si128(greater, x));
  };
  best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return u32(_mm_cvtsi128_si32(best)) & 0xFF;
#else
  u32 best = 0xFFFFFFFFu;
  for (const SearchBlock* end = block + count; block != end; ++block)
    for (u32 k = 0; k < 4; ++k) {
      const i32 dr = i32(rgb[0]) - block->redGreen[2 * k];
      const i32 dg = i32(rgb[1]) - block->redGreen[2 * k + 1];
      const i32 db = i32(rgb[2]) - block->blue[2 * k];
      best = std::min(best, u32(dr * dr + dg * dg + db * db) << 8 | u32(block->index[k]));
    }
  return best & 0xFF;
#endif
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
  const u8* table = mTarget->GetTablePtr();
  for (u32 i = 0; i < mEntryCount; ++i) {
    if (mPermissions && !mPermissions[i]) continue;
    mRoot->entries[mRoot->entryCount++] = u8(i);
    TreeNode* node = mRoot;
    for (u32 t = 0; t < 5; ++t) {
      const u8 code = TierCode(table + i * 3, t);
      if (!node->child[code]) {
        node->child[code] = newNode(node);
        node->childMask = u8(node->childMask | (1u << code));
      }
      node = node->child[code];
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
  const u64 rowValues = mDither ? u64(w) * 3 : 0;
  std::unique_ptr<i16[]> rows[2] = {std::unique_ptr<i16[]>(new (std::nothrow) i16[rowValues]()),
                                    std::unique_ptr<i16[]>(new (std::nothrow) i16[rowValues]())};
  if (!rows[0] || !rows[1]) QV_THROW(kQvErrMemory);
  // The four shares of an error E (-255 to 255) passed on, E, 3E, 5E and 7E over the divisor, each
  // rounded towards zero; taken from a table rather than divided four times per channel.
  struct Shares {
    i16 one, three, five, seven;
  };
  std::vector<Shares> shares;
  if (mDither) {
    const i32 d = DitherDivisor(mMagnitude);
    shares.resize(511);
    for (i32 E = -255; E <= 255; ++E)
      shares[u32(E + 255)] = {i16(E / d), i16(3 * E / d), i16(5 * E / d), i16(7 * E / d)};
  }

  QvImageLock inLock(*mInput);
  QvImageLock outLock(*output);
  StartProgress(kQvProgressDeterminate, h, "Remapping...");
  ProgressRun run{*this};

  // The search reads each cell's entries packed in blocks, rather than from the tree's large nodes
  // scattered in memory, and takes the same time for one entry as for four: most cells of a photograph
  // hold one to four, in no order a branch could foresee. The walk down the tree depends on the top
  // five bits of each channel only, so its end is kept per 5-bit cell once found.
  std::vector<SearchBlock> blocks;
  auto pack = [&](auto& self, TreeNode* node) -> void {
    // A node without entries (nothing permitted) answers 0, as its one block of entry 0 does.
    const u32 entries = std::max<u32>(node->entryCount, 1);
    const u32 count = (entries + 3) / 4;
    node->search = u32(blocks.size()) << 8 | count;
    for (u32 k = 0; k < count * 4; ++k) {
      if (k % 4 == 0) blocks.emplace_back();
      const u8 index = node->entryCount ? node->entries[std::min<u32>(k, node->entryCount - 1)] : 0;
      const u8* e = table + index * 3;
      SearchBlock& block = blocks.back();
      block.redGreen[2 * (k % 4)] = e[0];
      block.redGreen[2 * (k % 4) + 1] = e[1];
      block.blue[2 * (k % 4)] = e[2];
      block.index[k % 4] = index;
    }
    for (u32 i = 0; i < 8; ++i)
      if (node->childMask & (1u << i)) self(self, node->child[i]);
  };
  pack(pack, mRoot);
  const SearchBlock* blockData = blocks.data();
  // Per cell: 0 while unknown, otherwise its node's search.
  constexpr u32 kCells = 1u << 15;
  std::unique_ptr<u32[]> cellSearch(new (std::nothrow) u32[kCells]());
  if (!cellSearch) QV_THROW(kQvErrMemory);
  u32* cells = cellSearch.get();
  const TreeNode* root = mRoot;
  auto walk = [root](const u8* wanted) __attribute__((noinline)) {
    const TreeNode* node = root;
    for (u32 t = 0; t < 5; ++t) {
      const TreeNode* child = node->child[TierCode(wanted, t)];
      if (!child) break;
      node = child;
    }
    return node->search;
  };
  auto nearest = [&](const u8* wanted) -> u32 {
    const u32 cell = u32(wanted[0] >> 3) << 10 | u32(wanted[1] >> 3) << 5 | u32(wanted[2] >> 3);
    u32 search = cells[cell];
    if (search == 0) search = cells[cell] = walk(wanted);
    return NearestInBlocks(blockData + (search >> 8), search & 0xFF, wanted);
  };

  for (u32 y = 0; y < h; ++y) {
    const u8* in = inLock.Pixels() + u64(y) * mInput->GetRowBytes();
    u8* out = outLock.Pixels() + u64(y) * output->GetRowBytes();
    if (!mDither) {
      for (u32 x = 0; x < w; ++x) out[x] = u8(nearest(in + u64(x) * 3));
      if (IncProgress()) QV_THROW(kQvErrCancelled);
      continue;
    }
    i16* carried = rows[y & 1].get();
    i16* below = rows[(y + 1) & 1].get();
    const bool leftToRight = (y & 1) != 0;
    const i32 dir = leftToRight ? 1 : -1;
    for (u32 step = 0; step < w; ++step) {
      const u32 x = leftToRight ? step : w - 1 - step;
      const u8* src = in + u64(x) * 3;
      u8 wanted[3];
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
      const u32 index = nearest(wanted);
      out[x] = u8(index);
      if (x != 0 && x != w - 1) {
        const u8* chosen = table + index * 3;
        for (u32 c = 0; c < 3; ++c) {
          const Shares& share = shares[i32(chosen[c]) - wanted[c] + 255];
          below[u64(x + dir) * 3 + c] = i16(below[u64(x + dir) * 3 + c] - share.one);
          below[u64(x - dir) * 3 + c] = i16(below[u64(x - dir) * 3 + c] - share.three);
          below[u64(x) * 3 + c] = i16(below[u64(x) * 3 + c] - share.five);
          carried[u64(x + dir) * 3 + c] = i16(carried[u64(x + dir) * 3 + c] - share.seven);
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

void QvQuantRemap::RemapTable(const QvColorTable* source, const QvColorTable* target, const u8* permissions, u8* map) {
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
