#pragma once
// How the images of an insertion are brought down to palettes of at most 256 colours. The insertion
// fills one record from the preferences or the colour-reduction options dialog, then hands it to
// the reduction step unchanged.

#include "qvcode2/base/QvTypes.h"

class QvColorTable;

enum QvKLWhichColorTable : u8 { kKLLocalColorTables = 0, kKLGlobalColorTable = 1 };
enum QvKLGlobalMethod : u8 { kKLAdjustGlobal = 0, kKLForceGlobal = 1 };
enum QvKLColorTableOrigin : u8 { kKLFixedColorTable = 0, kKLCustomColorTable = 1 };

struct KLPaletteOptions {
  // The number of colours of a palette per frame, 1..256.
  u16 colours = 256;
  // 1: error diffusion while remapping.
  u8 dither = 1;
  // The dither amount, handed to the quantiser as its magnitude.
  short amount = 0;
  // A palette per frame, or one global palette shared with the document's frames.
  QvKLWhichColorTable which = kKLLocalColorTables;
  // For a global palette: adjust builds a new one from the old and the new frames; force maps the
  // new frames onto the existing one.
  QvKLGlobalMethod method = kKLAdjustGlobal;
  // 1: images that already have a palette (indexed images, GIF frames) are reduced too.
  u8 requantiseIndexed = 1;
  // For a palette per frame: fixed maps every image onto table; custom makes a palette from each.
  QvKLColorTableOrigin origin = kKLCustomColorTable;
  // The fixed table (a saved palette), or null. The record does not own it: whoever asked for the
  // options deletes it once the reduction is done.
  QvColorTable* table = nullptr;
};
