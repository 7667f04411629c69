/*
 * Implements the Movie Toolbox calls on top of MovieSource. OpenMovieFile keeps a descriptor in a
 * table under a reference number of the layer's own. NewMovieFromFile gives each movie a duplicate
 * of that descriptor, so the movie outlives CloseMovieFile and ExitMovies. A MovieRecord holds the
 * draw box, the target port and device, the current time and the time last drawn. RenderAt decodes
 * the shown frame into a pad-R-G-B buffer at the box's size. GetMoviePict packs that buffer into a
 * picture, and UpdateMovie copies it through an offscreen GWorld into the port. Each public call
 * records its result for GetMoviesError.
 */
#include "platform/movies/Movies.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/movies/MovieSource.h"
#include "platform/toolbox/MacErrno.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/QDOffscreen.h"

// The record behind a Movie handle; NewMovieFromFile allocates it and only DisposeMovie deletes
// it.
struct MovieRecord {
  std::unique_ptr<movies::MovieSource> source;
  Rect box{};
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;
  TimeValue time = 0;
  // Time of the frame UpdateMovie last drew. SetMovieTimeValue clamps times to 0 or more, so -1
  // never matches and makes MoviesTask redraw after the box or port changes.
  TimeValue drawnTime = -1;
};

namespace {

// Result of the most recent call, answered by GetMoviesError.
OSErr sMoviesError = noErr;

// Open movie files by reference number; last is the most recently issued number, from which the
// next search starts.
struct MovieFiles {
  std::map<SInt16, int> descriptors;
  SInt16 last = 0;
};

// Built on first use, so the table exists before any call reaches it.
MovieFiles& Files() {
  static MovieFiles files;
  return files;
}

OSErr SetError(OSErr err) {
  sMoviesError = err;
  return err;
}

// A frame of a movie file at full size is at most 32767 × 32767 pixels; a buffer of more than
// 1 GiB is refused as memory that is not there, before the allocation is tried.
constexpr UInt64 kMaxFrameBytes = UInt64(1) << 30;

// O_NONBLOCK: a FIFO named like a movie must not stall the caller; only regular files are read.
int OpenForReading(const char* path, OSErr* err) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *err = OSErrFromErrno(errno, FileErrContext::kOpen);
    return -1;
  }
  struct stat info;
  // Directories, FIFOs and devices are reported as fnfErr, the same as a missing file, and their
  // descriptor is closed here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *err = fnfErr;
    return -1;
  }
  *err = noErr;
  return fd;
}

bool ProbeMovieFile(const char* path) { return IsMovieFileAtPath(path); }

// Computed in 32 bits, so the difference of two SInt16 sides cannot wrap; left -20000 and right
// 20000 give 40000.
SInt32 BoxWidth(const Rect& box) { return SInt32(box.right) - box.left; }
SInt32 BoxHeight(const Rect& box) { return SInt32(box.bottom) - box.top; }

