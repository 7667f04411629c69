#pragma once
// LUTT palettes: exactly 256 R, G, B triplets (768 bytes), no header, kept in a file's data fork or
// in a resource of type 'LUTT'. Tables read from them always have 256 entries; a shorter table is
// written with the missing entries' bytes set to kPadValue.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvFileLocation;

class QvLUTTUtil {
 public:
  static constexpr u8 kPadValue = 0xFF;
  static constexpr u32 kEntries = 256;
  static constexpr u32 kLUTTSize = kEntries * 3;
  static constexpr ResType kResourceType = FourCC("LUTT");

  // Reads the file's first 768 bytes into a new 256-entry table that the caller owns; a shorter
  // file raises the end-of-file code 18. The contents are not checked otherwise.
  static QvColorTable* LoadFile(const QvFileLocation& location);
  // Writing LUTT files is not supported: raises 37.
  static void WriteFile(const QvColorTable* table, const QvFileLocation& location);

  // New 256-entry table from the first 768 bytes of the handle; the caller owns it. A null handle
  // raises 27, one shorter than 768 bytes 18.
  static QvColorTable* QvLUTTToColorTable(Handle data);
  // The handle's first 768 bytes become the table's entries (at most 256), the rest kPadValue. A
  // shorter handle is grown to 768 bytes first.
  static void QvColorTableToLUTT(Handle data, const QvColorTable* table);

  // The 'LUTT' resource of that name (length-prefixed) or id in the current resource file, as a new
  // table; 27 when there is none.
  static QvColorTable* LoadResource(const u8* name);
  static QvColorTable* LoadResource(short id);
  // Stores the table as the 'LUTT' resource of that id, renaming an existing one or adding a new
  // one; Resource Manager failures raise 35.
  static void WriteResource(const QvColorTable* table, short id, const u8* name);

 private:
  static QvColorTable* TableFromResource(Handle resource);
};
