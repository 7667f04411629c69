#pragma once
// Colours kept as they are when they fit the palette asked for. The quantiser builds its palette from
// an octree whose cells average what falls in them, so even a few colours come out moved a little;
// where the distinct colours of what is reduced fit, they make the palette themselves and every
// pixel keeps its colour exactly (as the export does). The quantiser is for colours that do not fit.

#include <memory>

#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvImage;
class QvIndexedImage;
class QvRGBImage;

// The distinct colours of one or more images, in the order first met (image by image, row by row;
// an indexed image's entries in table order), up to a limit.
class QvExactColours {
 public:
  // limit from 1 to 256 (21 otherwise).
  explicit QvExactColours(u32 limit);
  ~QvExactColours();
  QvExactColours(const QvExactColours&) = delete;
  QvExactColours& operator=(const QvExactColours&) = delete;

  // Adds the colours the image shows: an RGB image's pixels, an indexed image's entries that its
  // pixels use (pixel values past its table have no colour of their own and add none). Answers
  // whether all colours added so far fit; once they do not, nothing more is looked at. Any other
  // class of image does not fit.
  bool Add(const QvImage& image);
  bool Fits() const { return mFits; }
  u32 GetCount() const { return mCount; }
  // The colours as a table of exactly that many entries; null when they did not fit or there are none.
  std::unique_ptr<QvColorTable> MakeTable() const;

  // The image with every pixel the index of its colour in the table (the first entry of that colour),
  // the table as its palette; null when some pixel's colour is not in the table or the pixels use more
  // than `most` entries. 2 when the image cannot be made.
  static QvIndexedImage* MapOnto(const QvRGBImage& image, const QvColorTable& table, u32 most = 256);

 private:
  struct Slots;
  // True when the colour (0xRRGGBB) was already there or was added within the limit.
  bool Insert(u32 colour);

  u32 mLimit;
  u32 mCount = 0;
  bool mFits = true;
  u32 mColours[256] = {};
  std::unique_ptr<Slots> mSlots;
};

// The image's own colours when it has at most count of them, each kept exactly; else
// QvQuant::CustomQuant(image, count, dither, magnitude).
QvIndexedImage* QvKeepOrCustomQuant(QvRGBImage* image, i16 count, u8 dither, i16 magnitude);
// The image mapped exactly onto the table when the table holds every colour it shows and it shows at
// most count of them; else QvQuant::FixedQuant(image, table, count, dither, magnitude).
QvIndexedImage* QvKeepOrFixedQuant(QvRGBImage* image, QvColorTable* table, i16 count, u8 dither, i16 magnitude);
