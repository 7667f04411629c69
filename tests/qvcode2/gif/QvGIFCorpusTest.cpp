// The GIF reader and writer over the third-party corpus: decoder suites whose expectations are the
// whole screen after each frame, so the frames read here are composited the way the suites' own
// checkers do (canvas transparent, restore-to-background clears to transparent).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "qvcode2/gif/GIFTestSupport.h"
#include "support/Corpus.h"

using namespace giftest;

namespace {

namespace fs = std::filesystem;

using Section = std::map<std::string, std::string>;

std::map<std::string, Section> ReadConf(const fs::path& path) {
  std::map<std::string, Section> out;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      if (line.size() > 2 && line.substr(line.size() - 2) == " =") out[section][line.substr(0, line.size() - 2)] = "";
      continue;
    }
    out[section][line.substr(0, eq)] = line.substr(eq + 3);
  }
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// A quoted literal of the conf files: the bytes between the quotes, \xNN escapes decoded.
std::string Literal(const std::string& quoted) {
  std::string text = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out.push_back(char(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

struct Screen {
  std::vector<u8> rgba;
  u16 delay = 0;
};

// Every frame drawn in turn onto a transparent screen. A shown picture ends at each image when
// eachImage is set, else at an image whose control extension asks for a delay, and at the last image.
std::vector<Screen> Composite(const FileValues& v, bool eachImage) {
  std::vector<Screen> shown;
  std::vector<u8> canvas(size_t(v.width) * v.height * 4, 0), saved;
  const QvGIFFrameInfo* previous = nullptr;
  for (size_t i = 0; i < v.frames.size(); ++i) {
    const FrameValues& f = v.frames[i];
    const QvGIFFrameInfo& r = f.record;
    if (previous && previous->mDisposal == kGIFDisposalBackground) {
      for (u32 y = previous->mTop; y < u32(previous->mTop) + previous->mHeight; ++y)
        std::fill_n(canvas.begin() + long((size_t(y) * v.width + previous->mLeft) * 4), previous->mWidth * 4, 0);
    } else if (previous && previous->mDisposal == kGIFDisposalPrevious) {
      canvas = saved;
    }
    if (r.mDisposal == kGIFDisposalPrevious) saved = canvas;
    for (u32 y = 0; y < r.mHeight; ++y) {
      for (u32 x = 0; x < r.mWidth; ++x) {
        const u8 p = f.pixels[size_t(y) * r.mWidth + x];
        if (r.mTransparencyFlag && p == r.mTransparentIndex) continue;
        u8* out = &canvas[((size_t(y) + r.mTop) * v.width + x + r.mLeft) * 4];
        for (int c = 0; c < 3; ++c) out[c] = p < f.tableSize ? f.table[p * 3 + c] : 0;
        out[3] = 255;
      }
    }
    previous = &r;
    if (eachImage || (r.mHasGraphicControl && r.mDelay > 0) || i + 1 == v.frames.size())
      shown.push_back({canvas, r.mHasGraphicControl ? r.mDelay : u16(0)});
  }
  return shown;
}

// The top-left width x height of a composited screen, for a file whose screen grew to hold its frames.
std::vector<u8> Crop(const std::vector<u8>& rgba, u32 fromWidth, u32 width, u32 height) {
  std::vector<u8> out;
  for (u32 y = 0; y < height; ++y)
    out.insert(out.end(), rgba.begin() + long(size_t(y) * fromWidth * 4),
               rgba.begin() + long((size_t(y) * fromWidth + width) * 4));
  return out;
}

// Equal pixels, where two transparent pixels are equal whatever their colour. Answers the first
// pixel that differs, or -1.
long FirstDifference(const std::vector<u8>& a, const std::vector<u8>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i + 3] == 0 && b[i + 3] == 0) continue;
    if (!std::equal(a.begin() + long(i), a.begin() + long(i + 4), b.begin() + long(i))) return long(i / 4);
  }
  return -1;
}

std::vector<u8> ReadRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<u8> ReadPNGAsRGBA(const fs::path& path, u32& width, u32& height) {
  const readertest::RGBPixels png = readertest::ReadPNG(path);
  width = png.width;
  height = png.height;
  std::vector<u8> out;
  for (size_t i = 0; i < png.alpha.size(); ++i) {
    out.insert(out.end(), png.rgb.begin() + long(3 * i), png.rgb.begin() + long(3 * i + 3));
    out.push_back(png.alpha[i]);
  }
  return out;
}

