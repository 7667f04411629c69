#include "qvcode2/quant/QvQuantOctree.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

// What trimming reads of every leaf on every pass comes first.
struct QvQuantOctree::Node {
  Node* parent;
  u32 count;
  u32 place;  // a leaf's place in the array that trimming walks
  u8 childMask;
  u8 leaf;
  u8 rgb[3];
  u16 cell;  // a leaf's 5-bit colour cell
  Node* child[8];
  Node* prev;
  Node* next;
  u32 marker;
};

// A leaf's colour and weight while colours are added, kept by cell in one compact table: a photograph
// meets its leaves in no order, and the tree's nodes lie all over memory.
// A cell without a leaf has weight 0: every colour added weighs at least 1.
struct QvQuantOctree::CellLeaf {
  u8 rgb[3];
  u32 count;
};

namespace {

// Closes the leaf list while trimming.
constexpr u32 kEndMarker = 0xFFFFFFF6u;
// Weights above this are scaled down before averaging.
constexpr u32 kLargeWeight = 0xF0000u;
constexpr u32 kReducedColors = 32;

// Once a cell weighs 510, one more pixel no longer moves its rounded average: with s = count + 1 the
// average a becomes a + floor((colour - a + floor(s / 2)) / s), and from s = 511 on the numerator
// stays within 0 to s - 1 for every colour. Any weight from 510 on may therefore stand for all.
constexpr u32 kSettledWeight = 510;
// ceil(2^26 / s) for s = 1 to kSettledWeight + 1: for every numerator below 256 s (a weighted
// average of bytes), multiplying by it and shifting down by 26 gives the quotient by s exactly.
constexpr u32 kReciprocalShift = 26;
constexpr auto kReciprocals = [] {
  std::array<u32, kSettledWeight + 2> table{};
  for (u32 s = 1; s <= kSettledWeight + 1; ++s) table[s] = u32(((u64(1) << kReciprocalShift) + s - 1) / s);
  return table;
}();

// The average of count colours with one more colour, in place. Without a branch on the weight: which
// way it would go follows the image, and a photograph has cells of both kinds side by side.
inline void JoinOne(u32 count, u8* average, u8 r, u8 g, u8 b) {
  count = std::min(count, kSettledWeight);
  const u32 s = count + 1;
  const u64 reciprocal = kReciprocals[s];
  const u32 half = s / 2;
  const u32 a0 = average[0], a1 = average[1], a2 = average[2];
  average[0] = u8(((a0 * count + r + half) * reciprocal) >> kReciprocalShift);
  average[1] = u8(((a1 * count + g + half) * reciprocal) >> kReciprocalShift);
  average[2] = u8(((a2 * count + b + half) * reciprocal) >> kReciprocalShift);
}

u8 TierCode(u8 r, u8 g, u8 b, u32 tier) {
  const u32 bit = 7 - tier;
  return u8(((r >> bit) & 1) << 2 | ((g >> bit) & 1) << 1 | ((b >> bit) & 1));
}

}  // namespace

QvQuantOctree::QvQuantOctree() { Create(); }

QvQuantOctree::~QvQuantOctree() { Destroy(); }

void QvQuantOctree::Create() {
  try {
    mRoot = NewNode(nullptr);
    mEnd = NewNode(nullptr);
    mTable.reset(new (std::nothrow) QvColorTable);
    QV_THROW_IF_NULL(mTable, kQvErrMemory);
    mTable->SetTableSize(kMaxColors);
  } catch (...) {
    Destroy();
    throw;
  }
  mCursor = mRoot;
  mLeafCount = 0;
  mLeafLimit = kMaxColors;
  mWanted = kMaxColors;
}

void QvQuantOctree::FreeCells::operator()(CellLeaf* cells) const noexcept { std::free(cells); }

void QvQuantOctree::SettleLeaves() noexcept {
  if (!mCells) return;
  for (Node* leaf = mRoot->next; leaf && leaf != mEnd; leaf = leaf->next) {
    const CellLeaf& kept = mCells[leaf->cell];
    std::memcpy(leaf->rgb, kept.rgb, 3);
    leaf->count = kept.count;
  }
  mCells.reset();
}

void QvQuantOctree::Destroy() noexcept {
  mCells.reset();
  mNodeBlocks.clear();
  mNextNode = nullptr;
  mNodesLeft = 0;
  mRoot = mEnd = mCursor = nullptr;
  mTable.reset();
  mLeafCount = 0;
}

