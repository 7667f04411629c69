#include "platform/movies/MovieSource.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

#include "platform/movies/Movies.h"
#include "platform/toolbox/MacErrors.h"

namespace movies {
namespace {

// Containers of real movies. Playlists, concatenation lists, image-sequence patterns and network
// session descriptions are demuxers too, and each would read other files or addresses named inside
// the bytes; still-image demuxers would turn a picture into a one-frame movie. None is listed.
constexpr const char* kMovieFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpeg,mpegts,mpegvideo,ogg,asf,nut,dv,mxf,ivf,m4v,h264,hevc,"
    "yuv4mpegpipe,rm,smk,bink,fli,flic";

constexpr int kIOBufferSize = 64 * 1024;
// A frame lasts until the next one; the last frame of a file that gives neither a duration nor a
// frame rate is shown for 1/30 s.
constexpr SInt64 kFallbackFrameDuration = kMovieTimeScale / 30;
// Beyond ten years a timestamp is damage, not a frame: such packets are left out of the index.
constexpr SInt64 kMaxStart = SInt64(kMovieTimeScale) * 3600 * 24 * 366 * 10;
// The index holds at most this many frames (19 hours at 60 frames a second).
constexpr size_t kMaxFrames = size_t(1) << 22;
// Box sides are 16-bit.
constexpr SInt64 kMaxSide = 0x7FFF;
// Alignment of the scaler's rows and room left after its last row.
constexpr size_t kScalerSlack = 64;

// FFmpeg is opened on first use rather than linked: its libraries bring a hundred more with them,
// and loading those would cost every launch a good part of a second although most sessions never
// open a movie. Each function the layer calls is reached through a pointer of the function's own
// name here, which hides the library's declaration within this namespace.
#define KINO_FFMPEG_FUNCTIONS(X)                                                                                 \
  X(av_dict_free) X(av_dict_set) X(av_frame_alloc) X(av_frame_free) X(av_frame_move_ref) X(av_frame_unref)        \
  X(av_free) X(av_freep) X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free)                    \
  X(av_packet_unref) X(av_read_frame) X(av_rescale) X(av_rescale_q) X(av_rescale_q_rnd) X(av_seek_frame)          \
  X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context)              \
  X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet)               \
  X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info) X(avformat_open_input)           \
  X(avformat_seek_file) X(avio_alloc_context) X(avio_context_free) X(sws_freeContext) X(sws_getCachedContext)     \
  X(sws_scale)

#define KINO_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
KINO_FFMPEG_FUNCTIONS(KINO_FFMPEG_POINTER)
#undef KINO_FFMPEG_POINTER

