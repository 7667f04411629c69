#pragma once
// The entry point through which the rest of the system reduces images to palettes: a palette made
// for one image (custom), a fixed palette with at most n of its entries used per image (fixed), or
// one palette made from a whole set of images and applied to each with at most n entries (super).
// The instance holds an octree into which several images can be poured before one palette is taken
// out. Every result is a new image, palette or list that the caller owns.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/quant/QvQuantOctree.h"

class QvImage;
class QvIndexedImage;
class QvList;
class QvRGBImage;

enum QvQuantMode : u8 {
  kQvQuantCustom = 0,
  kQvQuantFixed = 1,
  kQvQuantSuper = 2,
};

class QvQuant {
 public:
  // Custom, 256 colours, dithering on at magnitude 3.
  QvQuant();
  QvQuant(QvQuantMode mode, u16 count, u8 dither, i16 magnitude);
  // The table is copied in fixed mode only.
  QvQuant(QvQuantMode mode, u16 count, u8 dither, i16 magnitude, QvColorTable& table);
  virtual ~QvQuant();
  QvQuant(const QvQuant&) = delete;
  QvQuant& operator=(const QvQuant&) = delete;

  void Init(QvQuantMode mode, u16 count, u8 dither, i16 magnitude, QvColorTable* table);

  // By mode: custom, fixed or super; any other mode raises 38.
  virtual QvList* Quant(QvList* images);
  // A new list of the results for each image of the list, in order (a null result included). When
  // one fails, the results made so far are destroyed and the error propagates. A null list is 27.
  virtual QvList* FixedQuant(QvList* images);
  virtual QvList* CustomQuant(QvList* images);
  // One 256-colour palette of all the images becomes the fixed palette; then FixedQuant(list).
  virtual QvList* SuperQuant(QvList* images);
  // RGB: onto the fixed palette with the instance's dithering; indexed: onto the fixed palette
  // without compaction; any other class: null.
  virtual QvIndexedImage* FixedQuant(QvImage* image);
  // RGB: a palette of the instance's count made for it; indexed: 37; any other class: 21.
  virtual QvIndexedImage* CustomQuant(QvImage* image);

  void AddImageToTree(QvImage* image) { mOctree.AddImage(image); }
  void AddImageToTree(QvIndexedImage* image) { mOctree.AddImage(image); }
  void AddImageToTree(QvRGBImage* image) { mOctree.AddImage(image); }
  void Add12BitHistogramToTree(const u32* counts) { mOctree.Add12BitHistogram(counts); }
  // The 256-colour palette of what was added; the octree starts empty again.
  QvColorTable* GetTableFromTree();

  // Colour counts outside 1 to 256 raise 21.
  //
  // A palette of count colours made for the image, the image remapped onto it.
  static QvIndexedImage* CustomQuant(QvRGBImage* image, i16 count, u8 dither, i16 magnitude);
  // The image remapped onto the whole table using at most count of its entries.
  static QvIndexedImage* FixedQuant(QvRGBImage* image, QvColorTable* table, i16 count, u8 dither, i16 magnitude);
  // With compact and fewer entries asked than the table has, the result's palette holds only the
  // selected entries (in table order); otherwise it is the whole table.
  static QvIndexedImage* FixedQuant(QvIndexedImage* image, QvColorTable* table, u16 count, u8 compact);
  static QvIndexedImage* FixedQuant(QvIndexedImage* image, QvColorTable* table);

  QvQuantMode GetMode() const { return mMode; }
  u16 GetColorCount() const { return mCount; }
  u8 GetDitherFlag() const { return mDither; }
  i16 GetDitherMagnitude() const { return mMagnitude; }
  const QvColorTable& GetFixedTable() const { return mFixed; }

 private:
  template <class Reduce>
  QvList* EachImage(QvList* images, Reduce reduce);

  QvQuantOctree mOctree;
  QvColorTable mFixed;
  QvQuantMode mMode = kQvQuantCustom;
  u16 mCount = 256;
  u8 mDither = 1;
  i16 mMagnitude = 3;
};