// The frame shown at time, drawn at the box's size into pad-R-G-B rows of 4 × width bytes.
OSErr RenderAt(Movie movie, TimeValue time, std::vector<UInt8>* pixels, SInt32* width, SInt32* height) {
  *width = BoxWidth(movie->box);
  *height = BoxHeight(movie->box);
  // An empty box decodes nothing and leaves pixels empty; callers check width and height before
  // using the buffer.
  if (*width <= 0 || *height <= 0) return noErr;
  // The limit is checked before allocating: 16384 × 16384 × 4 is exactly 1 GiB and passes, while
  // 16385 × 16384 × 4 is refused with memFullErr.
  const UInt64 bytes = UInt64(*width) * UInt64(*height) * 4;
  if (bytes > kMaxFrameBytes) return memFullErr;
  try {
    // Zero-filled, so pad bytes start at 0; an allocation failure becomes memFullErr rather than
    // an exception.
    pixels->assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  // Rows are packed with no padding, 4 bytes per pixel, which is the layout PictureOf and
  // UpdateMovie read back.
  return movie->source->DrawFrame(movie->source->FrameAt(time), pixels->data(), *width * 4, *width, *height);
}

// One 32-bit copy per band of at most pict::kMaxDirectWidth columns, side by side.
PicHandle PictureOf(const std::vector<UInt8>& pixels, SInt32 width, SInt32 height) {
  // A first pass totals the bands' sizes so the whole picture fits in one handle. With K as
  // kMaxDirectWidth, a width of 2K + 10 gives bands 0…K, K…2K and 2K…2K + 10.
  const Rect frame{0, 0, SInt16(height), SInt16(width)};
  UInt64 total = pict::kHeaderBytes + pict::kEndBytes;
  for (SInt32 x = 0; x < width; x += pict::kMaxDirectWidth) {
    const SInt32 right = std::min(width, x + pict::kMaxDirectWidth);
    total += pict::DirectBitsSize(Rect{0, SInt16(x), SInt16(height), SInt16(right)});
  }
  // A failed allocation answers null, which GetMoviePict reports as memFullErr.
  Handle h = NewHandle(Size(total));
  if (!h) return nullptr;
  UInt8* out = reinterpret_cast<UInt8*>(*h);
  pict::WriteHeader(out, frame, pict::k72dpi, pict::k72dpi);
  out += pict::kHeaderBytes;
  // The second pass must write exactly the bytes counted above, band by band in the same order.
  for (SInt32 x = 0; x < width; x += pict::kMaxDirectWidth) {
    const SInt32 right = std::min(width, x + pict::kMaxDirectWidth);
    const Rect band{0, SInt16(x), SInt16(height), SInt16(right)};
    pict::WriteDirectBitsHeader(out, band, band, band, srcCopy);
    out += pict::kDirectBitsBytes;
    const size_t rowBytes = size_t(right - x) * 4;
    for (SInt32 y = 0; y < height; ++y) {
      // Copies this band's columns x…right of row y, at offset (y × width + x) × 4 in the packed
      // buffer.
      std::memcpy(out, pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4, rowBytes);
      out += rowBytes;
    }
  }
  pict::WriteEnd(out);
  // The picture's size field is filled in after the body is written.
  pict::SetPictureSize(reinterpret_cast<UInt8*>(*h), total);
  return reinterpret_cast<PicHandle>(h);
}

}  // namespace

OSErr EnterMovies() {
  // Lets the File Manager recognise movie files by this probe; never fails.
  SetMovieFileProbe(ProbeMovieFile);
  return SetError(noErr);
}

void ExitMovies() {
  SetMovieFileProbe(nullptr);
  // Only the table's descriptors are closed; each movie holds its own duplicate, so existing
  // movies keep decoding.
  for (const auto& [ref, fd] : Files().descriptors) ::close(fd);
  Files().descriptors.clear();
  SetError(noErr);
}

OSErr GetMoviesError() { return sMoviesError; }

OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
  // Cleared first, so every failure leaves 0, which is never issued as a reference.
  if (resRefNum) *resRefNum = 0;
  if (!fileSpec || !resRefNum) return SetError(paramErr);
  if (permission != 0 && permission != 1) return SetError(permErr);
  std::string path;
  if (OSErr err = FSSpecToPath(fileSpec, &path)) return SetError(err);
  OSErr err = noErr;
  const int fd = OpenForReading(path.c_str(), &err);
  if (fd < 0) return SetError(err);
  MovieFiles& files = Files();
  SInt16 ref = files.last;
  do {
    // Takes the next number after the last one issued, wrapping from 0x7FFF to 1 and skipping
    // numbers in use. If last is 0x7FFF and 1 is taken, 2 is issued.
    ref = ref >= 0x7FFF ? 1 : SInt16(ref + 1);
  } while (files.descriptors.count(ref));
  files.last = ref;
  files.descriptors[ref] = fd;
  *resRefNum = ref;
  return SetError(noErr);
}

OSErr CloseMovieFile(SInt16 resRefNum) {
  auto& descriptors = Files().descriptors;
  auto it = descriptors.find(resRefNum);
  if (it == descriptors.end()) return SetError(rfNumErr);
  ::close(it->second);
  descriptors.erase(it);
  return SetError(noErr);
}

