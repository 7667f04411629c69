#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/movies/MovieSource.h"
#include "platform/movies/Movies.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDOffscreen.h"
#include "support/MovieFolderTest.h"
#include "support/TestMovies.h"

namespace {

using movietest::MovieSpec;
using movietest::PatternPixel;

class MoviesTest : public movietest::MovieFolderTest {
 protected:
  void SetUp() override {
    MovieFolderTest::SetUp();
    ASSERT_EQ(EnterMovies(), noErr);
  }
  void TearDown() override {
    for (Movie m : mMovies) DisposeMovie(m);
    ExitMovies();
    MovieFolderTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (mFolder / name).string(); }

  std::string Make(const std::string& name, const MovieSpec& spec) {
    const std::string path = Path(name);
    const std::string err = movietest::WriteMovie(path, spec);
    EXPECT_EQ(err, "") << name;
    return path;
  }

  void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // Opens the file as a movie the way frame import does; the movie file is closed again at once.
  OSErr Open(const std::string& path, Movie* movie) {
    *movie = nullptr;
    FSSpec spec{};
    if (OSErr err = FSSpecFromPath(path.c_str(), &spec); err != noErr) return err;
    SInt16 ref = 0;
    if (OSErr err = OpenMovieFile(&spec, &ref, 1); err != noErr) return err;
    SInt16 resId = 0;
    Boolean changed = true;
    const OSErr err = NewMovieFromFile(movie, ref, &resId, nullptr, newMovieActive, &changed);
    EXPECT_EQ(CloseMovieFile(ref), noErr);
    if (*movie) mMovies.push_back(*movie);
    return err;
  }

  Movie OpenOk(const std::string& path) {
    Movie movie = nullptr;
    EXPECT_EQ(Open(path, &movie), noErr) << path;
    return movie;
  }

  std::vector<Movie> mMovies;
};

// A one-pixel GIF: header, screen, image descriptor, LZW data, trailer.
std::string TinyGif() {
  const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,    0,    0,    ',', 0, 0, 0,
                                 0,   1,   0,   1,   0,   0,   2, 2, 0x44, 1, 0, 0, ';'};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The picture played into a new 32-bit offscreen, as 0xRRGGBB per pixel, row by row.
std::vector<UInt32> PlayPicture(PicHandle picture, SInt32* width, SInt32* height) {
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  *width = frame.right - frame.left;
  *height = frame.bottom - frame.top;
  OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
  SetGWorld(world, nullptr);
  DrawPicture(picture, &frame);
  SetGWorld(savedPort, savedDevice);
  std::vector<UInt32> out;
  PixMapHandle pm = GetGWorldPixMap(world);
  const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
  for (SInt32 y = 0; y < *height; ++y) {
    for (SInt32 x = 0; x < *width; ++x) {
      const UInt8* p = base + SInt64(y) * GetPixRowBytes(pm) + 4 * x;
      out.push_back((UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]);
    }
  }
  DisposeGWorld(world);
  return out;
}

// How many pixels of the picture at time differ from encoded frame k (-1: no picture).
int MismatchesWithFrame(Movie movie, TimeValue time, int k, int width, int height) {
  PicHandle picture = GetMoviePict(movie, time);
  if (!picture) return -1;
  SInt32 w = 0;
  SInt32 h = 0;
  const std::vector<UInt32> pixels = PlayPicture(picture, &w, &h);
  KillPicture(picture);
  if (w != width || h != height) return -1;
  int bad = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bad += pixels[size_t(y) * width + x] != PatternPixel(k, x, y);
  }
  return bad;
}

std::vector<TimeValue> FrameStarts(Movie movie) {
  std::vector<TimeValue> starts = {0};
  const OSType eyes = VisualMediaCharacteristic;
  for (TimeValue t = 0;;) {
    TimeValue next = 0;
    TimeValue duration = 0;
    GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeIgnoreActiveSegment, 1, &eyes, t, 0x00010000,
                                &next, &duration);
    EXPECT_EQ(GetMoviesError(), noErr);
    if (next < 0) {
      EXPECT_EQ(duration, 0);
      break;
    }
    EXPECT_GT(next, t);
    EXPECT_GT(duration, 0);
    starts.push_back(next);
    t = next;
  }
  return starts;
}

struct ContainerCase {
  const char* container;
  const char* codec;
  const char* name;
};

class MovieContainers : public MoviesTest, public ::testing::WithParamInterface<ContainerCase> {};

