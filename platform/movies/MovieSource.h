#pragma once
// The FFmpeg side of a movie: one open file, its first decodable video stream, the index of its
// frames and a decoder that can be positioned at any of them. Internal to the movie layer.
//
// The bytes of a movie file come from outside. FFmpeg reads them only through a descriptor the
// layer opened itself; it may not open any further file or network resource (references in
// playlists, concatenation lists, external data references are refused), and only the container
// formats listed in MovieSource.cpp are accepted, so a file cannot steer the demuxer elsewhere.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/toolbox/MacTypes.h"

struct AVFrame;

namespace movies {

// One frame of the index: its start at the layer's time scale and its timestamp in the stream.
struct FrameEntry {
  SInt64 start;
  SInt64 pts;
};

class MovieSource {
 public:
  // Takes the descriptor (closed with the source). Answers null and sets *err when the file is not a
  // movie (invalidMovie), holds no decodable video (noMovieFound) or memory runs out.
  static std::unique_ptr<MovieSource> Open(int fd, OSErr* err);
  ~MovieSource();
  MovieSource(const MovieSource&) = delete;
  MovieSource& operator=(const MovieSource&) = delete;

  SInt32 DisplayWidth() const { return mDisplayWidth; }
  SInt32 DisplayHeight() const { return mDisplayHeight; }
  // Frame starts, increasing, the first at 0; never empty.
  const std::vector<FrameEntry>& Frames() const { return mFrames; }
  SInt64 Duration() const { return mDuration; }

  // Index of the frame shown at time (clamped into the movie).
  size_t FrameAt(SInt64 time) const;
  // Decodes frame index and scales it to width × height into pixels of pad, R, G, B with the given
  // row bytes. A frame that cannot be decoded gives the nearest one decoded before it, or, when
  // none, an error (-2010).
  OSErr DrawFrame(size_t index, UInt8* pixels, SInt32 rowBytes, SInt32 width, SInt32 height);

 struct Impl;

 private:
  explicit MovieSource(std::unique_ptr<Impl> impl);
  const AVFrame* DecodeFrame(size_t index);

  std::unique_ptr<Impl> mImpl;
  std::vector<FrameEntry> mFrames;
  SInt64 mDuration = 0;
  SInt32 mDisplayWidth = 0;
  SInt32 mDisplayHeight = 0;
};

// Whether the file open on fd holds a decodable video stream (the descriptor is not closed).
bool FileHoldsVideo(int fd);

}  // namespace movies
