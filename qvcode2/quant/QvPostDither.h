#pragma once
// The post-dither: a cosmetic pass over an indexed frame that breaks up single-pixel stripes of two
// close colours in flat regions (P, A, B, A with a lone B becomes P, B, A, A). The export optimiser
// keeps its result only where that does not make the frame larger.

#include "qvcode2/base/QvTypes.h"

class QvIndexedImage;

// The pass over an indexed image, in place, through its palette (pixel values past it read as
// black). 27 for a null image.
void QvPostDither(QvIndexedImage* image);
// The same, leaving alone every pair that holds the transparent index.
void QvPostDitherWithAlpha(QvIndexedImage* image, u8 transparentIndex);

// Colours are R, G, B byte triplets; a palette here is a full 256-entry table, so that every pixel
// value has an entry.

// Sobel magnitude of the 3 x 3 neighbourhood of the indexed pixel, through the palette: per channel
// min(|Gx| + |Gy|, 255), the largest of the three.
u32 GetEdgeValueIndexed(const u8* pixel, i32 rowBytes, const u8* palette);
// True when some channel of the two colours differs by more than 128 either way.
bool CheckForColorDiscrepancy(const u8* colour1, const u8* colour2);

// The pass on raw pixels, in place. Pairs that hold transparentIndex are left alone; -1 touches
// every pair. Nothing happens below 5 pixels of width or 2 rows.
void QvPostDitherPixels(u8* pixels, u32 rowBytes, u32 width, u32 height, const u8* palette, i32 transparentIndex);
