#pragma once
// Helpers for the reader tests: little fixtures built byte by byte, files in a temporary folder,
// reference renderings read with libpng, and any image flattened to packed R, G, B.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReadImage.h"

namespace readertest {

// A byte string grown field by field.
struct Bytes {
  std::string data;
  Bytes& u8v(unsigned v) { data.push_back(char(v)); return *this; }
  Bytes& le16(unsigned v) { return u8v(v & 0xFF).u8v((v >> 8) & 0xFF); }
  Bytes& le32(unsigned long v) { return le16(v & 0xFFFF).le16((v >> 16) & 0xFFFF); }
  Bytes& be16(unsigned v) { return u8v((v >> 8) & 0xFF).u8v(v & 0xFF); }
  Bytes& be32(unsigned long v) { return be16((v >> 16) & 0xFFFF).be16(v & 0xFFFF); }
  Bytes& text(const std::string& s) { data += s; return *this; }
  Bytes& fill(size_t n, unsigned v) { data.append(n, char(v)); return *this; }
  size_t size() const { return data.size(); }
};

// A byte string written as a list of values.
inline std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int v : bytes) out.push_back(char(v));
  return out;
}

inline QvFileLocation LocationOfPath(const std::string& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The palette indexes of an indexed image, top row first.
inline std::vector<u8> IndexesOf(const QvImage& image) {
  const auto& indexed = static_cast<const QvIndexedImage&>(image);
  std::vector<u8> out;
  for (u32 y = 0; y < image.GetHeight(); ++y)
    for (u32 x = 0; x < image.GetWidth(); ++x) out.push_back(indexed.GetPixel(x, y));
  return out;
}

inline std::vector<int> Components(const QvRGBColor& c) { return {c.red, c.green, c.blue}; }

// Packed R, G, B of any image, top row first.
struct RGBPixels {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> rgb;
  std::vector<u8> alpha;  // empty: every pixel opaque
  const u8* At(u32 x, u32 y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

inline RGBPixels Flatten(const QvImage& image) {
  RGBPixels out;
  out.width = image.GetWidth();
  out.height = image.GetHeight();
  out.rgb.resize(size_t(out.width) * out.height * 3);
  image.DrawAsRGB(QvUnsRect32{0, 0, out.height, out.width}, QvUnsPoint32{0, 0}, out.width * 3, 3, 0, 1, 2,
                  out.rgb.data());
  return out;
}

// A PNG reference as R, G, B plus alpha (palettes expanded); empty when unreadable.
inline RGBPixels ReadPNG(const std::filesystem::path& path) {
  RGBPixels out;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
  png.format = PNG_FORMAT_RGBA;
  std::vector<u8> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return out;
  }
  out.width = png.width;
  out.height = png.height;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    out.rgb.insert(out.rgb.end(), pixels.begin() + long(i), pixels.begin() + long(i + 3));
    out.alpha.push_back(pixels[i + 3]);
  }
  return out;
}

// Binary P6 with comment lines allowed in the header.
inline RGBPixels ReadPPM(const std::filesystem::path& path) {
  RGBPixels out;
  const std::string data = ReadWholeFile(path);
  size_t pos = 0;
  auto token = [&]() {
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(u8(data[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    const size_t start = pos;
    while (pos < data.size() && !std::isspace(u8(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P6") return out;
  out.width = u32(std::stoul(token()));
  out.height = u32(std::stoul(token()));
  token();
  ++pos;
  out.rgb.assign(data.begin() + long(pos), data.begin() + long(pos + size_t(out.width) * out.height * 3));
  return out;
}

// The mean over pixels of the summed absolute channel differences; a large value when sizes differ.
// Pixels that the reference leaves fully transparent have no colour to compare.
inline double MeanDifference(const RGBPixels& image, const RGBPixels& reference) {
  if (image.width != reference.width || image.height != reference.height ||
      image.rgb.size() != reference.rgb.size() || image.rgb.empty())
    return 1e9;
  double sum = 0;
  for (size_t i = 0; i < image.rgb.size(); ++i)
    if (reference.alpha.empty() || reference.alpha[i / 3] != 0) sum += std::abs(int(image.rgb[i]) - int(reference.rgb[i]));
  return sum / (double(image.width) * image.height);
}

// The outcome of one read: the image, or the library code it raised.
struct Outcome {
  std::unique_ptr<QvImage> image;
  long code = -1;
};

template <class Reader>
Outcome ReadWith(const std::string& path) {
  Outcome outcome;
  Reader reader;
  reader.SetLocation(LocationOfPath(path));
  try {
    outcome.image.reset(reader.ReadSingleImageFile());
  } catch (const QvErrorCode& e) {
    outcome.code = long(e.GetErrorCode());
  }
  EXPECT_FALSE(reader.IsOpen()) << path;
  return outcome;
}

// Files written into a temporary folder and read back through a reader.
class ReaderTest : public FileTestFolder {
 protected:
  // The format's filter over the bytes, called on an open file at `position`; the filter must leave
  // the file open, as the caller owns it.
  template <class Reader>
  bool Filters(const std::string& bytes, i32 position = 0) {
    WriteFile("probe", bytes);
    QvFile file(LocationOfPath(PathOf("probe")));
    file.Open(QvFile::kRead, 1, 0);
    if (position != 0) file.SetPosition(0, position);
    const bool accepted = Reader::FilterFile(&file);
    EXPECT_TRUE(file.IsOpen());
    file.Close();
    return accepted;
  }
  template <class Reader>
  Outcome Read(const std::string& bytes, const std::string& name = "in") {
    WriteFile(name, bytes);
    return ReadWith<Reader>(PathOf(name));
  }
  template <class Reader>
  long CodeOf(const std::string& bytes) {
    return Read<Reader>(bytes).code;
  }
  // Every strict prefix of bytes is read; answers how many of them gave an image. A prefix may only
  // decode when everything the reader needs lies inside it, so its image must be the whole file's.
  // The prefixes go to a memory-backed folder where there is one: every read closes its file, and a
  // close flushes.
  template <class Reader>
  size_t SweepPrefixes(const std::string& bytes) {
    const std::string path = SweepFolder() + "/prefix";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const Outcome whole = ReadWith<Reader>(path);
    size_t decoded = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, n);
      const Outcome part = ReadWith<Reader>(path);
      if (!part.image) continue;
      ++decoded;
      EXPECT_TRUE(whole.image && Flatten(*part.image).rgb == Flatten(*whole.image).rgb) << "prefix of " << n;
    }
    return decoded;
  }

  void TearDown() override {
    if (!mSweepFolder.empty()) std::filesystem::remove_all(mSweepFolder);
    FileTestFolder::TearDown();
  }

 private:
  const std::string& SweepFolder() {
    if (mSweepFolder.empty()) {
      std::string pattern = "/dev/shm/kinoloop-sweep-XXXXXX";
      mSweepFolder = std::filesystem::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) ? pattern : mPath;
      if (mSweepFolder == mPath) mSweepFolder.clear();
    }
    return mSweepFolder.empty() ? mPath : mSweepFolder;
  }

  std::string mSweepFolder;
};

}  // namespace readertest
