#pragma once
// Small movies made in the test itself with FFmpeg's lossless encoders, and the picture each frame
// holds, so a test can compare what the Movie Toolbox shows with what was encoded.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace movietest {

struct MovieSpec {
  std::string container = "matroska";  // a muxer name: matroska, mov, avi, nut
  std::string codec = "png";            // a lossless encoder: png, ffv1
  int width = 33;
  int height = 17;
  // Each frame's timestamp in units of 1 / timeBase seconds; also its index in the picture pattern.
  std::vector<int64_t> pts = {0, 1, 2, 3, 4};
  int timeBase = 10;
  // Duration of the last frame in the same units (0: none written).
  int64_t lastDuration = 1;
  // For the lossy mpeg4 encoder: key frame interval and B-frames between references, so frames
  // come out of order and most need the frames before them.
  int gop = 1;
  int bFrames = 0;
};

// The 0xRRGGBB colour of frame k at x, y: every frame and every pixel differ.
inline uint32_t PatternPixel(int frame, int x, int y) {
  const uint32_t r = uint32_t(frame * 37 + x * 5) & 0xFF;
  const uint32_t g = uint32_t(frame * 11 + y * 7) & 0xFF;
  const uint32_t b = uint32_t(frame * 50 + x + y) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

namespace detail {

// Every FFmpeg object of one write, freed on every path.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  bool opened = false;
  ~Writer() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (opened) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  std::string Drain(AVStream* stream, bool flush) {
    if (flush) avcodec_send_frame(codec, nullptr);
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
      if (got < 0) return "receive packet";
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return "write packet";
    }
  }
};

}  // namespace detail

// Writes the movie; an empty string on success, else what failed.
inline std::string WriteMovie(const std::string& path, const MovieSpec& spec) {
  av_log_set_level(AV_LOG_QUIET);
  detail::Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, spec.container.c_str(), path.c_str()) < 0) return "muxer";
  const AVCodec* encoder = avcodec_find_encoder_by_name(spec.codec.c_str());
  if (!encoder) return "encoder";
  AVStream* stream = avformat_new_stream(w.format, nullptr);
  w.codec = avcodec_alloc_context3(encoder);
  if (!stream || !w.codec) return "alloc";
  w.codec->width = spec.width;
  w.codec->height = spec.height;
  w.codec->time_base = AVRational{1, spec.timeBase};
  w.codec->framerate = AVRational{spec.timeBase, 1};
  const bool lossy = spec.codec == "mpeg4";
  w.codec->pix_fmt = spec.codec == "png" ? AV_PIX_FMT_RGB24 : lossy ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_0RGB32;
  w.codec->gop_size = spec.gop;
  w.codec->max_b_frames = spec.bFrames;
  if (lossy) {
    w.codec->flags |= AV_CODEC_FLAG_QSCALE;
    w.codec->global_quality = FF_QP2LAMBDA * 2;
  }
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return "open encoder";
  if (avcodec_parameters_from_context(stream->codecpar, w.codec) < 0) return "parameters";
  stream->time_base = w.codec->time_base;
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "open file";
  w.opened = true;
  if (avformat_write_header(w.format, nullptr) < 0) return "header";

  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return "alloc";
  w.frame->format = w.codec->pix_fmt;
  w.frame->width = spec.width;
  w.frame->height = spec.height;
  if (av_frame_get_buffer(w.frame, 0) < 0) return "frame buffer";
  w.scaler = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, w.codec->pix_fmt,
                            SWS_POINT, nullptr, nullptr, nullptr);
  if (!w.scaler) return "scaler";
  std::vector<uint8_t> rgb(size_t(spec.width) * spec.height * 3);
  for (size_t k = 0; k < spec.pts.size(); ++k) {
    for (int y = 0; y < spec.height; ++y) {
      for (int x = 0; x < spec.width; ++x) {
        const uint32_t c = PatternPixel(int(k), x, y);
        uint8_t* p = &rgb[(size_t(y) * spec.width + x) * 3];
        p[0] = uint8_t(c >> 16);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c);
      }
    }
    if (av_frame_make_writable(w.frame) < 0) return "writable";
    const uint8_t* src[1] = {rgb.data()};
    const int srcStride[1] = {spec.width * 3};
    sws_scale(w.scaler, src, srcStride, 0, spec.height, w.frame->data, w.frame->linesize);
    w.frame->pts = spec.pts[k];
    const int64_t next = k + 1 < spec.pts.size() ? spec.pts[k + 1] : spec.pts[k] + spec.lastDuration;
    if (avcodec_send_frame(w.codec, w.frame) < 0) return "send frame";
    // Lossless intra encoders give one packet per frame; the packet keeps the frame's duration.
    for (;;) {
      const int got = avcodec_receive_packet(w.codec, w.packet);
      if (got == AVERROR(EAGAIN)) break;
      if (got < 0) return "receive packet";
      if (!lossy) w.packet->duration = spec.lastDuration > 0 || k + 1 < spec.pts.size() ? next - spec.pts[k] : 0;
      av_packet_rescale_ts(w.packet, w.codec->time_base, stream->time_base);
      w.packet->stream_index = stream->index;
      if (av_interleaved_write_frame(w.format, w.packet) < 0) return "write packet";
    }
  }
  if (std::string err = w.Drain(stream, true); !err.empty()) return err;
  if (av_write_trailer(w.format) < 0) return "trailer";
  return {};
}

// A Matroska file holding one short audio stream and no video.
inline std::string WriteAudioOnly(const std::string& path) {
  av_log_set_level(AV_LOG_QUIET);
  detail::Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str()) < 0) return "muxer";
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!encoder) return "encoder";
  AVStream* stream = avformat_new_stream(w.format, nullptr);
  w.codec = avcodec_alloc_context3(encoder);
  if (!stream || !w.codec) return "alloc";
  w.codec->sample_fmt = AV_SAMPLE_FMT_S16;
  w.codec->sample_rate = 8000;
  av_channel_layout_default(&w.codec->ch_layout, 1);
  w.codec->time_base = AVRational{1, 8000};
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return "open encoder";
  if (avcodec_parameters_from_context(stream->codecpar, w.codec) < 0) return "parameters";
  stream->time_base = w.codec->time_base;
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "open file";
  w.opened = true;
  if (avformat_write_header(w.format, nullptr) < 0) return "header";
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return "alloc";
  w.frame->format = AV_SAMPLE_FMT_S16;
  w.frame->nb_samples = 800;
  w.frame->sample_rate = 8000;
  av_channel_layout_default(&w.frame->ch_layout, 1);
  if (av_frame_get_buffer(w.frame, 0) < 0) return "frame buffer";
  for (int k = 0; k < 3; ++k) {
    if (av_frame_make_writable(w.frame) < 0) return "writable";
    auto* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
    for (int i = 0; i < 800; ++i) samples[i] = int16_t((i * 97 + k) % 2000);
    w.frame->pts = k * 800;
    if (avcodec_send_frame(w.codec, w.frame) < 0) return "send frame";
    if (std::string err = w.Drain(stream, false); !err.empty()) return err;
  }
  if (std::string err = w.Drain(stream, true); !err.empty()) return err;
  if (av_write_trailer(w.format) < 0) return "trailer";
  return {};
}

}  // namespace movietest
