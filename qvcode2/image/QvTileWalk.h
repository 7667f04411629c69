#pragma once
// The tile walk behind masked drawing, filling and blending: a rectangle is handed out in tiles of
// the image's operation buffer size, all rendered into one packed R, G, B buffer, so no call needs
// more than one tile of memory whatever the rectangle's size.

#include <algorithm>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"

// Calls visit(tile rectangle, offset of the tile from the rectangle's corner, tile size, tile row
// bytes, buffer) for each tile, left to right, then top to bottom. The buffer holds tile size
// h x v pixels of 3 bytes and is shared by all tiles. Both loops run at least once, so an empty
// rectangle still makes one empty visit. A buffer that cannot be had raises 2.
template <class Visit>
void QvWalkRGBTiles(const QvUnsRect32& rect, QvIntPoint32 opBufSize, Visit visit) {
  const u32 w = rect.right > rect.left ? rect.right - rect.left : 0;
  const u32 h = rect.bottom > rect.top ? rect.bottom - rect.top : 0;
  const QvUnsPoint32 tile = QvImage::TileSize(opBufSize, w, h);
  const u64 tileRowBytes = u64(tile.h) * 3;
  if (tileRowBytes > 0xFFFFFFFFu) QV_THROW(kQvErrMemory);
  const u64 bufferBytes = tileRowBytes * tile.v;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[bufferBytes ? bufferBytes : 1]);
  QV_THROW_IF_NULL(buffer, kQvErrMemory);

  u64 y = 0;
  do {
    u64 x = 0;
    do {
      const QvUnsRect32 part{u32(rect.left + x), u32(rect.top + y),
                             u32(std::min<u64>(rect.top + y + tile.v, rect.bottom)),
                             u32(std::min<u64>(rect.left + x + tile.h, rect.right))};
      visit(part, QvUnsPoint32{u32(x), u32(y)}, tile, u32(tileRowBytes), buffer.get());
      x += tile.h;
    } while (x < w);
    y += tile.v;
  } while (y < h);
}
