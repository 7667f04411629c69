#include "qvcode2/readers/QvReadPNG.h"

#include <png.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

// libpng reports its failures by a long jump back to the setjmp of the call that was running, so no
// C++ exception may pass through it and no object with a destructor may live in the frames that the
// jump leaves. The procedures below record the failure in the state and jump; the few functions that
// call into libpng hold setjmp and nothing else, and the reader throws the recorded error once they
// have returned.

namespace {

QvPNGState* StateOf(png_const_structrp png, png_voidp pointer) {
  (void)png;
  return static_cast<QvPNGState*>(pointer);
}

void Record(QvPNGState* state, const QvErrorCode& error) {
  if (state && state->error.GetErrorCode() == kQvErrNone) state->error = error;
}

extern "C" {

void QvLibPNGErrorProc(png_structp png, png_const_charp /*message*/) {
  Record(StateOf(png, png_get_error_ptr(png)), QvErrorCode(kQvErrUnknown, __FILE__, __LINE__));
  png_longjmp(png, 1);
}

// libpng warns of each fault of a header before it fails on the header as a whole: a size past its
// limits is the image being too large, not an unknown error.
void QvLibPNGWarningProc(png_structp png, png_const_charp message) {
  if (message != nullptr && (std::strstr(message, "exceeds user limit") || std::strstr(message, "too large"))) {
    Record(StateOf(png, png_get_error_ptr(png)), QvErrorCode(kQvErrTooLarge, __FILE__, __LINE__));
  }
}

// Each block carries its size and the read that counted it in front, so that freeing it gives the
// bytes back to that read's budget.
struct BlockHeader {
  u64 tag;
  u64 size;
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0);

png_voidp QvLibPNGMallocProc(png_structp png, png_alloc_size_t size) {
  u64 tag = 0;
  const bool counted = QvTryChargeReadBytes(size, &tag);
  auto* header = counted ? static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size)) : nullptr;
  // libpng answers a null block with its own out-of-memory error, which then raises this code.
  if (!header) {
    if (counted) QvReleaseReadBytes(tag, size);
    Record(StateOf(png, png_get_mem_ptr(png)),
           QvErrorCode(counted ? kQvErrMemory : kQvErrTooLarge, __FILE__, __LINE__));
    return nullptr;
  }
  *header = BlockHeader{tag, size};
  return header + 1;
}

void QvLibPNGFreeProc(png_structp /*png*/, png_voidp block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  QvReleaseReadBytes(header->tag, header->size);
  std::free(header);
}

void QvLibPNGReadProc(png_structp png, png_bytep data, size_t length) {
  QvPNGState* state = StateOf(png, png_get_io_ptr(png));
  bool failed = false;
  try {
    state->reader->Read(data, u32(length));
  } catch (const QvErrorCode& error) {
    Record(state, error);
    failed = true;
  }
  // Outside the handler: the jump must not leave an exception half handled.
  if (failed) png_error(png, "Read Error");
}

}  // extern "C"

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
};

struct PngLayout {
  png_colorp palette = nullptr;
  int paletteCount = 0;
  size_t rowBytes = 0;
  int channels = 0;
  int bitDepth = 0;
};

// Each answers false when libpng failed; the state then holds the error.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
               &header->interlace, nullptr, nullptr);
  return true;
}

bool SetUpTransformations(png_structp png, png_infop info, const PngHeader* header, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (header->colorType == PNG_COLOR_TYPE_GRAY && header->bitDepth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
    // Widened grey loses its transparent level on the way to the composite unless that level
    // becomes alpha first.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  }
  png_set_packing(png);
  if (header->bitDepth == 16) png_set_strip_16(png);
  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background)) {
    png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  } else {
    // Without expansion the colour is taken in the output's format, 8 bits per sample: libpng
    // widens it itself for 16-bit files, and a 16-bit white would overflow there.
    const png_uint_16 full = 0xFF;
    png_color_16 white;
    white.index = 255;
    white.red = white.green = white.blue = white.gray = full;
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (!png_get_PLTE(png, info, &layout->palette, &layout->paletteCount)) {
    layout->palette = nullptr;
    layout->paletteCount = 0;
  }
  layout->rowBytes = png_get_rowbytes(png, info);
  layout->channels = png_get_channels(png, info);
  layout->bitDepth = png_get_bit_depth(png, info);
  return true;
}

bool ReadPngPixels(png_structp png, png_infop end, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, end);
  return true;
}

