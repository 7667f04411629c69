#pragma once
// Fixed words of the GIF format and the packed bytes of the image descriptor ("IB") and of the
// graphic control extension ("GC"), taken apart and built.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFDisposal.h"

// Three-byte words, without terminators.
inline constexpr u8 kGIFTag[3] = {'G', 'I', 'F'};
inline constexpr u8 kGIF87aVers[3] = {'8', '7', 'a'};
inline constexpr u8 kGIF89aVers[3] = {'8', '9', 'a'};
// Application identifier and authentication code of the looping extension, 11 bytes used.
inline constexpr u8 kNetscapeIdent[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
// The format's name, NUL-terminated.
inline constexpr char kGIFName[] = "GIF";

u8 GetIBPackedLocalCTFlag(u8 packed);
u8 GetIBPackedInterlaceFlag(u8 packed);
u8 GetIBPackedSortFlag(u8 packed);
// Entries of the local table the size field announces: 2 to 256.
u16 GetIBPackedLocalCTSize(u8 packed);
// Without a local table only the interlace bit is set: a size field and sort flag would announce a
// table that is not there.
u8 CalcIBPackedByte(u8 localFlag, u8 interlace, u8 sort, u8 bits);

// The rows of a frame height rows high in the order its image data holds them: all at once, or the
// four interlace passes (every eighth row from 0, every eighth from 4, every fourth from 2, every
// second from 1). pass(first, rows, step) is called for each pass that holds a row.
template <class Pass>
void QvGIFEachPass(u32 height, bool interlaced, Pass&& pass) {
  if (!interlaced) {
    if (height > 0) pass(0u, height, 1u);
    return;
  }
  constexpr u32 kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const auto& [first, step] : kPasses) {
    if (height > first) pass(first, (height - first + step - 1) / step, step);
  }
}

QvGIFDisposal GetGCPackedDisposal(u8 packed);
u8 GetGCPackedUserInputFlag(u8 packed);
u8 GetGCPackedTransFlag(u8 packed);
u8 CalcGCPackedByte(QvGIFDisposal disposal, u8 userInput, u8 trans);