// The pygif tests whose outcome here differs from the suite's expectation, and why.
struct Deviation {
  const char* test;
  u32 code;  // the code the reader gives; 0 when it reads the file
  const char* why;
};
constexpr Deviation kPygifDeviations[] = {
    {"image-zero-width", kQvErrEndOfFile, "the descriptor is followed by the trailer, not image data"},
    {"image-zero-height", kQvErrEndOfFile, "the descriptor is followed by the trailer, not image data"},
    {"image-zero-size", kQvErrEndOfFile, "the descriptor is followed by the trailer, not image data"},
    {"invalid-colors", 0, "pixel values past the table are kept as read"},
};

TEST(QvGIFCorpus, PygifSuite) {
  KINO_REQUIRE_CORPUS("gif/pygif");
  const fs::path folder = corpus::Folder("gif/pygif");
  std::ifstream list(folder / "TESTS");
  size_t tested = 0;
  for (std::string name; std::getline(list, name);) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    auto conf = ReadConf(folder / (name + ".conf"));
    Section& config = conf["config"];
    const FileValues v = ReadGIF((folder / config["input"]).string());
    ++tested;
    const std::vector<std::string> expectedFrames = Split(config["frames"]);

    u32 expectedCode = 0;
    bool deviates = false;
    for (const Deviation& d : kPygifDeviations) {
      if (name == d.test) {
        expectedCode = d.code;
        deviates = true;
      }
    }
    // The suite's files with no frames and bad image data must be refused.
    const bool mustRefuse = name == "invalid-code" || name == "overflow-codes" || name == "overflow-codes-max";
    if (mustRefuse) {
      EXPECT_NE(v.code, 0u);
      continue;
    }
    ASSERT_EQ(v.code, expectedCode);
    if (v.code != 0) continue;

    // Frames off the declared screen grow it; what shows on the declared part is still compared.
    const u32 declaredWidth = u32(std::stoul(config["width"]));
    const u32 declaredHeight = u32(std::stoul(config["height"]));
    if (name == "image-overlap-bg" || name == "image-outside-bg") {
      EXPECT_EQ(v.width, name == "image-overlap-bg" ? 3u : 4u);
      EXPECT_EQ(v.height, v.width);
    } else {
      EXPECT_EQ(v.width, declaredWidth);
      EXPECT_EQ(v.height, declaredHeight);
    }
    EXPECT_EQ(v.global->mVersion, config["version"] == "GIF89a" ? 1 : 0);
    const std::string loop = config["loop-count"];
    // The suite's file has no loop extension although its conf says it loops; and only the
    // NETSCAPE2.0 extension carries looping, not the ANIMEXTS1.0 one.
    if (name == "gif87a-animation" || name == "loop-animexts") {
      EXPECT_EQ(v.global->mLoopingFlag, 0);
    } else if (loop == "0") {
      EXPECT_EQ(v.global->mLoopingFlag, 0);
    } else {
      EXPECT_EQ(v.global->mLoopingFlag, 1);
      EXPECT_EQ(v.global->mLoopCount, loop == "infinite" ? 0 : std::stoul(loop));
    }
    const QvGIFGlobalInfo& g = *v.global;
    const bool hasBackground = g.mGlobalCTFlag && g.mBackgroundIndex < g.mGlobalCT.GetTableSize();
    EXPECT_EQ(hasBackground, config.count("background") == 1);
    if (hasBackground) {
      const QvRGBColor c = g.mGlobalCT.GetTableColor(g.mBackgroundIndex);
      char text[8];
      std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
      EXPECT_EQ(config["background"], text);
    }
    if (config.count("comment")) {
      ASSERT_FALSE(v.comments.empty());
      EXPECT_EQ(v.comments[0], Literal(config["comment"]));
    }

    if (deviates || expectedFrames.empty()) continue;
    if (v.frames.empty()) {
      // Nothing is drawn: the expected screen is wholly transparent.
      for (const std::string& frame : expectedFrames) {
        const std::vector<u8> expected = ReadRaw(folder / conf[frame]["pixels"]);
        EXPECT_EQ(FirstDifference(std::vector<u8>(expected.size(), 0), expected), -1);
      }
      continue;
    }
    const std::vector<Screen> shown = Composite(v, config["force-animation"] == "yes");
    ASSERT_EQ(shown.size(), expectedFrames.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      Section& frame = conf[expectedFrames[i]];
      const std::vector<u8> expected = ReadRaw(folder / frame["pixels"]);
      EXPECT_EQ(FirstDifference(Crop(shown[i].rgba, v.width, declaredWidth, declaredHeight), expected), -1)
          << "frame " << i;
      if (frame.count("delay")) {
        EXPECT_EQ(shown[i].delay, std::stoul(frame["delay"])) << "frame " << i;
      }
    }
  }
  EXPECT_EQ(tested, 84u);
}