OSErr NewMovieFromFile(Movie* movie, SInt16 resRefNum, SInt16* resId, StringPtr resName, SInt16 /*newMovieFlags*/,
                       Boolean* dataRefWasChanged) {
  if (!movie) return SetError(paramErr);
  *movie = nullptr;
  if (resName) resName[0] = 0;
  if (dataRefWasChanged) *dataRefWasChanged = false;
  auto it = Files().descriptors.find(resRefNum);
  if (it == Files().descriptors.end()) return SetError(rfNumErr);
  // The movie gets its own close-on-exec duplicate, so the movie file can be closed at once
  // without affecting it.
  const int fd = ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return SetError(OSErrFromErrno(errno, FileErrContext::kOther));
  OSErr err = noErr;
  auto source = movies::MovieSource::Open(fd, &err);
  if (!source) return SetError(err);
  auto record = std::make_unique<MovieRecord>();
  record->box = Rect{0, 0, SInt16(source->DisplayHeight()), SInt16(source->DisplayWidth())};
  record->source = std::move(source);
  // The port current at creation is where UpdateMovie draws until SetMovieGWorld changes it.
  GetGWorld(&record->port, &record->device);
  if (resId) *resId = 1;
  *movie = record.release();
  return SetError(noErr);
}

void DisposeMovie(Movie movie) {
  delete movie;
  SetError(noErr);
}

TimeScale GetMovieTimeScale(Movie movie) {
  SetError(movie ? noErr : paramErr);
  return kMovieTimeScale;
}

TimeValue GetMovieDuration(Movie movie) {
  if (!movie) {
    SetError(paramErr);
    return 0;
  }
  SetError(noErr);
  return movie->source->Duration();
}

void GetMovieNextInterestingTime(Movie movie, SInt16 /*interestingTimeFlags*/, SInt16 numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
  // Preset to "no frame", so every early return, including the non-visual case, answers -1 and 0.
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (!movie) {
    SetError(paramErr);
    return;
  }
  const TimeValue duration = movie->source->Duration();
  if (time < 0 || time > duration) {
    SetError(invalidTime);
    return;
  }
  SetError(noErr);
  // No list of media types counts as asking for video.
  bool visual = numMediaTypes <= 0 || !whichMediaTypes;
  for (SInt16 i = 0; i < numMediaTypes && whichMediaTypes; ++i) {
    visual |= whichMediaTypes[i] == VisualMediaCharacteristic || whichMediaTypes[i] == FourCC("vide");
  }
  if (!visual) return;
  const auto& frames = movie->source->Frames();
  size_t index = 0;
  // Forward: the frame after the one shown at time. With starts 0, 20, 40 and duration 60, time 25
  // gives index 2, start 40 and duration 20. Time 45 runs past the last frame and gives nothing.
  if (rate >= 0) {
    index = movie->source->FrameAt(time) + 1;
    if (index >= frames.size()) return;
  } else {
    // Backward: the frame shown at time counts when time lies inside it. Time 25 gives start 20.
    // Time 20 gives the frame before it, start 0. Time 0 gives nothing.
    const size_t at = movie->source->FrameAt(time);
    if (frames[at].start < time) {
      index = at;
    } else if (at > 0) {
      index = at - 1;
    } else {
      return;
    }
  }
  // The last frame ends at the movie's duration.
  const TimeValue end = index + 1 < frames.size() ? frames[index + 1].start : duration;
  if (interestingTime) *interestingTime = frames[index].start;
  if (interestingDuration) *interestingDuration = end - frames[index].start;
}

void GetMovieBox(Movie movie, Rect* box) {
  if (!movie || !box) {
    SetError(paramErr);
    return;
  }
  *box = movie->box;
  SetError(noErr);
}

void SetMovieBox(Movie movie, const Rect* box) {
  // A side past 0x7FFF cannot be a picture's frame or a port's size; it would wrap on the way.
  if (!movie || !box || box->right < box->left || box->bottom < box->top ||
      SInt32(box->right) - box->left > 0x7FFF || SInt32(box->bottom) - box->top > 0x7FFF) {
    SetError(paramErr);
    return;
  }
  movie->box = *box;
  // Forces the next MoviesTask to redraw at the new size.
  movie->drawnTime = -1;
  SetError(noErr);
}

