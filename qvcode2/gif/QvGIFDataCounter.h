#pragma once
// The length of a frame's image data as the GIF writer codes it (the code size byte, the sub-blocks
// and their terminator), counted without producing a byte. The export measures frames this way to
// choose between versions of them. A copy carries the whole coder state, so two images that begin
// alike are counted through their common start once.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFEncode.h"

class QvGIFDataCounter {
 public:
  // Pixels coded with bits bits, as QvGIFFile::EncodeInit takes them (above 11: 21); at most pixels of
  // them, when that is known: the writer keeps a full string table by the pixels still to come, so only
  // a counter told the frame's size counts what the writer writes.
  explicit QvGIFDataCounter(u8 bits, u64 pixels = ~u64(0));
  // The same, its string table in table (QvGIFEncodeTableWords(kGIFEncodeTableBits) words), which the
  // caller keeps for it; a copy takes a table of its own.
  QvGIFDataCounter(u8 bits, u64 pixels, u32* table);
  QvGIFDataCounter(const QvGIFDataCounter& other);
  QvGIFDataCounter& operator=(const QvGIFDataCounter&) = delete;
  ~QvGIFDataCounter();

  // Continues the stream as QvGIFFile::Encode does.
  void Add(const u8* source, u32 width, u32 rows, u32 stride);
  // The data's length were the stream to end now.
  u64 GetBytes() const;

 private:
  QvGIFEncode mState{};
  u64 mBits = 0;  // bits of the codes coded so far
  bool mOwnsTable = true;
};