// Five frames at 10 a second: starts every 60 units, duration 300, and each picture is exactly the
// frame encoded there, whatever order the times are asked in.
TEST_P(MovieContainers, FramesBoxDurationAndPictures) {
  const ContainerCase c = GetParam();
  MovieSpec spec;
  spec.container = c.container;
  spec.codec = c.codec;
  Movie movie = OpenOk(Make(c.name, spec));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(GetMovieTimeScale(movie), 600);
  EXPECT_EQ(GetMovieDuration(movie), 300);
  Rect box;
  GetMovieBox(movie, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 33);
  EXPECT_EQ(box.bottom, 17);
  EXPECT_EQ(FrameStarts(movie), (std::vector<TimeValue>{0, 60, 120, 180, 240}));
  // Forward, backward, within a frame, at the very end.
  const struct {
    TimeValue time;
    int frame;
  } asks[] = {{0, 0}, {60, 1}, {119, 1}, {240, 4}, {300, 4}, {180, 3}, {0, 0}, {59, 0}, {121, 2}};
  for (const auto& ask : asks) EXPECT_EQ(MismatchesWithFrame(movie, ask.time, ask.frame, 33, 17), 0) << ask.time;
}

INSTANTIATE_TEST_SUITE_P(Lossless, MovieContainers,
                         ::testing::Values(ContainerCase{"matroska", "png", "png.mkv"},
                                           ContainerCase{"mov", "png", "png.mov"},
                                           ContainerCase{"avi", "ffv1", "ffv1.avi"},
                                           ContainerCase{"matroska", "ffv1", "ffv1.mkv"},
                                           ContainerCase{"nut", "ffv1", "ffv1.nut"}),
                         [](const auto& info) { return std::string(info.param.container) + "_" + info.param.codec; });

// The mean difference per colour component between the picture at time and encoded frame k.
double MeanDifference(Movie movie, TimeValue time, int k, int width, int height) {
  PicHandle picture = GetMoviePict(movie, time);
  if (!picture) return 1e9;
  SInt32 w = 0;
  SInt32 h = 0;
  const std::vector<UInt32> pixels = PlayPicture(picture, &w, &h);
  KillPicture(picture);
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const UInt32 got = pixels[size_t(y) * width + x];
      const UInt32 want = PatternPixel(k, x, y);
      for (int shift : {0, 8, 16}) sum += std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF));
    }
  }
  return sum / (3.0 * width * height);
}

// With key frames every 5 frames and B-frames between, every frame asked for in any order is the
// one encoded at that time: the decoder is taken back to the key frame before it and run forward.
TEST_F(MoviesTest, FramesBetweenKeyFramesAreFoundInAnyOrder) {
  MovieSpec spec;
  spec.codec = "mpeg4";
  spec.width = 32;
  spec.height = 16;
  spec.gop = 5;
  spec.bFrames = 2;
  spec.pts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Movie movie = OpenOk(Make("gop.mkv", spec));
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(FrameStarts(movie).size(), 12u);
  std::vector<int> order;
  for (int k = 0; k < 12; ++k) order.push_back(k);
  for (int k = 11; k >= 0; --k) order.push_back(k);
  for (int k : {5, 2, 9, 9, 3, 10, 0, 11, 6}) order.push_back(k);
  for (int k : order) {
    const double own = MeanDifference(movie, k * 60 + 30, k, 32, 16);
    EXPECT_LT(own, 12.0) << "frame " << k;
    for (int other : {k - 1, k + 1}) {
      if (other >= 0 && other < 12) {
        EXPECT_GT(MeanDifference(movie, k * 60 + 30, other, 32, 16), own + 6.0) << k;
      }
    }
  }
}

// Frames 0.4 units apart round to the same time and count as one, the earlier; the last frame
// lasts as the file says, so its start plus its duration is the movie's duration.
TEST_F(MoviesTest, IrregularTimesRoundToTheScaleAndMergeTheLater) {
  MovieSpec spec;
  spec.container = "mov";
  spec.timeBase = 6000;
  spec.pts = {0, 4, 60, 6000};
  spec.lastDuration = 3000;
  Movie movie = OpenOk(Make("irregular.mov", spec));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(FrameStarts(movie), (std::vector<TimeValue>{0, 6, 600}));
  EXPECT_EQ(GetMovieDuration(movie), 900);
  EXPECT_EQ(MismatchesWithFrame(movie, 0, 0, 33, 17), 0);
  EXPECT_EQ(MismatchesWithFrame(movie, 5, 0, 33, 17), 0);
  EXPECT_EQ(MismatchesWithFrame(movie, 6, 2, 33, 17), 0);
  EXPECT_EQ(MismatchesWithFrame(movie, 899, 3, 33, 17), 0);
  TimeValue next = 0;
  TimeValue duration = 0;
  GetMovieNextInterestingTime(movie, nextTimeMediaSample, 0, nullptr, 600, 0x00010000, &next, &duration);
  EXPECT_EQ(next, -1);
  EXPECT_EQ(duration, 0);
  // Backwards from inside the last frame finds its own start, from its start the one before.
  GetMovieNextInterestingTime(movie, nextTimeMediaSample, 0, nullptr, 700, -0x00010000, &next, &duration);
  EXPECT_EQ(next, 600);
  GetMovieNextInterestingTime(movie, nextTimeMediaSample, 0, nullptr, 600, -0x00010000, &next, &duration);
  EXPECT_EQ(next, 6);
  EXPECT_EQ(duration, 594);
}