// The libpng records of one pass, made with the reader's own procedures for every allocation.
class PngStructs {
 public:
  explicit PngStructs(QvPNGState* state) {
    png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, state, QvLibPNGErrorProc, QvLibPNGWarningProc, state,
                                   QvLibPNGMallocProc, QvLibPNGFreeProc);
    if (!png) QV_THROW(kQvErrMemory);
    info = png_create_info_struct(png);
    end = png_create_info_struct(png);
    if (!info || !end) {
      Destroy();
      QV_THROW(kQvErrMemory);
    }
    png_set_read_fn(png, state, QvLibPNGReadProc);
  }
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;
  ~PngStructs() { Destroy(); }

  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop end = nullptr;

 private:
  void Destroy() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
    png = nullptr;
    info = end = nullptr;
  }
};

// Deflate expands one byte to at most 1032, so a file this short cannot hold these rows.
constexpr u64 kMostInflatedPerByte = 1032;

}  // namespace

bool QvReadPNG::FilterFile(QvFile* file) {
  file->SetPosition(0, 0);
  png_byte signature[8];
  file->Read(signature, sizeof signature);
  return png_sig_cmp(signature, 0, sizeof signature) == 0;
}

void QvReadPNG::ReadInfo() {
  QvPNGState state;
  state.reader = this;
  PngStructs structs(&state);
  ReadPass pass(*this);
  SetPosition(0, 0);
  PngHeader header;
  if (!ReadPngHeader(structs.png, structs.info, &header)) throw QvErrorCode(state.error);
  mWidth = header.width;
  mHeight = header.height;
  mBitDepth = u32(header.bitDepth);
  mColorType = u32(header.colorType);
  mInterlaceType = u32(header.interlace);
  pass.Close();
}

QvImage* QvReadPNG::ReadSingleImageFile() {
  const QvReadBudget budget;
  QvPNGState state;
  state.reader = this;
  PngStructs structs(&state);
  ReadPass pass(*this);
  SetPosition(0, 0);

  PngHeader header;
  if (!ReadPngHeader(structs.png, structs.info, &header)) throw QvErrorCode(state.error);
  u32 channels = 0;
  switch (header.colorType) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_PALETTE: channels = 1; break;
    default: QV_THROW(kQvErrVersion);
  }
  QvCheckImageSize(header.width, header.height, 8 * channels);
  const u32 fileChannels = png_get_channels(structs.png, structs.info);
  const u64 leastRaw = u64(header.height) * ((u64(header.width) * fileChannels * u32(header.bitDepth) + 7) / 8);
  if (leastRaw > u64(GetLength()) * kMostInflatedPerByte) QV_THROW(kQvErrEndOfFile);

  PngLayout layout;
  if (!SetUpTransformations(structs.png, structs.info, &header, &layout)) throw QvErrorCode(state.error);
  // The rows libpng will write must be exactly the image's rows.
  if (layout.bitDepth != 8 || u32(layout.channels) != channels || layout.rowBytes != u64(header.width) * channels)
    QV_THROW(kQvErrVersion);

  std::unique_ptr<QvRealImage> image;
  switch (header.colorType) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      image.reset(new QvRGBImage(header.width, header.height, QvDefaultRowBytesProc, nullptr, 1));
      break;
    case PNG_COLOR_TYPE_PALETTE: {
      if (!layout.palette || layout.paletteCount <= 0) QV_THROW(kQvErrData);
      QvColorTable table(u32(layout.paletteCount));
      for (int i = 0; i < layout.paletteCount; ++i)
        table.SetTableColor(u32(i), layout.palette[i].red, layout.palette[i].green, layout.palette[i].blue);
      QvPadPalette(table, u32(header.bitDepth));
      image.reset(new QvIndexedImage(header.width, header.height, &table, QvDefaultRowBytesProc, nullptr, 1));
      break;
    }
    default:
      image.reset(new QvGrayscaleImage(header.width, header.height, 0, 0, QvDefaultRowBytesProc, nullptr, 1));
      break;
  }

  std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[header.height]);
  if (!rows) QV_THROW(kQvErrMemory);
  {
    QvImageLock lock(*image);
    const u32 rowBytes = image->GetRowBytes();
    for (u32 y = 0; y < header.height; ++y) rows[y] = lock.Pixels() + u64(y) * rowBytes;
    if (!ReadPngPixels(structs.png, structs.end, rows.get())) throw QvErrorCode(state.error);
  }
  rows.reset();
  pass.Close();
  return image.release();
}
