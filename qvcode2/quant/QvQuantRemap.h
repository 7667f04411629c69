#pragma once
// Remapping onto a palette: every pixel of an RGB image becomes the index of its nearest permitted
// palette entry, found through a small colour tree of the permitted entries, optionally with a
// serpentine error diffusion whose strength is set by a magnitude. Indexed images and palettes are
// remapped onto another palette too.

#include <memory>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/progress/QvProgressTask.h"

class QvIndexedImage;
class QvRGBImage;

class QvQuantRemap : public QvProgressTask {
 public:
  static constexpr u8 kDefaultDither = 1;
  static constexpr i16 kDefaultMagnitude = 2;

  QvQuantRemap();
  QvQuantRemap(const QvQuantRemap&) = delete;
  QvQuantRemap& operator=(const QvQuantRemap&) = delete;
  ~QvQuantRemap();

  // A copy of the palette becomes the target. More than 256 entries cannot be indexed (21).
  void SetTargetTable(const QvColorTable* table);
  // A copy of the first n bytes (non-zero: the entry may be used); entries past n are not permitted.
  // Null permits every entry.
  void SetPermissionList(const u8* list, u16 n);
  void SetDitherFlag(u8 dither) { mDither = dither; }
  void SetDitherMagnitude(i16 magnitude) { mMagnitude = magnitude; }
  // Not owned.
  void SetInputImage(QvRGBImage* image) { mInput = image; }

  // Remaps the input into output (given the target palette and the input's size when they differ)
  // or into a new image; the caller owns the result. Without a target palette or an input, 27.
  QvIndexedImage* CreateOutputImage(QvIndexedImage* output);
  // Back to the state after construction.
  void Reset();

  // Among entries 0 to count - 1 whose permission byte is set, the nearest to rgb (squared
  // distance), the lowest index on ties; 0 when none is permitted.
  i16 ClosestColor(const u8* permissions, const u8* rgb, const u8* table) const;

  // map[i] := the target entry nearest to source entry i among the permitted ones (all when
  // permissions is null), lowest index on ties; 0 when none is permitted.
  static void RemapTable(const QvColorTable* source, const QvColorTable* target, const u8* permissions, u8* map);
  // A duplicate of the image on a copy of the table, its pixels moved to the nearest entries. An
  // empty or missing table raises 27.
  static QvIndexedImage* RemapIndexed(QvIndexedImage* image, const QvColorTable* table, const u8* permissions);

  u16 GetEntryCount() const { return mEntryCount; }
  u8 GetDitherFlag() const { return mDither; }
  i16 GetDitherMagnitude() const { return mMagnitude; }
  // The divisor of the diffused error: 22 - 2 x magnitude, never below 1.
  static i32 DitherDivisor(i16 magnitude);

 private:
  struct TreeNode;

  void BuildTree();
  void FreeTree() noexcept;
  void SetOutputData(QvIndexedImage* output);

  u16 mEntryCount = 256;
  std::unique_ptr<QvColorTable> mTarget;
  u8 mDither = kDefaultDither;
  i16 mMagnitude = kDefaultMagnitude;
  QvRGBImage* mInput = nullptr;
  std::unique_ptr<QvIndexedImage> mOutput;
  TreeNode* mRoot = nullptr;
  std::unique_ptr<u8[]> mPermissions;
};
