/*
 * Writes pad, R, G, B pixel buffers as 8-bit RGB PNG files and reads any PNG back into that
 * layout, composing alpha over white; it also decodes PNG bytes in memory into RGBA with libpng's
 * simplified API. The file functions own the FILE through a unique_ptr and hand it to WriteRows or
 * ReadRows. Those helpers make every setjmp-guarded libpng call, using buffers their callers
 * allocated, so a long jump skips no destructor. libpng's errors and warnings print nothing and
 * end as a false answer.
 */
#include "platform/host/HostPng.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace host {

namespace {

// Closes the file on every early return.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Failures become a false answer, not a message on the terminal.
void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void SilentWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump; it stays inside these two functions, which hold no C++
// objects with destructors between setjmp and the library calls.
bool WriteRows(std::FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
               uint8_t* rowBuffer) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp answers nonzero when SilentError jumps back, landing here to free the structs.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = pixels + size_t(y) * size_t(rowBytes);
    for (int32_t x = 0; x < width; ++x) {
      // Byte 0 of each source pixel is the pad; bytes 1 to 3 become R, G, B.
      rowBuffer[x * 3] = src[x * 4 + 1];
      rowBuffer[x * 3 + 1] = src[x * 4 + 2];
      rowBuffer[x * 3 + 2] = src[x * 4 + 3];
    }
    png_write_row(png, rowBuffer);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadRows(std::FILE* file, Image& image, std::vector<uint8_t>& rgba, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Expand everything to 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The 32768 limit keeps width × 4 within int32_t. The row-bytes check confirms the transforms
  // gave exactly 4 bytes a pixel.
  if (width > 1u << 15 || height > 1u << 15 || png_get_rowbytes(png, info) != size_t(width) * 4 ||
      !image.Allocate(int32_t(width), int32_t(height))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // rgba and rows belong to the caller, so a jump out of png_read_image leaves their freeing to
  // the caller's destructors.
  rgba.resize(size_t(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + size_t(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes) {
  if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 4) return false;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  std::vector<uint8_t> row(size_t(width) * 3);
  bool ok = WriteRows(file.get(), pixels, width, height, rowBytes, row.data());
  // release stops FileCloser from closing twice. A failed fclose counts as failure, since buffered
  // bytes are written at close.
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool WritePng(const std::string& path, const Image& image) {
  return WritePng(path, image.pixels.data(), image.width, image.height, image.width * 4);
}

bool WritePng(const std::string& path, const Framebuffer& frame) {
  return WritePng(path, frame.base, frame.width, frame.height, frame.rowBytes);
}

bool ReadPng(const std::string& path, Image& image) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  // Decoding into a local leaves the caller's image untouched when reading fails.
  Image result;
  if (!ReadRows(file.get(), result, rgba, rows)) return false;
  for (size_t i = 0, n = size_t(result.width) * size_t(result.height); i < n; ++i) {
    const uint8_t* s = &rgba[i * 4];
    uint8_t* d = &result.pixels[i * 4];
    const unsigned a = s[3];
    d[0] = 0;
    // Blends over white with rounding: s = 0, a = 128 gives (0 + 255 × 127 + 127) / 255 = 127. a =
    // 255 keeps s, and a = 0 gives 255.
    for (int c = 0; c < 3; ++c) d[c + 1] = uint8_t((s[c] * a + 255 * (255 - a) + 127) / 255);
  }
  image = std::move(result);
  return true;
}

bool DecodePngRgba(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // Set after begin_read so finish_read converts whatever the file holds to RGBA.
  image.format = PNG_FORMAT_RGBA;
  // begin_read allocated state, so this path must free it.
  if (image.width == 0 || image.height == 0 || image.width > 1u << 15 || image.height > 1u << 15) {
    png_image_free(&image);
    return false;
  }
  std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
  // Row stride 0 means packed rows of width × 4 bytes.
  if (!png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  rgba = std::move(decoded);
  width = int32_t(image.width);
  height = int32_t(image.height);
  return true;
}

}  // namespace host