// Times past 32,768 units and far past 16 bits keep their value.
TEST_F(MoviesTest, LongMovieTimesAreSixtyFourBit) {
  MovieSpec spec;
  spec.container = "nut";
  spec.codec = "ffv1";
  spec.timeBase = 1;
  spec.pts = {0, 100, 4000};
  spec.lastDuration = 1;
  Movie movie = OpenOk(Make("long.nut", spec));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(FrameStarts(movie), (std::vector<TimeValue>{0, 60000, 2400000}));
  // This container keeps no duration for the last frame: it lasts as long as the one before.
  EXPECT_EQ(GetMovieDuration(movie), 2400000 + 2340000);
  EXPECT_EQ(MismatchesWithFrame(movie, 2400000, 2, 33, 17), 0);
  EXPECT_EQ(MismatchesWithFrame(movie, 59999, 0, 33, 17), 0);
}

TEST_F(MoviesTest, TimesOutsideTheMovieAreInvalid) {
  Movie movie = OpenOk(Make("small.mkv", MovieSpec{}));
  ASSERT_NE(movie, nullptr);
  for (TimeValue t : {TimeValue(-1), TimeValue(301), TimeValue(INT64_MAX), TimeValue(INT64_MIN)}) {
    EXPECT_EQ(GetMoviePict(movie, t), nullptr);
    EXPECT_EQ(GetMoviesError(), invalidTime);
    TimeValue next = 0;
    TimeValue duration = 7;
    GetMovieNextInterestingTime(movie, nextTimeMediaSample, 0, nullptr, t, 0x00010000, &next, &duration);
    EXPECT_EQ(GetMoviesError(), invalidTime);
    EXPECT_EQ(next, -1);
    EXPECT_EQ(duration, 0);
  }
  // Other media than pictures are not in the movie.
  const OSType sound = FourCC("ears");
  TimeValue next = 0;
  TimeValue duration = 0;
  GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &sound, 0, 0x00010000, &next, &duration);
  EXPECT_EQ(GetMoviesError(), noErr);
  EXPECT_EQ(next, -1);
}

// A new box scales the pictures and keeps its corner; UpdateMovie draws the current frame there.
TEST_F(MoviesTest, BoxScalesPicturesAndPlacesDrawing) {
  MovieSpec spec;
  spec.width = 8;
  spec.height = 6;
  Movie movie = OpenOk(Make("box.mkv", spec));
  ASSERT_NE(movie, nullptr);
  const Rect box{20, 10, 32, 26};  // top, left, bottom, right: 16 × 12 at (10, 20)
  SetMovieBox(movie, &box);
  Rect got;
  GetMovieBox(movie, &got);
  EXPECT_TRUE(EqualRect(&got, &box));
  PicHandle picture = GetMoviePict(movie, 120);
  ASSERT_NE(picture, nullptr);
  SInt32 w = 0;
  SInt32 h = 0;
  PlayPicture(picture, &w, &h);
  KillPicture(picture);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);

  const Rect bounds{0, 0, 40, 40};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  const Rect small{20, 10, 26, 18};  // back to 8 × 6, at (10, 20)
  SetMovieBox(movie, &small);
  SetMovieGWorld(movie, world, nullptr);
  SetMovieTimeValue(movie, 130);
  EXPECT_EQ(GetMovieTime(movie), 130);
  MoviesTask(movie, 0);
  PixMapHandle pm = GetGWorldPixMap(world);
  const auto pixel = [&](int x, int y) {
    const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + SInt64(y) * GetPixRowBytes(pm) + 4 * x;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  };
  int bad = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) bad += pixel(10 + x, 20 + y) != PatternPixel(2, x, y);
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(pixel(9, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(18, 26), 0xFFFFFFu);
  SetMovieTimeValue(movie, 100000);
  EXPECT_EQ(GetMovieTime(movie), 300);
  DisposeGWorld(world);
}