// Opens the libraries of the major versions the layer was built against, once; false when they
// cannot be opened (no movie then opens, as on a machine without them).
bool LoadLibraries() {
  static const bool loaded = [] {
    const char* const libraries[] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                     "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                     "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                     "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
    for (const char* library : libraries) {
      if (!dlopen(library, RTLD_NOW | RTLD_GLOBAL)) return false;
    }
#define KINO_FFMPEG_FIND(name)                                                \
  name = reinterpret_cast<decltype(name)>(dlsym(RTLD_DEFAULT, #name));        \
  if (!name) return false;
    KINO_FFMPEG_FUNCTIONS(KINO_FFMPEG_FIND)
#undef KINO_FFMPEG_FIND
    // FFmpeg says nothing on the program's standard error.
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  return loaded;
}

struct FileReader {
  int fd = -1;
  int64_t pos = 0;
  int64_t size = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* reader = static_cast<FileReader*>(opaque);
  for (;;) {
    const ssize_t got = ::pread(reader->fd, buffer, size_t(size), reader->pos);
    if (got > 0) {
      reader->pos += got;
      return int(got);
    }
    if (got == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(EIO);
  }
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  auto* reader = static_cast<FileReader*>(opaque);
  if (whence & AVSEEK_SIZE) return reader->size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = reader->pos; break;
    case SEEK_END: base = reader->size; break;
    default: return AVERROR(EINVAL);
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return AVERROR(EINVAL);
  reader->pos = target;
  return target;
}

// Nothing named inside a movie file is ever opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

bool IsUsableVideo(const AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  return par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
         par->codec_id != AV_CODEC_ID_NONE && avcodec_find_decoder(par->codec_id) != nullptr && par->width > 0 &&
         par->height > 0 && par->width <= kMaxSide && par->height <= kMaxSide;
}

}  // namespace


struct MovieSource::Impl {
  FileReader reader;
  bool ownsFd = false;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* received = nullptr;
  AVFrame* candidate = nullptr;
  AVFrame* pending = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  SInt64 firstPts = 0;
  std::vector<SInt64> keyPts;
  size_t packetCount = 0;
  bool positioned = false;
  bool atEnd = false;
  SInt64 lastPts = AV_NOPTS_VALUE;
  size_t shownIndex = SIZE_MAX;
  std::vector<UInt8> scaled;

  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&received);
    av_frame_free(&candidate);
    av_frame_free(&pending);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    if (ownsFd && reader.fd >= 0) ::close(reader.fd);
  }

  OSErr OpenContainer(int fd, bool takeFd) {
    reader.fd = fd;
    ownsFd = takeFd;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return invalidMovie;
    reader.size = info.st_size;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    if (!buffer) return memFullErr;
    io = avio_alloc_context(buffer, kIOBufferSize, 0, &reader, ReadPacket, nullptr, SeekFile);
    if (!io) {
      av_free(buffer);
      return memFullErr;
    }
    format = avformat_alloc_context();
    if (!format) return memFullErr;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int result = avformat_open_input(&format, "", nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return result == AVERROR(ENOMEM) ? OSErr(memFullErr) : OSErr(invalidMovie);  // format is freed
    return noErr;
  }

  // The first usable video stream; asks the decoders about the streams when the header alone does
  // not say (elementary and transport streams).
  int FindVideoStream() {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (IsUsableVideo(format->streams[i])) return int(i);
    }
    if (avformat_find_stream_info(format, nullptr) < 0) return -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (IsUsableVideo(format->streams[i])) return int(i);
    }
    return -1;
  }

  OSErr OpenDecoder() {
    const AVStream* st = format->streams[stream];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return noMovieFound;
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return memFullErr;
    if (avcodec_parameters_to_context(codec, st->codecpar) < 0) return noMovieFound;
    // One thread: frames come out in order with no extra delay, and nothing runs behind the caller.
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return noMovieFound;
    packet = av_packet_alloc();
    received = av_frame_alloc();
    candidate = av_frame_alloc();
    pending = av_frame_alloc();
    if (!packet || !received || !candidate || !pending) return memFullErr;
    return noErr;
  }

  SInt64 KeyAtOrBefore(SInt64 pts) const {
    auto it = std::upper_bound(keyPts.begin(), keyPts.end(), pts);
    return it == keyPts.begin() ? firstPts : *(it - 1);
  }

  bool SeekBefore(SInt64 pts) {
    av_frame_unref(candidate);
    av_frame_unref(pending);
    lastPts = AV_NOPTS_VALUE;
    shownIndex = SIZE_MAX;
    positioned = false;
    atEnd = false;
    if (av_seek_frame(format, stream, pts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream, firstPts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format, stream, INT64_MIN, firstPts, firstPts, 0) < 0) {
      return false;
    }
    avcodec_flush_buffers(codec);
    positioned = true;
    return true;
  }

  static SInt64 FramePts(const AVFrame* frame) {
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) return frame->best_effort_timestamp;
    return frame->pts;
  }

  // The next frame out of the decoder (the one held back first), feeding it packets; false at the
  // end of the stream or on a decoder failure. Bounded by the packets in the file.
  bool NextFrame(AVFrame* out, size_t* packetsLeft) {
    if (pending->buf[0] != nullptr || pending->data[0] != nullptr) {
      av_frame_move_ref(out, pending);
      return true;
    }
    for (;;) {
      const int got = avcodec_receive_frame(codec, out);
      if (got == 0) {
        SInt64 pts = FramePts(out);
        if (pts == AV_NOPTS_VALUE) pts = lastPts == AV_NOPTS_VALUE ? firstPts : lastPts + 1;
        out->best_effort_timestamp = pts;
        lastPts = pts;
        return true;
      }
      if (got != AVERROR(EAGAIN)) {
        atEnd = true;
        return false;
      }
      if (atEnd || *packetsLeft == 0) {
        atEnd = true;
        return false;
      }
      --*packetsLeft;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        avcodec_send_packet(codec, nullptr);  // drains what the decoder still holds
        *packetsLeft = 0;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }
};

