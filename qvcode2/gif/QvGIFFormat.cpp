/*
 * Takes apart and builds the packed bytes of the image descriptor and graphic control extension by
 * masking and shifting their bit fields.
 */
#include "qvcode2/gif/QvGIFFormat.h"

u8 GetIBPackedLocalCTFlag(u8 packed) { return (packed & 0x80) ? 1 : 0; }
u8 GetIBPackedInterlaceFlag(u8 packed) { return (packed & 0x40) ? 1 : 0; }
u8 GetIBPackedSortFlag(u8 packed) { return (packed & 0x20) ? 1 : 0; }
// The field holds one less than the table's bit count, so field 2 gives 1 << 3 = 8 entries and
// field 7 gives 256.
u16 GetIBPackedLocalCTSize(u8 packed) { return u16(1u << ((packed & 0x07) + 1)); }

u8 CalcIBPackedByte(u8 localFlag, u8 interlace, u8 sort, u8 bits) {
  if (localFlag == 0) return u8(interlace * 64);
  // bits is the table's bit count, so 8 is stored as field 7 (256 entries).
  return u8(localFlag * 128 | interlace * 64 | sort * 32 | (bits - 1));
}

// Disposal sits in bits 2 to 4: 0x08 gives 2.
QvGIFDisposal GetGCPackedDisposal(u8 packed) { return QvGIFDisposal((packed & 0x1C) >> 2); }
u8 GetGCPackedUserInputFlag(u8 packed) { return (packed & 0x02) ? 1 : 0; }
u8 GetGCPackedTransFlag(u8 packed) { return packed & 0x01; }

u8 CalcGCPackedByte(QvGIFDisposal disposal, u8 userInput, u8 trans) {
  return u8(disposal * 4 | userInput * 2 | trans);
}