void QvQuantOctree::Reset() {
  Destroy();
  Create();
}

QvQuantOctree::Node* QvQuantOctree::NewNode(Node* parent) {
  if (mNodesLeft == 0) {
    // Blocks grow with the tree: a few colours take little, a photograph few allocations.
    const u32 size = std::min<u32>(8192, 64u << std::min<size_t>(mNodeBlocks.size(), 7));
    if (mNodeBlocks.size() == mNodeBlocks.capacity()) {
      try {
        mNodeBlocks.reserve(mNodeBlocks.size() * 2 + 8);
      } catch (const std::bad_alloc&) {
        QV_THROW(kQvErrMemory);
      }
    }
    Node* block = new (std::nothrow) Node[size];
    QV_THROW_IF_NULL(block, kQvErrMemory);
    mNodeBlocks.emplace_back(block);
    mNextNode = block;
    mNodesLeft = size;
  }
  Node* node = mNextNode++;
  --mNodesLeft;
  *node = Node{};
  node->parent = parent;
  return node;
}

void QvQuantOctree::CheckUsable() const {
  // The tree has been trimmed and its table handed out: only a Reset makes it usable again.
  if (!mTable || !mRoot) QV_THROW(kQvErrInternal);
}

bool QvQuantOctree::SquareDiffCap(const u8* c1, const u8* c2, u32 cap) {
  return SquareDiff(c1[0], c2[0]) <= cap && SquareDiff(c1[1], c2[1]) <= cap && SquareDiff(c1[2], c2[2]) <= cap;
}

void QvQuantOctree::WeightedColorAverage(u32 w1, u32 w2, const u8* c1, const u8* c2, u8* out) {
  if (w1 > kLargeWeight || w2 > kLargeWeight) {
    w1 >>= 10;
    w2 >>= 10;
  }
  const u64 s = u64(w1) + w2;
  if (s == 0) {
    std::memmove(out, c1, 3);
    return;
  }
  // Below 2^23 for each weight (which the scaling above leaves them), 255 times both and half their
  // sum stay below 2^32: the quotient is the same in 32 bits, which divide faster.
  if (w1 < (1u << 23) && w2 < (1u << 23)) {
    const u32 s32 = u32(s);
    for (u32 c = 0; c < 3; ++c) out[c] = u8(std::min<u32>(255, (c1[c] * w1 + c2[c] * w2 + s32 / 2) / s32));
    return;
  }
  for (u32 c = 0; c < 3; ++c) out[c] = u8(std::min<u64>(255, (u64(c1[c]) * w1 + u64(c2[c]) * w2 + s / 2) / s));
}

void QvQuantOctree::AverageWithOne(u32 count, const u8* average, const u8* colour, u8* out) {
  u8 joined[3] = {average[0], average[1], average[2]};
  JoinOne(count, joined, colour[0], colour[1], colour[2]);
  std::memcpy(out, joined, 3);
}

void QvQuantOctree::CreateTierList(u8 out[5], u8 r, u8 g, u8 b) {
  for (u32 t = 0; t < 5; ++t) out[t] = TierCode(r, g, b, t);
}

void QvQuantOctree::AddColor(u8 r, u8 g, u8 b, u32 weight) {
  // Until the tree is trimmed each 5-bit cell keeps its leaf, so a cell met before is found at once.
  const u32 cell = u32(r >> 3) << 10 | u32(g >> 3) << 5 | u32(b >> 3);
  if (mCells && mCells[cell].count) {
    CellLeaf& leaf = mCells[cell];
    const u8 colour[3] = {r, g, b};
    // The average of a colour with itself is that colour.
    if (std::memcmp(leaf.rgb, colour, 3) != 0) WeightedColorAverage(leaf.count, weight, leaf.rgb, colour, leaf.rgb);
    leaf.count = u32(std::min<u64>(0xFFFFFFFFu, u64(leaf.count) + weight));
    return;
  }
  Node* node = mRoot;
  for (u32 t = 0; t < 5; ++t) {
    const u8 code = TierCode(r, g, b, t);
    Node* child = node->child[code];
    if (!child) {
      child = NewNode(node);
      node->child[code] = child;
      node->childMask = u8(node->childMask | (1u << code));
    }
    node = child;
  }
  const u8 colour[3] = {r, g, b};
  if (node->leaf) {
    WeightedColorAverage(node->count, weight, node->rgb, colour, node->rgb);
    // Saturates rather than wraps: a wrapped count would read as a rarely used colour.
    node->count = u32(std::min<u64>(0xFFFFFFFFu, u64(node->count) + weight));
    return;
  }
  node->leaf = 1;
  node->count = weight;
  std::memcpy(node->rgb, colour, 3);
  node->cell = u16(cell);
  // Without memory for the table every leaf stays in its node, as the tree alone would keep it.
  // Zeroed pages from the system: a small image touches few of them.
  if (!mCells && mLeafCount == 0) mCells.reset(static_cast<CellLeaf*>(std::calloc(kCells, sizeof(CellLeaf))));
  if (mCells) {
    std::memcpy(mCells[cell].rgb, colour, 3);
    mCells[cell].count = weight;
  }
  node->prev = mCursor;
  node->next = mCursor->next;
  if (node->next) node->next->prev = node;
  mCursor->next = node;
  mCursor = node;
  ++mLeafCount;
}