PicHandle GetMoviePict(Movie movie, TimeValue time) {
  if (!movie) {
    SetError(paramErr);
    return nullptr;
  }
  if (time < 0 || time > movie->source->Duration()) {
    SetError(invalidTime);
    return nullptr;
  }
  std::vector<UInt8> pixels;
  SInt32 width = 0;
  SInt32 height = 0;
  if (OSErr err = RenderAt(movie, time, &pixels, &width, &height)) {
    SetError(err);
    return nullptr;
  }
  // The box size cannot be negative, but 0 gives a picture with a header and end and no bands.
  PicHandle picture = PictureOf(pixels, std::max(width, 0), std::max(height, 0));
  SetError(picture ? noErr : memFullErr);
  return picture;
}

void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device) {
  if (!movie) {
    SetError(paramErr);
    return;
  }
  // A null port means the port and device current now; the device passed in is then ignored.
  if (!port) GetGWorld(&port, &device);
  movie->port = port;
  movie->device = device;
  movie->drawnTime = -1;
  SetError(noErr);
}

void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device) {
  if (port) *port = movie ? movie->port : nullptr;
  if (device) *device = movie ? movie->device : nullptr;
  SetError(movie ? noErr : paramErr);
}

void SetMovieTimeValue(Movie movie, TimeValue time) {
  if (!movie) {
    SetError(paramErr);
    return;
  }
  movie->time = std::clamp<TimeValue>(time, 0, movie->source->Duration());
  SetError(noErr);
}

TimeValue GetMovieTime(Movie movie) {
  SetError(movie ? noErr : paramErr);
  return movie ? movie->time : 0;
}

OSErr UpdateMovie(Movie movie) {
  if (!movie) return SetError(paramErr);
  // With no port, nothing is drawn and drawnTime stays unchanged, so MoviesTask keeps calling
  // here.
  if (!movie->port) return SetError(noErr);
  std::vector<UInt8> pixels;
  SInt32 width = 0;
  SInt32 height = 0;
  if (OSErr err = RenderAt(movie, movie->time, &pixels, &width, &height)) return SetError(err);
  if (width <= 0 || height <= 0) return SetError(noErr);
  const Rect frame{0, 0, SInt16(height), SInt16(width)};
  GWorldPtr world = nullptr;
  if (OSErr err = NewGWorld(&world, 32, &frame, nullptr, nullptr, 0)) return SetError(err);
  PixMapHandle pm = GetGWorldPixMap(world);
  UInt8* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  // The GWorld's rows may be padded past width × 4, so rows are copied one by one at its row
  // bytes.
  const SInt32 rowBytes = GetPixRowBytes(pm);
  for (SInt32 y = 0; y < height; ++y) {
    std::memcpy(base + SInt64(y) * rowBytes, pixels.data() + size_t(y) * size_t(width) * 4, size_t(width) * 4);
  }
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  // The movie's port is made current only for CopyBits, and the caller's port and device are
  // restored afterwards.
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(movie->port, movie->device);
  // The frame is drawn at the box's size, so the box's top-left corner sets where it lands in the
  // port.
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(movie->port), &frame, &movie->box, srcCopy,
           nullptr);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  // Marks this time as drawn, so MoviesTask skips redrawing until the time, box or port changes.
  movie->drawnTime = movie->time;
  return SetError(noErr);
}

void MoviesTask(Movie movie, SInt32 /*maxMilliSecToUse*/) {
  // maxMilliSecToUse is ignored; at most one synchronous redraw happens here.
  if (movie && movie->drawnTime != movie->time) UpdateMovie(movie);
}

bool IsMovieFileAtPath(const char* path) {
  if (!path) return false;
  OSErr err = noErr;
  const int fd = OpenForReading(path, &err);
  // The probe opens and closes its own descriptor and leaves the movie file table untouched.
  if (fd < 0) return false;
  const bool holds = movies::FileHoldsVideo(fd);
  ::close(fd);
  return holds;
}
