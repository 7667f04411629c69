/*
 * Tests for the movie wrapper. The fixture writes small synthetic movies into its folder and opens
 * them through Mac-style file locations. The tests then check frame times, duration in units and
 * in fixed-point seconds, dimensions, decoded pixels against a known pattern, movie-box geometry,
 * error codes for unreadable files, and handing a movie from one holder to another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quicktime/QvQuickTime.h"
#include "support/QuickTimeFolderTest.h"
#include "support/TestMovies.h"

namespace {

using movietest::MovieSpec;

class QvQuickTimeTest : public movietest::QuickTimeFolderTest {
 protected:
  QvFileLocation Location(const std::string& name) const {
    FSSpec spec{};
    FSSpecFromPath((mFolder / name).c_str(), &spec);
    return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("MooV"), 0).GetLocation();
  }
  // WriteMovie answers an empty string on success and its error text otherwise. The location is
  // made either way, so a failed write shows up when the movie is opened.
  QvFileLocation Make(const std::string& name, const MovieSpec& spec) {
    EXPECT_EQ(movietest::WriteMovie((mFolder / name).string(), spec), "");
    return Location(name);
  }

};

// Draws a rectangle covering only pixel (x, y) into a three-byte buffer and packs it as 0xRRGGBB:
// bytes {0x12, 0x34, 0x56} give 0x123456.
u32 RGBAt(QvRGBImage& image, u32 x, u32 y) {
  u8 rgb[3] = {};
  image.DrawAsRGB(QvUnsRect32{x, y, y + 1, x + 1}, QvUnsPoint32{0, 0}, 3, 3, 0, 1, 2, rgb);
  return (u32(rgb[0]) << 16) | (u32(rgb[1]) << 8) | rgb[2];
}

// The default spec gives five frames 60 units apart at 600 units a second, which is 0.1 s each.
TEST_F(QvQuickTimeTest, FramesTimesSizeAndPictures) {
  QvQuickTime movie;
  movie.MovieFromFile(Make("five.mkv", MovieSpec{}));
  ASSERT_NE(movie.GetMovie(), nullptr);
  EXPECT_TRUE(QvQuickTime::IsInstalled());
  EXPECT_EQ(movie.GetVisualFrameCount(), 5u);
  std::vector<u64> times = {movie.FindFirstVisualFrame()};
  // The cap of 10 ends the loop even if kNoVisualFrame never comes.
  while (times.size() < 10) {
    const u64 next = movie.FindNextVisualFrame(times.back());
    if (next == QvQuickTime::kNoVisualFrame) break;
    times.push_back(next);
  }
  EXPECT_EQ(times, (std::vector<u64>{0, 60, 120, 180, 240}));
  // Time 299 lies inside the last frame, so there is no next frame.
  EXPECT_EQ(movie.FindNextVisualFrame(299), QvQuickTime::kNoVisualFrame);
  EXPECT_EQ(movie.GetMovieDurationInTimeUnits(), 300u);
  EXPECT_EQ(movie.GetTimeUnitsPerSecond(), 600u);
  // Seconds are 16.16 fixed point: 300 / 600 = 0.5, which is 0x8000.
  EXPECT_EQ(movie.GetMovieDurationInSeconds(), 0x00008000);
  QvUnsPoint32 size{};
  movie.GetVisualDimensions(size);
  EXPECT_EQ(size.h, 33u);
  EXPECT_EQ(size.v, 17u);

  // Each time is 10 units into frame k, and the out-of-order sequence 3, 0, 4 makes the decoder
  // seek backwards.
  for (u32 k : {3u, 0u, 4u}) {
    std::unique_ptr<QvRGBImage> image(movie.GetVisualFrameAsRGBImage(k * 60 + 10));
    ASSERT_EQ(image->GetWidth(), 33u);
    ASSERT_EQ(image->GetHeight(), 17u);
    int bad = 0;
    for (u32 y = 0; y < 17; ++y) {
      // Counts the pixels that differ from the pattern drawn for frame k, so one failure reports
      // the whole frame.
      for (u32 x = 0; x < 33; ++x) bad += RGBAt(*image, x, y) != movietest::PatternPixel(int(k), int(x), int(y));
    }
    EXPECT_EQ(bad, 0) << k;
  }
  try {
    // Time 301 is past the 300-unit duration and raises kQvErrData; the delete frees a picture in
    // case one is returned.
    delete movie.GetVisualFrameAsRGBImage(301);
    ADD_FAILURE() << "a time past the end gave a picture";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrData);
  }
  try {
    // A time of 2^63 is refused with kQvErrData.
    movie.FindNextVisualFrame(u64(1) << 63);
    ADD_FAILURE();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrData);
  }
}

TEST_F(QvQuickTimeTest, BoxMovesAndResizesFromItsCorner) {
  QvQuickTime movie;
  movie.MovieFromFile(Make("box.mov", MovieSpec{.container = "mov"}));
  // With origin (10, 20) and size 100 x 50, the box runs from 10 to 110 across and from 20 to 70
  // down.
  movie.SetVisualOrigin(QvIntPoint32{10, 20});
  movie.SetVisualDimensions(QvUnsPoint32{100, 50});
  Rect box{};
  GetMovieBox(movie.GetMovie(), &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 110);
  EXPECT_EQ(box.bottom, 70);
  QvIntPoint32 origin{};
  movie.GetVisualOrigin(origin);
  EXPECT_EQ(origin.h, 10);
  EXPECT_EQ(origin.v, 20);
  // The frame is rendered at the box size, not at the movie's own 33 x 17.
  std::unique_ptr<QvRGBImage> image(movie.GetVisualFrameAsRGBImage(0));
  EXPECT_EQ(image->GetWidth(), 100u);
  EXPECT_EQ(image->GetHeight(), 50u);
  // A box edge past 16 bits is refused, and the box stays as it was.
  EXPECT_THROW(movie.SetVisualDimensions(QvUnsPoint32{40000, 10}), QvErrorCode);
  QvUnsPoint32 size{};
  movie.GetVisualDimensions(size);
  // The refused width of 40000 left the earlier 100 in place.
  EXPECT_EQ(size.h, 100u);
}

// Durations of 32,768 units and more keep their value in seconds instead of wrapping negative.
TEST_F(QvQuickTimeTest, LongDurationsInSeconds) {
  QvQuickTime movie;
  MovieSpec spec;
  spec.container = "mov";
  // Frame times are in tenths of a second here: 546 means 54.6 s, which is 32,760 units at 600 a
  // second.
  spec.timeBase = 10;
  spec.pts = {0, 546};  // the second frame starts at 54.6 s = 32,760 units and lasts 0.1 s
  movie.MovieFromFile(Make("long.mov", spec));
  // The last frame's start of 32,760 plus its 60 units gives 32,820.
  EXPECT_EQ(movie.GetMovieDurationInTimeUnits(), 32820u);
  // 32,820 × 65,536 is past 2^31, so the expected value is worked out in 64 bits. Adding 300 (half
  // of 600) rounds to the nearest step, about 54.7 s.
  EXPECT_EQ(movie.GetMovieDurationInSeconds(), Fixed((32820LL * 65536 + 300) / 600));
  EXPECT_GT(movie.GetMovieDurationInSeconds(), 0);
  EXPECT_EQ(movie.GetVisualFrameCount(), 2u);
}

// Each of three inputs must raise kQvErrIO: a missing file, a text file, and a file holding only
// audio. After the failure the holder has no movie, and asking it for frames throws.
TEST_F(QvQuickTimeTest, FilesWithoutAMovieRaiseSeven) {
  std::ofstream(mFolder / "words.mov") << "no movie in here";
  ASSERT_EQ(movietest::WriteAudioOnly((mFolder / "sound.mkv").string()), "");
  for (const char* name : {"missing.mov", "words.mov", "sound.mkv"}) {
    QvQuickTime movie;
    try {
      movie.MovieFromFile(Location(name));
      ADD_FAILURE() << name;
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrIO) << name;
    }
    EXPECT_EQ(movie.GetMovie(), nullptr);
    EXPECT_THROW(movie.GetVisualFrameCount(), QvErrorCode);
  }
}

TEST_F(QvQuickTimeTest, HoldersHandTheMovieOn) {
  QvQuickTime opener;
  opener.MovieFromFile(Make("clip.mkv", MovieSpec{}));
  // OrphanMovie hands the movie out and clears the holder, so deleting the opener leaves the movie
  // alive.
  Movie movie = opener.OrphanMovie();
  EXPECT_EQ(opener.GetMovie(), nullptr);
  // A holder made from a Movie takes it over, and DeleteMovie empties it again.
  QvQuickTime action(movie);
  EXPECT_EQ(action.GetMovie(), movie);
  EXPECT_EQ(action.GetVisualFrameCount(), 5u);
  action.DeleteMovie();
  EXPECT_EQ(action.GetMovie(), nullptr);
  // A second DeleteMovie on an empty holder must not throw.
  action.DeleteMovie();
}

}  // namespace