void QvQuantOctree::AddImage(QvRGBImage* image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  CheckUsable();
  const u32 w = image->GetWidth(), h = image->GetHeight();
  if (w == 0 || h == 0) return;
  QvImageLock lock(*image);
  for (u32 y = 0; y < h; ++y) {
    const u8* p = lock.Pixels() + u64(y) * image->GetRowBytes();
    for (u32 x = 0; x < w; ++x, p += 3) {
      // A pixel of a cell met before joins its leaf here; the first of a cell makes the leaf.
      const u8 r = p[0], g = p[1], b = p[2];
      const u32 cell = u32(r >> 3) << 10 | u32(g >> 3) << 5 | u32(b >> 3);
      CellLeaf* leaf = mCells ? &mCells[cell] : nullptr;
      if (!leaf || leaf->count == 0) {
        AddColor(r, g, b, 1);
        continue;
      }
      const u32 count = leaf->count;
      JoinOne(count, leaf->rgb, r, g, b);
      leaf->count = count + (count != 0xFFFFFFFFu);
    }
  }
}

void QvQuantOctree::AddImage(QvIndexedImage* image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  CheckUsable();
  const QvColorTable* palette = image->GetColorTablePtr();
  if (palette->GetTableSize() == 0) QV_THROW(kQvErrMemory);
  if (image->GetWidth() == 0 || image->GetHeight() == 0) return;
  u32 hist[kQvIndexCount];
  image->CalcHistogram(hist);
  // Pixel values past the palette have no colour to add.
  AddTableWithHistogram(palette->GetTablePtr(), hist, std::min(palette->GetTableSize(), kQvIndexCount));
}

void QvQuantOctree::AddImage(QvImage* image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  if (auto* indexed = dynamic_cast<QvIndexedImage*>(image))
    AddImage(indexed);
  else if (auto* rgb = dynamic_cast<QvRGBImage*>(image))
    AddImage(rgb);
  else if (auto* frame = dynamic_cast<QvGIFFrame*>(image))
    AddImage(frame->GetImagePtr());
}

void QvQuantOctree::AddTableWithHistogram(const u8* rgb, const u32* counts, u32 n) {
  CheckUsable();
  for (u32 i = 0; i < n; ++i)
    if (counts[i]) AddColor(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], counts[i]);
}

void QvQuantOctree::Add12BitHistogram(const u32* counts) {
  QV_THROW_IF_NULL(counts, kQvErrInternal);
  CheckUsable();
  for (u32 i = 0; i < 4096; ++i)
    if (counts[i]) AddColor(u8(((i >> 8) & 15) * 17), u8(((i >> 4) & 15) * 17), u8((i & 15) * 17), counts[i]);
}