TEST(QvGIFCorpus, PeterdnSuite) {
  KINO_REQUIRE_CORPUS("gif/peterdn");
  const fs::path folder = corpus::Folder("gif/peterdn") / "gifs";
  size_t tested = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".gif") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++tested;
    const FileValues v = ReadGIF(entry.path().string());
    ASSERT_EQ(v.code, 0u);
    // Its first image lies wholly outside the screen and its last partly: the screen grows to hold
    // them, and the declared 100 x 100 shows what the references show.
    const bool outOfBounds = name == "animated_transparent_loop_frames_out_of_bounds";
    EXPECT_EQ(v.width > 100u, outOfBounds);
    if (!outOfBounds) {
      EXPECT_EQ(v.height, 100u);
    }
    const bool animated = name.rfind("animated_", 0) == 0;
    EXPECT_EQ(v.global->mLoopingFlag, animated && name != "animated_noloop" ? 1 : 0);
    EXPECT_EQ(v.global->mLoopCount, 0);
    ASSERT_EQ(v.frames.size(), animated ? 4u : 1u);
    const std::vector<Screen> shown = Composite(v, true);
    for (size_t i = 0; i < shown.size(); ++i) {
      const fs::path reference =
          folder / "frames" / (animated ? name + "-" + std::to_string(i) + ".png" : name + ".png");
      u32 w = 0, h = 0;
      const std::vector<u8> expected = ReadPNGAsRGBA(reference, w, h);
      ASSERT_EQ(w, 100u) << reference;
      EXPECT_EQ(FirstDifference(Crop(shown[i].rgba, v.width, 100, 100), expected), -1) << "frame " << i;
    }
    if (name == "animated_loop_variable_delay") {
      const u16 delays[] = {100, 100, 10, 100};
      for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v.frames[i].record.mDelay, delays[i]) << i;
    }
    if (name == "animated_loop_interlaced") {
      for (const FrameValues& f : v.frames) EXPECT_EQ(f.record.mInterlaceFlag, 1);
    }
  }
  EXPECT_EQ(tested, 13u);
}