// Boxes whose sides do not fit a picture's frame are refused and the box stays as it was.
TEST_F(MoviesTest, BoxWithSidesPastTheLimitIsRefused) {
  MovieSpec spec;
  spec.width = 8;
  spec.height = 6;
  Movie movie = OpenOk(Make("bigbox.mkv", spec));
  ASSERT_NE(movie, nullptr);
  const Rect kept{0, 0, 6, 8};
  const struct {
    Rect box;
    OSErr err;
  } cases[] = {
      {{-1, -32768, 5, -1}, noErr},       // 32,767 wide: the largest side
      {{-32768, 0, 0, 8}, paramErr},      // 32,768 high
      {{0, -32768, 6, 32767}, paramErr},  // 65,535 wide
      {{-20000, -20000, 20000, 20000}, paramErr},
      {{0, 8, 6, 0}, paramErr},  // right before left
  };
  for (const auto& c : cases) {
    SetMovieBox(movie, &kept);
    SetMovieBox(movie, &c.box);
    EXPECT_EQ(GetMoviesError(), c.err) << c.box.left << " " << c.box.right;
    Rect got;
    GetMovieBox(movie, &got);
    EXPECT_TRUE(EqualRect(&got, c.err == noErr ? &c.box : &kept));
  }
  // A refused box leaves pictures at the size they had.
  SetMovieBox(movie, &kept);
  const Rect huge{0, -32768, 6, 32767};
  SetMovieBox(movie, &huge);
  PicHandle picture = GetMoviePict(movie, 0);
  ASSERT_NE(picture, nullptr);
  SInt32 w = 0;
  SInt32 h = 0;
  PlayPicture(picture, &w, &h);
  KillPicture(picture);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
}

// Drawing a frame writes exactly the rows asked for: FFmpeg's converters store whole words past the
// last pixel of some sources (a PNG movie decodes to packed RGB), which must not reach the caller's
// memory beyond its last row.
TEST_F(MoviesTest, DrawingAFrameStaysInsideTheCallersPixels) {
  MovieSpec spec;
  spec.width = 7;
  spec.height = 3;
  const std::string path = Make("odd.mkv", spec);
  for (const auto& [width, height] : {std::pair{7, 3}, std::pair{3, 1}, std::pair{5, 2}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    OSErr err = noErr;
    auto source = movies::MovieSource::Open(fd, &err);
    ASSERT_NE(source, nullptr) << err;
    constexpr size_t kGuard = 64;
    const size_t bytes = size_t(width) * height * 4;
    std::vector<UInt8> pixels(bytes + kGuard, 0xCD);
    ASSERT_EQ(source->DrawFrame(0, pixels.data(), width * 4, width, height), noErr);
    size_t touched = 0;
    for (size_t i = bytes; i < pixels.size(); ++i) touched += pixels[i] != 0xCD;
    EXPECT_EQ(touched, 0u);
    if (width == spec.width) {
      int bad = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const UInt8* p = &pixels[size_t(y * width + x) * 4];
          bad += p[0] != 0 || ((UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]) != PatternPixel(0, x, y);
        }
      }
      EXPECT_EQ(bad, 0);
    }
  }
}

// A frame wider than one direct copy of a picture can hold becomes copies side by side.
TEST_F(MoviesTest, WideFramesBecomeSeveralCopies) {
  MovieSpec spec;
  spec.width = 4200;
  spec.height = 2;
  spec.pts = {0, 1};
  Movie movie = OpenOk(Make("wide.mkv", spec));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(MismatchesWithFrame(movie, 60, 1, 4200, 2), 0);
}