QvColorTable* QvQuantOctree::GetCustomTable(u16 n) {
  if (n < 1 || n > kMaxColors) QV_THROW(kQvErrParam);
  CheckUsable();
  // The leaves take back their colours and weights; trimming then frees leaves and folds cells.
  SettleLeaves();
  const u32 wanted = std::max<u32>(n, kReducedColors);
  u32 k = 0;
  for (u32 q = wanted / kReducedColors; q > 1; q >>= 1) ++k;
  static const u32 kLimits[5] = {80, 130, 256, 256, 256};
  u32 limit = kLimits[k] + (((kLimits[k + 1] - kLimits[k]) * (wanted - (kReducedColors << k))) >> (k + 5));
  limit = std::clamp<u32>(limit, wanted, kMaxColors);

  if (n < kReducedColors && mLeafCount <= n) {
    // Few enough colours to keep them all: the black padding behind them is no colour of the image
    // and must not take part in any pick.
    u8* table = mTable->GetTablePtr();
    std::memset(table, 0, u64(kMaxColors) * 3);
    u32 i = 0;
    for (Node* leaf = mRoot->next; leaf && i < n; leaf = leaf->next, ++i) std::memcpy(table + i * 3, leaf->rgb, 3);
  } else {
    mLeafLimit = u16(limit);
    mWanted = u16(wanted);
    const u32 remaining = MakeColorTableFromTree(n < kReducedColors);
    if (n < kReducedColors) FixPalette(mTable->GetTablePtr(), u8(n == 1 ? 2 : n), remaining);
  }
  mTable->SetTableSize(n);
  return mTable.release();
}

u32 QvQuantOctree::MakeColorTableFromTree(bool realColorsOnly) {
  TrimTree();
  u8* table = mTable->GetTablePtr();
  std::memset(table, 0, u64(kMaxColors) * 3);
  u32 leaves = 0;
  for (Node* leaf = mRoot->next; leaf && leaf != mEnd && leaves < kMaxColors; leaf = leaf->next, ++leaves)
    std::memcpy(table + leaves * 3, leaf->rgb, 3);
  // Below 32 colours the reduction and the picks after it work on the image's own colours only,
  // never on the padding.
  return RainbowPalette(realColorsOnly ? std::min<u32>(leaves, mLeafLimit) : mLeafLimit, mWanted);
}

void QvQuantOctree::TrimTree() {
  mEnd->marker = kEndMarker;
  mEnd->count = 0;
  mRoot->parent = mEnd;
  mCursor = mRoot;
  // The leaves in list order, walked as an array, pass after pass: a folded leaf's place goes to its
  // parent, or is emptied when the parent is a leaf already. Each place keeps what a pass asks of its
  // leaf, and the walk between folds has no branch that depends on the leaves: few leaves fold in a
  // pass, and in no order a branch could foresee. The list is made again from the array at the end.
  struct Place {
    Node* node;  // null once emptied
    u32 count;
    u32 open;  // the leaf may fold: below the first tier and without children
  };
  auto placeOf = [this](Node* node) { return Place{node, node->count, node->parent != mRoot && !node->childMask}; };
  std::vector<Place> places;
  try {
    places.reserve(mLeafCount);
  } catch (const std::bad_alloc&) {
    QV_THROW(kQvErrMemory);
  }
  for (Node* leaf = mRoot->next; leaf && leaf != mEnd; leaf = leaf->next) {
    leaf->place = u32(places.size());
    places.push_back(placeOf(leaf));
  }

  constexpr u64 kNone = ~u64(0);
  u64 threshold = 2;
  // The least weight of the open leaves at or above the threshold in this pass.
  u64 nextSmallest = kNone;
  size_t p = 0;
  size_t emptied = 0;
  while (mLeafCount > mLeafLimit) {
    for (; p < places.size(); ++p) {
      const Place& at = places[p];
      if (at.open & (at.count < threshold)) break;
      nextSmallest = std::min(nextSmallest, at.open ? u64(at.count) : kNone);
    }
    if (p == places.size()) {
      // Emptied places cost the walk little; they are dropped once they are half of the array.
      if (emptied * 2 > places.size()) {
        size_t kept = 0;
        for (const Place& place : places)
          if (place.node) {
            place.node->place = u32(kept);
            places[kept++] = place;
          }
        places.resize(kept);
        emptied = 0;
      }
      p = 0;
      threshold = (nextSmallest != kNone && nextSmallest > threshold) ? nextSmallest + 2 : threshold + 2;
      nextSmallest = kNone;
      continue;
    }
    Place& at = places[p];
    Node* leaf = at.node;
    Node* parent = leaf->parent;
    WeightedColorAverage(leaf->count, parent->count, leaf->rgb, parent->rgb, parent->rgb);
    parent->count = u32(std::min<u64>(0xFFFFFFFFu, u64(parent->count) + leaf->count));
    for (u32 i = 0; i < 8; ++i)
      if (parent->child[i] == leaf) {
        parent->child[i] = nullptr;
        parent->childMask = u8(parent->childMask & ~(1u << i));
      }
    if (parent->leaf) {
      places[parent->place] = placeOf(parent);
      at = Place{nullptr, 0, 0};
      ++emptied;
      ++p;
      --mLeafCount;
      continue;
    }
    parent->leaf = 1;
    parent->place = u32(p);
    at = placeOf(parent);
    // A parent taking the last place is looked at again at once, before the pass ends.
    size_t after = p + 1;
    while (after < places.size() && !places[after].node) ++after;
    if (after < places.size()) p = after;
  }

  Node* before = mRoot;
  for (const Place& place : places) {
    if (!place.node) continue;
    before->next = place.node;
    place.node->prev = before;
    before = place.node;
  }
  before->next = mEnd;
  mEnd->prev = before;
}

