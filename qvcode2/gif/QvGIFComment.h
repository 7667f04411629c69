#pragma once
// The text of one comment extension: a byte string with its length, no terminator.

#include "qvcode2/base/QvTypes.h"

class QvGIFComment {
 public:
  // A null text makes an empty comment whatever the length says.
  QvGIFComment(u32 length, const u8* text);
  QvGIFComment(const QvGIFComment& other);
  QvGIFComment& operator=(const QvGIFComment& other);
  ~QvGIFComment();

  // The new bytes are copied before the old ones are released, so a text taken from this comment
  // itself is safe, and a failed allocation (2) leaves the comment as it was.
  void SetText(u32 length, const u8* text);
  void AppendText(u32 length, const u8* text);

  u32 GetTextLength() const { return mLength; }
  // Null when the comment is empty.
  const u8* GetTextPtr() const { return mText; }

  QvGIFComment* Duplicate() const;

 private:
  u32 mLength = 0;
  u8* mText = nullptr;
};
