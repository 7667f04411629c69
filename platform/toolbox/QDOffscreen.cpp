/*
 * Offscreen graphics worlds. Each world is a heap record holding a colour port and a handle of
 * pixels, and every live world is kept in a set, so dispose and update ignore pointers not in it.
 * MakeWorld checks depth and size, allocates, fills in the port's pixel map and sets every pixel
 * to white; NewGWorld then adds the world to the set. UpdateGWorld either moves the bounds in
 * place or builds a new world. It may copy the old pixels across, moves the current port over when
 * needed and disposes the old world. GetPixBaseAddr also notes the base address as drawn.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/toolbox/QDInternal.h"

using namespace qdi;

namespace {

// The port comes first, so a GWorldPtr (a port pointer) is also the record's address.
struct GWorldRecord {
  GrafPort port;
  // The pixel storage; ReleaseWorld disposes it.
  Handle pixels = nullptr;
};

std::unordered_set<GWorldPtr>& LiveWorlds() {
  static std::unordered_set<GWorldPtr> worlds;
  return worlds;
}

// Row bytes and the size of the pixels must fit the signed 32-bit values that describe them here
// and in every image that shares the pixels; anything larger is refused rather than truncated.
constexpr SInt64 kMaxPixelBytes = INT32_MAX;

SInt64 RowBytesFor(SInt64 width, SInt16 depth) {
  // Bytes rounded up to a multiple of 16. Example: width 10 at depth 1 needs 2 bytes and gets 16;
  // at depth 32 it needs 40 and gets 48.
  const SInt64 bytes = (width * depth + 7) / 8;
  return (bytes + 15) / 16 * 16;
}

// At depth 1 white is a clear bit, so 0. At depth 8 it is the first table entry that is exactly
// white, or 0 when none is.
UInt32 WhiteRaw(SInt16 depth, const ColorTable* table) {
  switch (depth) {
    case 32: return 0xFFFFFF;
    case 16: return 0x7FFF;
    case 8:
      if (table) {
        // ctSize is the last index, so the loop includes it.
        for (SInt32 i = 0; i <= table->ctSize; ++i) {
          const RGBColor& c = table->ctTable[i].rgb;
          if (c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) return UInt32(i);
        }
      }
      return 0;
    default: return 0;
  }
}

CTabHandle CopyTable(CTabHandle table) {
  Handle copy = reinterpret_cast<Handle>(table);
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<CTabHandle>(copy);
}

CTabHandle TableFor(SInt16 depth, CTabHandle given) {
  if (depth == 8) {
    // The given table is copied only if ctSize is between 0 and 255 and the handle holds the
    // 8-byte header plus 8 bytes for each of ctSize + 1 entries. Example: ctSize 255 needs 2056
    // bytes.
    if (given && *given && GetHandleSize(reinterpret_cast<Handle>(given)) >= 8 + 8 * (Size((**given).ctSize) + 1) &&
        (**given).ctSize >= 0 && (**given).ctSize <= 255) {
      return CopyTable(given);
    }
    return GetCTable(8);
  }
  if (depth == 1) return GetCTable(1);
  // Direct pixels: a table with a size field of 0, which callers read as "no table to copy".
  auto t = reinterpret_cast<CTabHandle>(NewHandleClear(16));
  // A cleared 16-byte table whose seed is the depth.
  if (t) (**t).ctSeed = depth;
  return t;
}

void ReleaseWorld(GWorldRecord* record) {
  GrafPort& port = record->port;
  // The pixel map's table is disposed before the port is closed.
  if (port.portPixMap) DisposeCTable((**port.portPixMap).pmTable);
  CloseCPort(&port);
  DisposeHandle(record->pixels);
  delete record;
}

GWorldRecord* MakeWorld(SInt16 depth, const Rect& bounds, CTabHandle ctable, OSErr& err) {
  if (depth == 0) depth = 32;
  if (depth != 1 && depth != 8 && depth != 16 && depth != 32) {
    err = paramErr;
    return nullptr;
  }
  const SInt64 width = SInt64(bounds.right) - bounds.left, height = SInt64(bounds.bottom) - bounds.top;
  if (width < 0 || height < 0) {
    err = paramErr;
    return nullptr;
  }
  const SInt64 rowBytes = RowBytesFor(width, depth);
  // Example: width 100000 at depth 32 gives 400000 row bytes; 6000 rows need 2.4 billion bytes,
  // more than INT32_MAX, so memFullErr is returned.
  if (rowBytes > INT32_MAX || rowBytes * height > kMaxPixelBytes) {
    err = memFullErr;
    return nullptr;
  }
  auto* record = new (std::nothrow) GWorldRecord;
  if (!record) {
    err = memFullErr;
    return nullptr;
  }
  OpenCPort(&record->port);
  record->pixels = NewHandle(rowBytes * height);
  CTabHandle table = TableFor(depth, ctable);
  // On any failed allocation everything is released; the table is disposed separately because it
  // isn't yet attached to the pixel map.
  if (!record->port.portPixMap || !record->port.visRgn || !record->port.clipRgn || !record->pixels || !table) {
    DisposeCTable(table);
    ReleaseWorld(record);
    err = memFullErr;
    return nullptr;
  }
  PixMap& pm = **record->port.portPixMap;
  pm = PixMap{};
  pm.baseAddr = *record->pixels;
  pm.rowBytes = SInt32(rowBytes);
  pm.bounds = bounds;
  // 72 dots per inch as a 16.16 fixed-point value.
  pm.hRes = pm.vRes = 72 << 16;
  pm.pixelType = depth >= 16 ? 16 : 0;
  pm.pixelSize = depth;
  pm.cmpCount = depth >= 16 ? 3 : 1;
  pm.cmpSize = depth == 32 ? 8 : depth == 16 ? 5 : depth;
  pm.pixelFormat = UInt32(depth);
  pm.pmTable = table;
  record->port.portRect = bounds;
  RectRgn(record->port.visRgn, &bounds);

  // New pixels are white whatever the depth.
  const UInt32 white = WhiteRaw(depth, *table);
  auto* base = reinterpret_cast<UInt8*>(pm.baseAddr);
  if (depth == 32) {
    for (SInt64 y = 0; y < height; ++y) {
      UInt8* row = base + y * rowBytes;
      for (SInt64 x = 0; x < width; ++x) {
        row[x * 4] = 0;
        row[x * 4 + 1] = row[x * 4 + 2] = row[x * 4 + 3] = 0xFF;
      }
      // The padding at the end of each row is zeroed.
      std::memset(row + width * 4, 0, size_t(rowBytes - width * 4));
    }
  } else if (depth == 16) {
    for (SInt64 y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<UInt16*>(base + y * rowBytes);
      std::fill(row, row + rowBytes / 2, UInt16(0));
      std::fill(row, row + width, UInt16(white));
    }
  } else {
    // At depth 1 a zero byte is eight white pixels; at depth 8 every byte gets the white index.
    std::memset(base, depth == 8 ? int(white) : 0, size_t(rowBytes * height));
  }
  err = noErr;
  return record;
}

}  // namespace

OSErr NewGWorld(GWorldPtr* offscreen, SInt16 depth, const Rect* bounds, CTabHandle ctable, GDHandle, GWorldFlags) {
  if (!offscreen || !bounds) {
    SetQDError(paramErr);
    return paramErr;
  }
  *offscreen = nullptr;
  OSErr err = noErr;
  GWorldRecord* record = MakeWorld(depth, *bounds, ctable, err);
  SetQDError(err);
  if (!record) return err;
  // Only worlds in this set are accepted by DisposeGWorld and UpdateGWorld.
  LiveWorlds().insert(&record->port);
  *offscreen = &record->port;
  return noErr;
}

void DisposeGWorld(GWorldPtr offscreen) {
  // A null pointer, an unknown pointer or one already disposed is ignored.
  if (!offscreen || !LiveWorlds().erase(offscreen)) return;
  // Closing the port also moves the current port back to the screen if it was this one.
  ReleaseWorld(reinterpret_cast<GWorldRecord*>(offscreen));
}

GWorldFlags UpdateGWorld(GWorldPtr* offscreen, SInt16 depth, const Rect* bounds, CTabHandle ctable, GDHandle device,
                         GWorldFlags flags) {
  if (!offscreen || !*offscreen || !bounds || !LiveWorlds().count(*offscreen)) {
    SetQDError(paramErr);
    return gwFlagErr;
  }
  GWorldPtr old = *offscreen;
  const PixMap& pm = **old->portPixMap;
  const SInt16 oldDepth = pm.pixelSize;
  const SInt16 newDepthValue = depth == 0 ? oldDepth : depth;
  // With no table given, the table counts as unchanged; otherwise the seeds must match.
  const bool sameTable = !ctable || (pm.pmTable && (**ctable).ctSeed == (**pm.pmTable).ctSeed);
  const bool sameSize = bounds->right - bounds->left == pm.bounds.right - pm.bounds.left &&
                        bounds->bottom - bounds->top == pm.bounds.bottom - pm.bounds.top;
  // Depth, table and size are unchanged, so the pixels are kept and at most the origin moves.
  if (newDepthValue == pm.pixelSize && sameTable && sameSize) {
    if (!EqualRect(bounds, &pm.bounds)) {
      (**old->portPixMap).bounds = *bounds;
      old->portRect = *bounds;
      RectRgn(old->visRgn, bounds);
      SetQDError(noErr);
      return alignPix;
    }
    SetQDError(noErr);
    return 0;
  }
  GWorldPtr fresh = nullptr;
  // The new world gets the given table, or the old world's table.
  const OSErr err = NewGWorld(&fresh, newDepthValue, bounds, ctable ? ctable : pm.pmTable, device, 0);
  if (err != noErr) {
    SetQDError(err);
    return gwFlagErr;
  }
  GrafPtr saved = qd.thePort;
  if (flags & (clipPix | stretchPix)) {
    const PixMap& fpm = **fresh->portPixMap;
    Rect src = pm.bounds, dst = fpm.bounds;
    // clipPix alone keeps the overlapping top-left part unscaled. With stretchPix, the whole old
    // bounds are scaled to the whole new bounds.
    if (flags & clipPix && !(flags & stretchPix)) {
      // Keep the overlapping top-left part at the same size.
      const SInt16 w = SInt16(std::min(src.right - src.left, dst.right - dst.left));
      const SInt16 h = SInt16(std::min(src.bottom - src.top, dst.bottom - dst.top));
      src.right = SInt16(src.left + w), src.bottom = SInt16(src.top + h);
      dst.right = SInt16(dst.left + w), dst.bottom = SInt16(dst.top + h);
    }
    // With the fresh world current, CopyBits clips to its drawable area and treats the copy as
    // drawing into the current port.
    SetPort(fresh);
    CopyBits(*old->portPixMap, *fresh->portPixMap, &src, &dst, srcCopy, nullptr);
  }
  // Restores the previous port, substituting the fresh world when the old one was current, before
  // the old world is disposed.
  qd.thePort = saved == old ? fresh : saved;
  DisposeGWorld(old);
  *offscreen = fresh;
  SetQDError(noErr);
  // Reallocation is always reported here; newDepth is added only when the depth changed.
  GWorldFlags result = reallocPix;
  if (newDepthValue != oldDepth) result |= newDepth;
  return result;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen) { return offscreen ? offscreen->portPixMap : nullptr; }

// Succeeds for any non-null pixel map; pixels never move here.
Boolean LockPixels(PixMapHandle pm) { return pm != nullptr; }

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm) {
  Ptr base = (pm && *pm) ? (**pm).baseAddr : nullptr;
  // Whoever takes the address may write through it.
  qdi::NoteDrawing(base);
  return base;
}

SInt32 GetPixRowBytes(PixMapHandle pm) { return (pm && *pm) ? (**pm).rowBytes : 0; }

GDHandle GetGWorldDevice(GWorldPtr) { return GetMainDevice(); }