// Read, written back, read again: the same records and pixels. The code size is what the writer
// chooses; colour resolution and sort order are not written without a global table.
void ExpectSameAfterRoundTrip(const std::string& path, const std::string& copy) {
  const FileValues first = ReadGIF(path);
  if (first.code != 0) return;
  {
    QvGIFFile out(readertest::LocationOfPath(copy));
    std::filesystem::remove(copy);
    out.Create();
    out.SetGlobalSize(first.width, first.height);
    out.SetGlobalInfo(first.global->Duplicate());
    out.SetNumberOfFrames(u32(first.frames.size()));
    out.Open(QvFile::kWrite, 1, 0);
    for (const FrameValues& f : first.frames) {
      QvColorTable table(f.tableSize);
      if (f.tableSize) std::copy(f.table.begin(), f.table.end(), table.GetTablePtr());
      QvIndexedImage image(f.record.mWidth, f.record.mHeight, &table, QvDefaultRowBytesProc, nullptr, 1);
      {
        QvImageLock lock(image);
        for (u32 y = 0; y < image.GetHeight(); ++y)
          std::copy_n(f.pixels.begin() + long(y) * image.GetWidth(), image.GetWidth(),
                      lock.Pixels() + u64(y) * image.GetRowBytes());
      }
      QvGIFFrameInfo record = f.record;
      out.WriteNextFrame(&image, &record);
    }
    out.Close();
  }
  const FileValues second = ReadGIF(copy);
  ASSERT_EQ(second.code, 0u);
  EXPECT_EQ(second.width, first.width);
  EXPECT_EQ(second.height, first.height);
  const QvGIFGlobalInfo& a = *first.global;
  const QvGIFGlobalInfo& b = *second.global;
  EXPECT_EQ(b.mVersion, a.mVersion);
  EXPECT_EQ(b.mGlobalCTFlag, a.mGlobalCTFlag);
  EXPECT_EQ(b.mGlobalCTSizeRead, a.mGlobalCTSizeRead);
  EXPECT_TRUE(b.mGlobalCT == a.mGlobalCT);
  if (a.mGlobalCTFlag) {
    EXPECT_EQ(b.mColorResolution, a.mColorResolution);
    EXPECT_EQ(b.mSortFlag, a.mSortFlag);
  }
  EXPECT_EQ(b.mBackgroundIndex, a.mBackgroundIndex);
  EXPECT_EQ(b.mAspectByte, a.mAspectByte);
  EXPECT_EQ(b.mLoopingFlag, a.mLoopingFlag);
  EXPECT_EQ(b.mLoopCount, a.mLoopCount);
  // Empty comments are not written.
  std::vector<std::string> comments;
  for (const std::string& c : first.comments)
    if (!c.empty()) comments.push_back(c);
  EXPECT_EQ(second.comments, comments);
  ASSERT_EQ(second.frames.size(), first.frames.size());
  for (size_t i = 0; i < first.frames.size(); ++i) {
    const QvGIFFrameInfo& r = first.frames[i].record;
    const QvGIFFrameInfo& s = second.frames[i].record;
    EXPECT_EQ(std::tie(s.mLeft, s.mTop, s.mWidth, s.mHeight, s.mLocalCTFlag, s.mSortFlag, s.mInterlaceFlag),
              std::tie(r.mLeft, r.mTop, r.mWidth, r.mHeight, r.mLocalCTFlag, r.mSortFlag, r.mInterlaceFlag))
        << "frame " << i;
    EXPECT_TRUE(s.mLocalCT == r.mLocalCT) << "frame " << i;
    EXPECT_EQ(std::tie(s.mHasGraphicControl, s.mDelay, s.mUserInputFlag, s.mDisposal, s.mTransparencyFlag,
                       s.mTransparentIndex),
              std::tie(r.mHasGraphicControl, r.mDelay, r.mUserInputFlag, r.mDisposal, r.mTransparencyFlag,
                       r.mTransparentIndex))
        << "frame " << i;
    EXPECT_TRUE(second.frames[i].pixels == first.frames[i].pixels) << "frame " << i;
    EXPECT_EQ(second.frames[i].table, first.frames[i].table) << "frame " << i;
  }
}

class QvGIFCorpusRoundTrip : public readertest::ReaderTest {};

TEST_F(QvGIFCorpusRoundTrip, EveryReadableCorpusFile) {
  KINO_REQUIRE_CORPUS("gif");
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus::Folder("gif"))) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().string());
    ExpectSameAfterRoundTrip(entry.path().string(), PathOf("copy.gif"));
    ++files;
  }
  EXPECT_GT(files, 90u);

  // An animation whose copy was interrupted just before its trailer opens whole, and is written back
  // with one.
  std::string bytes = readertest::ReadWholeFile(corpus::Folder("gif/peterdn") / "gifs" / "animated_loop.gif");
  ASSERT_EQ(bytes.back(), '\x3B');
  bytes.pop_back();
  WriteFile("cut.gif", bytes);
  const FileValues cut = ReadGIF(PathOf("cut.gif"));
  ASSERT_EQ(cut.code, 0u);
  EXPECT_EQ(cut.frames.size(), 4u);
  ExpectSameAfterRoundTrip(PathOf("cut.gif"), PathOf("copy.gif"));
  EXPECT_EQ(readertest::ReadWholeFile(PathOf("copy.gif")).back(), '\x3B');
}

}  // namespace
