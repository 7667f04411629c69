#pragma once
// Palette building by colour octree. Images are poured into a tree of depth 5 whose leaves stand for
// 5-bit-per-channel colour cells and hold the weighted average of the exact colours that fell into
// them; the tree is trimmed by folding rarely used leaves into their parents; the leaf colours then
// become a table that is merged down to the wanted count, keeping a pure white and a pure black when
// the image has near-white or near-black colours. Below 32 colours a set of extreme colours is
// picked from a 32-colour reduction.

#include <memory>
#include <vector>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvColorTable.h"

class QvImage;
class QvIndexedImage;
class QvRGBImage;

class QvQuantOctree {
 public:
  // Colours asked of GetCustomTable are 1 to kMaxColors.
  static constexpr u16 kMaxColors = 256;

  QvQuantOctree();
  QvQuantOctree(const QvQuantOctree&) = delete;
  QvQuantOctree& operator=(const QvQuantOctree&) = delete;
  ~QvQuantOctree();

  // Empties the tree and takes a fresh result table, as after construction.
  void Reset();

  // Adding after GetCustomTable without a Reset raises 27.
  //
  // Every pixel with weight 1.
  void AddImage(QvRGBImage* image);
  // Each palette entry that a pixel uses, weighted by its pixel count. An image without palette
  // entries raises 2.
  void AddImage(QvIndexedImage* image);
  // By class: an indexed or RGB image as above, a GIF frame through its indexed image; any other
  // class adds nothing.
  void AddImage(QvImage* image);
  // n R, G, B triplets with their weights; weight 0 is skipped.
  void AddTableWithHistogram(const u8* rgb, const u32* counts, u32 n);
  // 4096 weights indexed by r4 << 8 | g4 << 4 | b4, each nibble widened by repeating it.
  void Add12BitHistogram(const u32* counts);

  // The palette of n colours (1 to 256, otherwise 21), which the caller owns. The tree is used up:
  // call Reset before adding again.
  QvColorTable* GetCustomTable(u16 n);

  static u32 SquareDiff(u8 a, u8 b) { return u32((i32(a) - b) * (i32(a) - b)); }
  // True when every channel's squared difference is at most cap.
  static bool SquareDiffCap(const u8* c1, const u8* c2, u32 cap);
  // Count-weighted average of two colours, to the nearest integer; weights past 0xF0000 are first
  // scaled down by 1024 together.
  static void WeightedColorAverage(u32 w1, u32 w2, const u8* c1, const u8* c2, u8* out);
  // WeightedColorAverage(count, 1, average, colour, out), one pixel joining a cell, without dividing.
  static void AverageWithOne(u32 count, const u8* average, const u8* colour, u8* out);
  // Bit 7 - t of red, green and blue as the 3-bit code of tier t, for t = 0 to 4.
  static void CreateTierList(u8 out[5], u8 r, u8 g, u8 b);

  // Merges the first `entries` colours of rgb down to `wanted` (see GetCustomTable); the colours
  // that remain move to the front in their order. Answers how many remain.
  static u32 RainbowPalette(u8* rgb, u32 entries, u32 wanted);

  // Leaves in the tree now (tests watch the folding through it).
  u32 GetLeafCount() const { return mLeafCount; }

 private:
  struct Node;

  void Create();
  void Destroy() noexcept;
  Node* NewNode(Node* parent);
  void AddColor(u8 r, u8 g, u8 b, u32 weight);
  void CheckUsable() const;

  // The steps of GetCustomTable.
  // Trims to the leaf limit, writes the leaves and reduces them to the wanted count; answers how
  // many colours stand at the front of the table.
  u32 MakeColorTableFromTree(bool realColorsOnly);
  void TrimTree();
  // RainbowPalette on the result table.
  u32 RainbowPalette(u32 entries, u32 wanted);
  // Picks m extreme colours (m < 32) among the first `entries` (at most 32) and writes them first.
  static void FixPalette(u8* rgb, u8 m, u32 entries);

  struct CellLeaf;
  // Writes the colours and weights kept in mCells into the leaves and drops the table.
  void SettleLeaves() noexcept;

  // Each 5-bit colour cell's (r5 << 10 | g5 << 5 | b5) leaf, colour and weight while colours are
  // added; made with the first leaf and dropped when the table is made. Without memory for it the
  // leaves keep their colours themselves.
  static constexpr u32 kCells = 1u << 15;
  struct FreeCells {
    void operator()(CellLeaf* cells) const noexcept;
  };
  std::unique_ptr<CellLeaf[], FreeCells> mCells;
  // The nodes, handed out in turn from blocks that live as long as the tree: an image makes thousands
  // of nodes, and its leaves are walked in the order they were made.
  std::vector<std::unique_ptr<Node[]>> mNodeBlocks;
  Node* mNextNode = nullptr;
  u32 mNodesLeft = 0;
  Node* mRoot = nullptr;
  Node* mEnd = nullptr;
  Node* mCursor = nullptr;
  std::unique_ptr<QvColorTable> mTable;
  u32 mLeafCount = 0;
  u16 mLeafLimit = kMaxColors;
  u16 mWanted = kMaxColors;
};
