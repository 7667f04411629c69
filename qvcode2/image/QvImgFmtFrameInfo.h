#pragma once
// The per-frame format record that an image owns (the GIF frame record, for one).

// Format names are short fixed words ("GIF"); a buffer of this many bytes holds any of them.
inline constexpr int kQvFormatNameSize = 32;

class QvImgFmtFrameInfo {
 public:
  QvImgFmtFrameInfo() = default;
  QvImgFmtFrameInfo(const QvImgFmtFrameInfo&) = default;
  QvImgFmtFrameInfo& operator=(const QvImgFmtFrameInfo&) = default;

  // Writes the NUL-terminated name into a buffer of at least kQvFormatNameSize bytes.
  virtual void GetFormatName(char* name) const = 0;
  virtual ~QvImgFmtFrameInfo() = default;
  // A new record of the same class with every field copied; the caller owns it.
  virtual QvImgFmtFrameInfo* Duplicate() const = 0;
};