TEST_F(MoviesTest, FilesThatAreNoMoviesFailWithTheirCodes) {
  Movie movie = nullptr;
  FSSpec spec{};
  SInt16 ref = 0;
  ASSERT_EQ(FSSpecFromPath(Path("missing.mov").c_str(), &spec), fnfErr);
  EXPECT_EQ(OpenMovieFile(&spec, &ref, 1), fnfErr);
  EXPECT_EQ(ref, 0);
  EXPECT_EQ(CloseMovieFile(0), rfNumErr);
  EXPECT_EQ(NewMovieFromFile(&movie, 12345, nullptr, nullptr, newMovieActive, nullptr), rfNumErr);

  ASSERT_EQ(movietest::WriteAudioOnly(Path("audio.mkv")), "");
  EXPECT_EQ(Open(Path("audio.mkv"), &movie), noMovieFound);
  EXPECT_EQ(movie, nullptr);

  WriteBytes("text.mov", "just some words, not a movie at all\n");
  EXPECT_EQ(Open(Path("text.mov"), &movie), invalidMovie);
  WriteBytes("empty.mov", "");
  EXPECT_EQ(Open(Path("empty.mov"), &movie), invalidMovie);
  WriteBytes("anim.gif", TinyGif());
  EXPECT_EQ(Open(Path("anim.gif"), &movie), invalidMovie);
  EXPECT_EQ(movie, nullptr);

  // A truncated movie holds whatever frames survived, or none; never more than were written.
  const std::string whole = Make("whole.mkv", MovieSpec{});
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t cut : {size_t(16), bytes.size() / 3, bytes.size() / 2, bytes.size() - 5}) {
    WriteBytes("cut.mkv", bytes.substr(0, cut));
    Movie cutMovie = nullptr;
    const OSErr err = Open(Path("cut.mkv"), &cutMovie);
    if (err == noErr) {
      EXPECT_LE(FrameStarts(cutMovie).size(), 5u);
      PicHandle picture = GetMoviePict(cutMovie, GetMovieDuration(cutMovie));
      KillPicture(picture);
    } else {
      EXPECT_EQ(cutMovie, nullptr);
    }
  }
}

// Lists of other files are not followed: a concatenation list or a playlist naming a real movie
// is not a movie itself.
TEST_F(MoviesTest, ReferencesToOtherFilesAreNotFollowed) {
  const std::string real = Make("real.mkv", MovieSpec{});
  WriteBytes("list.ffconcat", "ffconcat version 1.0\nfile '" + real + "'\n");
  WriteBytes("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + real + "\n#EXT-X-ENDLIST\n");
  WriteBytes("list.m3u8.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile://" + real + "\n#EXT-X-ENDLIST\n");
  for (const char* name : {"list.ffconcat", "list.m3u8", "list.m3u8.mov"}) {
    Movie movie = nullptr;
    EXPECT_EQ(Open(Path(name), &movie), invalidMovie) << name;
    EXPECT_FALSE(IsMovieFileAtPath(Path(name).c_str())) << name;
  }
}

// With the movie layer entered, the File Manager types a file holding video 'MooV' and nothing else.
TEST_F(MoviesTest, FileTypeOfMoviesIsMooV) {
  const std::string movie = Make("clip.avi", MovieSpec{.container = "avi", .codec = "ffv1"});
  ASSERT_EQ(movietest::WriteAudioOnly(Path("sound.mkv")), "");
  WriteBytes("anim.gif", TinyGif());
  WriteBytes("notes.txt", "hello");
  const auto typeOf = [&](const std::string& name) {
    FSSpec spec{};
    EXPECT_EQ(FSSpecFromPath(Path(name).c_str(), &spec), noErr);
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
    return info.fdType;
  };
  // A file system keeping the stored type would answer that instead; these files have none.
  EXPECT_EQ(typeOf("clip.avi"), FourCC("MooV"));
  EXPECT_EQ(typeOf("sound.mkv"), FourCC("????"));
  EXPECT_EQ(typeOf("anim.gif"), FourCC("GIFf"));
  EXPECT_EQ(typeOf("notes.txt"), FourCC("????"));
  ExitMovies();
  EXPECT_EQ(typeOf("clip.avi"), FourCC("????"));
  EXPECT_EQ(EnterMovies(), noErr);
}

TEST_F(MoviesTest, MovieOutlivesItsFileAndTheToolbox) {
  FSSpec spec{};
  ASSERT_EQ(FSSpecFromPath(Make("keep.mkv", MovieSpec{}).c_str(), &spec), noErr);
  SInt16 ref = 0;
  ASSERT_EQ(OpenMovieFile(&spec, &ref, 1), noErr);
  EXPECT_EQ(OpenMovieFile(&spec, &ref, 3), permErr);
  ASSERT_EQ(OpenMovieFile(&spec, &ref, 1), noErr);
  Movie movie = nullptr;
  ASSERT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
  mMovies.push_back(movie);
  ExitMovies();  // closes the movie file behind the caller's back
  EXPECT_EQ(CloseMovieFile(ref), rfNumErr);
  std::filesystem::remove(Path("keep.mkv"));
  EXPECT_EQ(MismatchesWithFrame(movie, 240, 4, 33, 17), 0);
  EXPECT_EQ(EnterMovies(), noErr);
}

}  // namespace
