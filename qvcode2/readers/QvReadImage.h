#pragma once
// The base of the single-image file readers: a file object that knows one format. The caller sets
// the location, asks once for the image (which it then owns) and deletes the reader. Each reader
// also has a static FilterFile(QvFile*) test that looks at an already open file, positions the mark
// itself and never closes it.
//
// Every reader closes what it opened on every path: ReadInfo opens and closes the file for the
// header, ReadSingleImageFile opens it again for the pixels.

#include "qvcode2/files/QvFile.h"

class QvImage;

class QvReadImage : public QvFile {
 public:
  QvReadImage() = default;
  QvReadImage(const QvReadImage&) = delete;
  QvReadImage& operator=(const QvReadImage&) = delete;
  // Leaves an open file open, as the file object does.
  virtual ~QvReadImage() = default;

  // The image of the file at the location; the caller owns it.
  virtual QvImage* ReadSingleImageFile() = 0;
  // Reads the header fields that decoding needs.
  virtual void ReadInfo() = 0;

  // destination[offset + i x stride] = source[i] for i below count: one colour plane into
  // interleaved pixels.
  void InterleaveRow8Bit(u16 offset, u16 stride, const u8* source, u8* destination, u32 count);

 protected:
  // Opens the reader's file read-only for one pass and, unless the pass ended with Close, closes it
  // again when the scope is left, so an error on the way leaves nothing open.
  class ReadPass {
   public:
    explicit ReadPass(QvReadImage& reader);
    ReadPass(const ReadPass&) = delete;
    ReadPass& operator=(const ReadPass&) = delete;
    ~ReadPass();
    // The normal end: a failure to close is raised.
    void Close();

   private:
    QvReadImage& mReader;
  };
};