MovieSource::MovieSource(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
MovieSource::~MovieSource() = default;

std::unique_ptr<MovieSource> MovieSource::Open(int fd, OSErr* err) {
  if (!LoadLibraries()) {
    ::close(fd);
    *err = invalidMovie;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if ((*err = impl->OpenContainer(fd, true)) != noErr) return nullptr;
  impl->stream = impl->FindVideoStream();
  if (impl->stream < 0) {
    *err = noMovieFound;
    return nullptr;
  }
  if ((*err = impl->OpenDecoder()) != noErr) return nullptr;
  AVFormatContext* format = impl->format;
  AVStream* video = format->streams[impl->stream];
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (int(i) != impl->stream) format->streams[i]->discard = AVDISCARD_ALL;
  }
  impl->timeBase = video->time_base;
  if (impl->timeBase.num <= 0 || impl->timeBase.den <= 0) {
    *err = noMovieFound;
    return nullptr;
  }

  // The index: every video packet's timestamp, read once through the file without decoding.
  struct PacketTime {
    SInt64 ts;
    SInt64 duration;
    bool key;
  };
  std::vector<PacketTime> packets;
  SInt64 nextGuess = 0;
  while (packets.size() < kMaxFrames && av_read_frame(format, impl->packet) >= 0) {
    AVPacket* p = impl->packet;
    if (p->stream_index == impl->stream && p->size > 0 && !(p->flags & AV_PKT_FLAG_DISCARD)) {
      SInt64 ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      if (ts == AV_NOPTS_VALUE) ts = nextGuess;
      const SInt64 duration = p->duration > 0 ? p->duration : 0;
      if (__builtin_add_overflow(ts, duration > 0 ? duration : 1, &nextGuess)) nextGuess = ts;
      packets.push_back({ts, duration, (p->flags & AV_PKT_FLAG_KEY) != 0});
    }
    av_packet_unref(p);
  }
  impl->packetCount = packets.size();
  if (packets.empty()) {
    *err = noMovieFound;
    return nullptr;
  }
  std::stable_sort(packets.begin(), packets.end(), [](const PacketTime& a, const PacketTime& b) { return a.ts < b.ts; });
  impl->firstPts = packets.front().ts;
  const SInt64 firstPts = impl->firstPts;
  const AVRational timeBase = impl->timeBase;
  const AVRational scale{1, kMovieTimeScale};
  const auto toMovieTime = [firstPts, timeBase, scale](SInt64 ts, SInt64* out) {
    SInt64 relative = 0;
    if (__builtin_sub_overflow(ts, firstPts, &relative)) return false;
    *out = av_rescale_q_rnd(relative, timeBase, scale, AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    return *out >= 0 && *out <= kMaxStart;
  };

  std::unique_ptr<MovieSource> source(new MovieSource(std::move(impl)));
  Impl& im = *source->mImpl;
  const PacketTime* last = nullptr;
  for (const PacketTime& p : packets) {
    SInt64 start = 0;
    if (!toMovieTime(p.ts, &start)) break;  // sorted: every later one lies out of range too
    if (p.key) im.keyPts.push_back(p.ts);
    if (!source->mFrames.empty() && source->mFrames.back().start == start) continue;
    source->mFrames.push_back({start, p.ts});
    last = &p;
  }
  std::sort(im.keyPts.begin(), im.keyPts.end());

  // The last frame's end: its own duration, else the stream's frame rate, else the interval before it.
  const SInt64 lastStart = source->mFrames.back().start;
  SInt64 end = 0;
  SInt64 lastEnd = 0;
  if (last->duration > 0 && !__builtin_add_overflow(last->ts, last->duration, &lastEnd) && toMovieTime(lastEnd, &end) &&
      end > lastStart) {
  } else {
    AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                      : video->r_frame_rate;
    SInt64 interval = 0;
    if (rate.num > 0 && rate.den > 0) interval = av_rescale_q(1, av_inv_q(rate), scale);
    if (interval <= 0 && source->mFrames.size() > 1) {
      interval = lastStart - source->mFrames[source->mFrames.size() - 2].start;
    }
    if (interval <= 0 || interval > kMaxStart) interval = kFallbackFrameDuration;
    end = lastStart + interval;
  }
  source->mDuration = end;

  SInt64 displayWidth = video->codecpar->width;
  AVRational aspect = video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio : video->codecpar->sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den) {
    displayWidth = std::max<SInt64>(1, av_rescale(displayWidth, aspect.num, aspect.den));
  }
  if (displayWidth > kMaxSide) {
    *err = noMovieFound;
    return nullptr;
  }
  source->mDisplayWidth = SInt32(displayWidth);
  source->mDisplayHeight = video->codecpar->height;
  *err = noErr;
  return source;
}

size_t MovieSource::FrameAt(SInt64 time) const {
  auto it = std::upper_bound(mFrames.begin(), mFrames.end(), time,
                             [](SInt64 t, const FrameEntry& f) { return t < f.start; });
  return it == mFrames.begin() ? 0 : size_t(it - mFrames.begin()) - 1;
}

const AVFrame* MovieSource::DecodeFrame(size_t index) {
  Impl& im = *mImpl;
  if (im.shownIndex == index) return im.candidate;
  const SInt64 target = mFrames[index].pts;
  const bool goOn = im.positioned && !im.atEnd && im.lastPts != AV_NOPTS_VALUE && im.lastPts < target &&
                    im.KeyAtOrBefore(target) <= im.lastPts;
  if (!goOn && !im.SeekBefore(target)) return nullptr;
  bool fromStart = false;
  // Every packet of the file at most twice over: a seek that lands past the frame goes back to the
  // start once.
  size_t packetsLeft = im.packetCount * 2 + 64;
  for (;;) {
    if (!im.NextFrame(im.received, &packetsLeft)) break;
    const SInt64 pts = im.received->best_effort_timestamp;
    if (pts <= target) {
      av_frame_unref(im.candidate);
      av_frame_move_ref(im.candidate, im.received);
      if (pts == target) break;
      continue;
    }
    const bool haveCandidate = im.candidate->data[0] != nullptr;
    if (haveCandidate) {
      av_frame_move_ref(im.pending, im.received);
      break;
    }
    // The seek landed after the frame: once more from the start; after that, the first frame there is.
    if (!fromStart && target > im.firstPts) {
      fromStart = true;
      if (!im.SeekBefore(im.firstPts)) return nullptr;
      continue;
    }
    av_frame_move_ref(im.candidate, im.received);
    break;
  }
  if (im.candidate->data[0] == nullptr) return nullptr;
  im.shownIndex = index;
  return im.candidate;
}

OSErr MovieSource::DrawFrame(size_t index, UInt8* pixels, SInt32 rowBytes, SInt32 width, SInt32 height) {
  if (index >= mFrames.size() || width <= 0 || height <= 0) return paramErr;
  const AVFrame* frame = DecodeFrame(index);
  if (!frame || frame->width <= 0 || frame->height <= 0) return invalidMovie;
  Impl& im = *mImpl;
  im.scaler = sws_getCachedContext(im.scaler, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                   AV_PIX_FMT_0RGB, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                   nullptr, nullptr);
  if (!im.scaler) return invalidMovie;
  // The scaler writes past the last pixel it is asked for (whole words of packed sources, whole
  // vectors), so it draws into rows of its own with room to spare and the rows are copied out.
  const size_t stride = (size_t(width) * 4 + kScalerSlack - 1) / kScalerSlack * kScalerSlack;
  try {
    im.scaled.resize(stride * size_t(height) + kScalerSlack);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  uint8_t* planes[4] = {im.scaled.data(), nullptr, nullptr, nullptr};
  int strides[4] = {int(stride), 0, 0, 0};
  if (sws_scale(im.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return invalidMovie;
  for (SInt32 y = 0; y < height; ++y) {
    UInt8* row = pixels + SInt64(y) * rowBytes;
    std::memcpy(row, im.scaled.data() + size_t(y) * stride, size_t(width) * 4);
    // The pad byte of every pixel is 0, as in every offscreen.
    for (SInt32 x = 0; x < width; ++x) row[4 * x] = 0;
  }
  return noErr;
}

bool FileHoldsVideo(int fd) {
  if (!LoadLibraries()) return false;
  MovieSource::Impl probe;
  if (probe.OpenContainer(fd, false) != noErr) return false;
  return probe.FindVideoStream() >= 0;
}

}  // namespace movies
