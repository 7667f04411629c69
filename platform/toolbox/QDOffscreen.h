#pragma once
// Offscreens (GWorlds): ports whose pixels the caller owns through the toolbox. Pixels never move;
// new pixels are white; 32-bit pixels are pad, R, G, B in memory; row bytes are width × bytes per
// pixel rounded up to a multiple of 16, kept as a full 32-bit value.

#include "platform/toolbox/Quickdraw.h"

using GWorldPtr = CGrafPtr;
using GWorldFlags = UInt32;

enum : GWorldFlags {
  pixPurge = 1u << 0,
  noNewDevice = 1u << 1,
  useTempMem = 1u << 2,
  keepLocal = 1u << 3,
  pixelsPurgeable = 1u << 6,
  pixelsLocked = 1u << 7,
  mapPix = 1u << 16,
  newDepth = 1u << 17,
  alignPix = 1u << 18,
  newRowBytes = 1u << 19,
  reallocPix = 1u << 20,
  clipPix = 1u << 28,
  stretchPix = 1u << 29,
  ditherPix = 1u << 30,
  gwFlagErr = 1u << 31,
};

// depth 1, 8, 16 or 32 (0: the main device's, 32). The pixel map's bounds are exactly bounds.
// 8-bit offscreens keep a copy of ctable (its seed too), or of the system palette when none.
// paramErr for another depth or an inverted rectangle; memFullErr, and no offscreen, when the
// pixels cannot be represented or allocated.
OSErr NewGWorld(GWorldPtr* offscreen, SInt16 depth, const Rect* bounds, CTabHandle ctable, GDHandle device,
                GWorldFlags flags);
// Null is ignored. The offscreen must not be the current port afterwards.
void DisposeGWorld(GWorldPtr offscreen);
// Replaces the offscreen's pixels when depth (0: keep), bounds or table changed; with clipPix or
// stretchPix the old picture is copied over (clipped or scaled). gwFlagErr when it failed
// (QDError says why); the offscreen is then unchanged.
GWorldFlags UpdateGWorld(GWorldPtr* offscreen, SInt16 depth, const Rect* bounds, CTabHandle ctable, GDHandle device,
                         GWorldFlags flags);

PixMapHandle GetGWorldPixMap(GWorldPtr offscreen);
// Always true: pixels never move.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
GDHandle GetGWorldDevice(GWorldPtr offscreen);