u32 QvQuantOctree::RainbowPalette(u32 entries, u32 wanted) {
  return RainbowPalette(mTable->GetTablePtr(), std::min<u32>(entries, mTable->GetTableSize()), wanted);
}

u32 QvQuantOctree::RainbowPalette(u8* rgb, u32 entries, u32 wanted) {
  enum : u8 { kActive, kPicked, kMerged };
  std::vector<u8> state(entries, kActive);
  std::vector<u32> merges(entries, 1);
  auto entry = [&](u32 i) { return rgb + i * 3; };

  i32 white = -1, black = -1;
  u32 whiteSum = 0, blackSum = 0;
  for (u32 i = 0; i < entries; ++i) {
    const u8* c = entry(i);
    const u32 sum = u32(c[0]) + c[1] + c[2];
    if (c[0] > 220 && c[1] > 220 && c[2] > 220 && (white < 0 || sum > whiteSum)) {
      white = i32(i);
      whiteSum = sum;
    }
    if (c[0] < 40 && c[1] < 40 && c[2] < 40 && (black < 0 || sum < blackSum)) {
      black = i32(i);
      blackSum = sum;
    }
  }
  if (white >= 0) {
    std::memset(entry(u32(white)), 255, 3);
    state[u32(white)] = kPicked;
  }
  if (black >= 0) {
    std::memset(entry(u32(black)), 0, 3);
    state[u32(black)] = kPicked;
  }

  static const u32 kDivisors[9] = {1, 1, 4, 8, 12, 16, 22, 27, 30};
  auto merge = [&](u32 i, u32 j) {
    WeightedColorAverage(merges[i], merges[j], entry(i), entry(j), entry(i));
    merges[i] += merges[j];
    state[j] = kMerged;
  };

  u32 count = entries;
  u16 cap = 10;
  // Caps tried without a merge since the last merge. The cap sequence is 16-bit and cycles, so
  // colours too far apart for every cap would otherwise keep the loop going for ever.
  std::vector<bool> triedCaps;
  while (count > wanted) {
    bool merged = false;
    for (u32 i = 0; i < entries && count > wanted; ++i) {
      if (state[i] != kActive) continue;
      const u32 limit = u32(cap) / kDivisors[std::min<u32>(merges[i], 8)];
      for (u32 j = i + 1; j < entries; ++j) {
        if (state[j] != kActive || !SquareDiffCap(entry(i), entry(j), limit)) continue;
        merge(i, j);
        --count;
        merged = true;
        break;
      }
    }
    if (count <= wanted) break;
    if (merged) {
      triedCaps.clear();
      continue;
    }
    if (triedCaps.empty()) triedCaps.assign(65536, false);
    if (triedCaps[cap]) break;
    triedCaps[cap] = true;
    cap = u16(u16(u32(cap) * 3) / 2);
  }
  // A full cycle of caps merged nothing: the nearest remaining pairs go together until the count is
  // reached.
  while (count > wanted) {
    i32 bi = -1, bj = -1;
    u32 best = 0;
    for (u32 i = 0; i < entries; ++i) {
      if (state[i] != kActive) continue;
      for (u32 j = i + 1; j < entries; ++j) {
        if (state[j] != kActive) continue;
        const u32 d = QvColorTable::ColorDistance(entry(i), entry(j));
        if (bi < 0 || d < best) {
          bi = i32(i);
          bj = i32(j);
          best = d;
        }
      }
    }
    if (bi < 0) break;
    merge(u32(bi), u32(bj));
    --count;
  }

  u32 out = 0;
  for (u32 i = 0; i < entries; ++i) {
    if (state[i] == kMerged) continue;
    if (out != i) std::memcpy(entry(out), entry(i), 3);
    ++out;
  }
  return out;
}

void QvQuantOctree::FixPalette(u8* rgb, u8 m, u32 entries) {
  entries = std::min<u32>(entries, kReducedColors);
  using Measure = i32 (*)(i32 r, i32 g, i32 b);
  static const Measure kDarkest = [](i32 r, i32 g, i32 b) { return -(r + g + b); };
  static const Measure kBrightest = [](i32 r, i32 g, i32 b) { return r + g + b; };
  static const Measure kOthers[6] = {
      [](i32 r, i32 g, i32 b) { return g - r - b; },  // greenest
      [](i32 r, i32 g, i32 b) { return r - g - b; },  // reddest
      [](i32 r, i32 g, i32 b) { return b - r - g; },  // bluest
      [](i32 r, i32 g, i32 b) { return r + g - b; },  // yellowest
      [](i32 r, i32 g, i32 b) { return g + b - r; },  // cyan-most
      [](i32 r, i32 g, i32 b) { return r - g + b; },  // magenta-most
  };
  u8 series[kReducedColors] = {};
  u8 number[kReducedColors] = {};
  auto pick = [&](Measure measure) -> i32 {
    i32 best = -1, bestScore = 0;
    for (u32 i = 0; i < entries; ++i) {
      if (series[i]) continue;
      const u8* c = rgb + i * 3;
      const i32 score = measure(c[0], c[1], c[2]);
      if (best < 0 || score > bestScore) {
        best = i32(i);
        bestScore = score;
      }
    }
    return best;
  };
  // Runs one series of the eight measures; picks are numbered from `first` by `step`.
  auto runSeries = [&](u8 id, bool brightFirst, i32 first, i32 step, std::vector<u32>* order) {
    std::vector<Measure> measures = {brightFirst ? kBrightest : kDarkest, brightFirst ? kDarkest : kBrightest};
    measures.insert(measures.end(), std::begin(kOthers), std::end(kOthers));
    i32 n = first;
    for (Measure measure : measures) {
      const i32 i = pick(measure);
      if (i < 0) continue;
      series[i] = id;
      number[i] = u8(n);
      n += step;
      if (order) order->push_back(u32(i));
    }
  };

  std::vector<u32> out;
  runSeries(1, false, 0, 0, &out);
  if (m > 8) {
    runSeries(2, false, 9, -1, nullptr);
    auto take = [&](auto keep) {
      for (u32 i = 0; i < entries; ++i)
        if (keep(i)) out.push_back(i);
    };
    if (m >= 24) {
      // Every entry left after the two series, and the last picks of the second series (the lowest
      // numbers) as far as they are needed to reach m.
      u32 unpicked = 0;
      for (u32 i = 0; i < entries; ++i) unpicked += series[i] == 0;
      const i32 needed = i32(m) - i32(out.size()) - i32(unpicked);
      u32 highest = 1;
      for (i32 taken = 0; taken < needed && highest < 9;) {
        ++highest;
        for (u32 i = 0; i < entries; ++i) taken += series[i] == 2 && number[i] == highest;
      }
      take([&](u32 i) { return series[i] == 0 || (series[i] == 2 && number[i] <= highest); });
    } else {
      runSeries(3, true, 10, 1, nullptr);
      if (m >= 17)
        take([&](u32 i) { return series[i] == 0 || series[i] == 3; });
      else
        take([&](u32 i) { return series[i] == 3 && number[i] <= m + 1; });
    }
    // Fewer than 32 colours to pick from can leave the series short of m: the colours not taken
    // yet follow in table order.
    if (out.size() < m) {
      std::vector<bool> used(entries, false);
      for (u32 i : out) used[i] = true;
      for (u32 i = 0; i < entries && out.size() < m; ++i)
        if (!used[i]) out.push_back(i);
    }
  }
  u8 picked[kReducedColors * 3];
  const u32 written = std::min<u32>(u32(out.size()), kReducedColors);
  for (u32 k = 0; k < written; ++k) std::memcpy(picked + k * 3, rgb + out[k] * 3, 3);
  std::memcpy(rgb, picked, written * 3);
}
