// What the layer import and the movie import take from their files before any frame is inserted:
// the layers of Photoshop documents cut to the document and painted in either mode, and the pictures
// a movie gives for each way of sampling it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ImportFilesSupport.h"
#include "application/actions/KLMovieSamples.h"
#include "application/actions/KLPSDLayerFrames.h"
#include "platform/host/HeadlessHost.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quicktime/QvQuickTime.h"
#include "support/QuickTimeFolderTest.h"
#include "support/TestMovies.h"

using namespace importtest;

namespace {

class ImportSourcesTest : public movietest::QuickTimeFolderTest {
 protected:
  // Each frame as "left,top:picture".
  std::vector<std::string> Layers(const std::string& document, QvPSDLayerBlendMode mode,
                                  const QvRGBColor& background = {255, 255, 255}) {
    KLPSDLayerFrames layers(mode, background);
    std::vector<std::string> out;
    for (KLPSDLayerFrame& f : layers.Read(WriteFileAt(mFolder / "doc.psd", document))) {
      out.push_back(std::to_string(f.left) + "," + std::to_string(f.top) + ":" + Letters(*f.image));
    }
    return out;
  }

};

// A 6 x 4 document: a red ground; a green layer whose right column is clear; a blue one reaching
// two columns and two rows past the document's corner.
const std::vector<PSDLayer> kThreeLayers = {
    {0, 0, 6, 4, "RRRRRR/RRRRRR/RRRRRR/RRRRRR"},
    {1, 1, 4, 3, "GGG/GGG", "990/990"},
    {4, 2, 8, 6, "BBBB/BBBB/BBBB/BBBB"},
};

}  // namespace

TEST_F(ImportSourcesTest, CumulativeFramesShowEveryLayerUpToTheirsCutToTheirOwnPlace) {
  EXPECT_EQ(Layers(PSDDocument(6, 4, kThreeLayers), kQvPSDCumulative),
            (std::vector<std::string>{"0,0:RRRRRR/RRRRRR/RRRRRR/RRRRRR", "1,1:GGR/GGR", "4,2:BB/BB"}));
}

TEST_F(ImportSourcesTest, SeparateFramesShowOneLayerOverTheBackground) {
  EXPECT_EQ(Layers(PSDDocument(6, 4, kThreeLayers), kQvPSDSeparate, {255, 255, 0}),
            (std::vector<std::string>{"0,0:RRRRRR/RRRRRR/RRRRRR/RRRRRR", "1,1:GGY/GGY", "4,2:BB/BB"}));
}

TEST_F(ImportSourcesTest, EveryLayerIsCutToTheDocumentAndLayersOutsideItGiveNoFrame) {
  const std::vector<PSDLayer> layers = {
      // The first layer too is cut: it starts above and left of the document.
      {-2, -1, 3, 2, "RRGGG/RRGGG/RRBBB"},
      {6, 0, 8, 2, "YY/YY"},      // right of the document
      {-3, -3, -1, -1, "YY/YY"},  // above and left of it
      {0, 3, 2, 5, "BB/BB", "99/99"},
  };
  for (QvPSDLayerBlendMode mode : {kQvPSDCumulative, kQvPSDSeparate}) {
    EXPECT_EQ(Layers(PSDDocument(6, 4, layers), mode), (std::vector<std::string>{"0,0:GGG/BBB", "0,3:BB"}))
        << int(mode);
  }
}

TEST_F(ImportSourcesTest, AHugeDocumentSizeClaimedByASmallFileIsRefusedBeforeAnythingIsMade) {
  // 30000 x 30000 claimed around one pixel: the picture the layers are painted on would take 2.7 GB.
  std::string document = PSDDocument(1, 1, {{0, 0, 1, 1, "R"}});
  for (size_t at : {14, 18}) document.replace(at, 4, std::string("\0\0\x75\x30", 4));
  KLPSDLayerFrames layers(kQvPSDCumulative, {0, 0, 0});
  try {
    layers.Read(WriteFileAt(mFolder / "huge.psd", document));
    ADD_FAILURE() << "read";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), u32(kQvErrTooLarge));
  }
}

TEST_F(ImportSourcesTest, LayerMasksArePlacedAtTheirOwnRectangle) {
  // A yellow layer over the left four columns whose mask covers columns 2 to 5: where the mask does
  // not reach, its default colour (clear) holds, so the black ground shows.
  PSDLayer masked{0, 0, 4, 2, "YYYY/YYYY"};
  masked.maskLeft = 2, masked.maskTop = 0, masked.maskRight = 6, masked.maskBottom = 2;
  masked.mask = "9999/9099";
  EXPECT_EQ(Layers(PSDDocument(6, 2, {masked}), kQvPSDCumulative), (std::vector<std::string>{"0,0:KKYY/KKYK"}));

  // With opacity as well, the two multiply; a default colour of opaque lets the layer show outside
  // the mask's rectangle.
  PSDLayer both = masked;
  both.opacity = "9999/0999";
  both.maskDefault = 255;
  both.maskLeft = 0, both.maskRight = 4;
  both.mask = "9990/9999";
  EXPECT_EQ(Layers(PSDDocument(6, 2, {both}), kQvPSDCumulative), (std::vector<std::string>{"0,0:YYYK/KYYY"}));
  // The separate mode shows the layer through its opacity only.
  EXPECT_EQ(Layers(PSDDocument(6, 2, {both}), kQvPSDSeparate), (std::vector<std::string>{"0,0:YYYY/WYYY"}));
}

TEST_F(ImportSourcesTest, GreyLayersBecomeIndexedAndDocumentsWithoutLayersGiveTheirFlattenedImage) {
  KLPSDLayerFrames grey(kQvPSDSeparate, {0, 0, 0});
  std::vector<KLPSDLayerFrame> frames =
      grey.Read(WriteFileAt(mFolder / "grey.psd", PSDDocument(3, 1, {{0, 0, 3, 1, "159"}}, true)));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(dynamic_cast<QvIndexedImage*>(frames[0].image.get()), nullptr);
  EXPECT_EQ(Letters(*frames[0].image), "15W");

  KLPSDLayerFrames flat(kQvPSDCumulative, {0, 0, 0});
  frames = flat.Read(WriteFileAt(mFolder / "flat.psd", PSDDocument(4, 2, {}, false, 'G')));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(flat.GetLayerCount(), 0u);
  EXPECT_EQ(frames[0].left, 0);
  EXPECT_EQ(Letters(*frames[0].image), "GGGG/GGGG");
}

TEST_F(ImportSourcesTest, AFileThatIsNoPhotoshopDocumentIsRefused) {
  KLPSDLayerFrames layers(kQvPSDCumulative, {0, 0, 0});
  try {
    layers.Read(WriteFileAt(mFolder / "not.psd", "GIF89a" + std::string(60, '\0')));
    ADD_FAILURE() << "read";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrFormat);
  }
}

namespace {

// A movie of ten 33 x 17 frames, one every tenth of a second (60 time units).
class MovieSamplesTest : public ImportSourcesTest {
 protected:
  void SetUp() override {
    ImportSourcesTest::SetUp();
    movietest::MovieSpec spec;
    spec.pts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(movietest::WriteMovie((mFolder / "ten.mkv").string(), spec), "");
    mMovie.MovieFromFile(LocationOf(mFolder / "ten.mkv"));
  }

  // Which of the movie's frames each sample shows, by its pattern.
  static std::vector<int> Shown(KLMovieSamples& samples, const std::vector<u32>& indices) {
    std::vector<int> shown;
    for (u32 i : indices) {
      std::unique_ptr<QvRGBImage> image(samples.GetMovieImage(i));
      u8 rgb[3] = {};
      image->DrawAsRGB(QvUnsRect32{5, 3, 4, 6}, QvUnsPoint32{0, 0}, 3, 3, 0, 1, 2, rgb);
      const u32 pixel = (u32(rgb[0]) << 16) | (u32(rgb[1]) << 8) | rgb[2];
      int frame = -1;
      for (int k = 0; k < 10; ++k) {
        if (movietest::PatternPixel(k, 5, 3) == pixel) frame = k;
      }
      shown.push_back(frame);
    }
    return shown;
  }

  QvQuickTime mMovie;
};

}  // namespace

TEST_F(MovieSamplesTest, EveryNthFrameStepsThroughTheVisualFrames) {
  KLMovieSamples every3(mMovie, kQvQTEveryNthFrame, 3);
  EXPECT_EQ(every3.GetNumberOfFrames(), 3u);
  EXPECT_EQ(Shown(every3, {0, 1, 2}), (std::vector<int>{0, 3, 6}));
  // Out of order too.
  EXPECT_EQ(Shown(every3, {2, 0, 1}), (std::vector<int>{6, 0, 3}));
  KLMovieSamples every1(mMovie, kQvQTEveryNthFrame, 1);
  EXPECT_EQ(every1.GetNumberOfFrames(), 10u);
  EXPECT_EQ(Shown(every1, {9}), (std::vector<int>{9}));
}

TEST_F(MovieSamplesTest, SamplesSpreadFromTheStartToTheEnd) {
  KLMovieSamples four(mMovie, kQvQTSpreadSamples, 4);
  EXPECT_EQ(four.GetNumberOfFrames(), 4u);
  // At 0, 200, 400 and 600 of 600 time units: the last sample shows the last frame.
  EXPECT_EQ(Shown(four, {0, 1, 2, 3}), (std::vector<int>{0, 3, 6, 9}));
  KLMovieSamples one(mMovie, kQvQTSpreadSamples, 1);
  EXPECT_EQ(Shown(one, {0}), (std::vector<int>{0}));
}

TEST_F(MovieSamplesTest, EachSampleIsShownForItsShareOfTheMovie) {
  // 1.00 s. Spread samples share it evenly, each rounded where it ends; every Nth frame runs from its
  // frame to the next sample's, the last to the end of the movie.
  struct Case {
    QvQTSamplingType sampling;
    u32 count;
    std::vector<u16> delays;
  } const cases[] = {
      {kQvQTSpreadSamples, 4, {25, 25, 25, 25}},
      {kQvQTSpreadSamples, 3, {33, 34, 33}},
      {kQvQTSpreadSamples, 1, {100}},
      {kQvQTEveryNthFrame, 3, {30, 30, 40}},
      {kQvQTEveryNthFrame, 4, {40, 60}},
      {kQvQTEveryNthFrame, 1, std::vector<u16>(10, 10)},
  };
  for (const Case& c : cases) {
    KLMovieSamples samples(mMovie, c.sampling, c.count);
    EXPECT_EQ(samples.GetDelays(), c.delays) << int(c.sampling) << " " << c.count;
  }
  // Taken between pictures, the delays do not disturb the walk through the movie.
  KLMovieSamples every3(mMovie, kQvQTEveryNthFrame, 3);
  EXPECT_EQ(Shown(every3, {0}), (std::vector<int>{0}));
  EXPECT_EQ(every3.GetDelays().size(), 3u);
  EXPECT_EQ(Shown(every3, {1, 2}), (std::vector<int>{3, 6}));
}

TEST_F(MovieSamplesTest, NothingToSampleAndSteppingPastTheEndAreRefused) {
  for (QvQTSamplingType sampling : {kQvQTSpreadSamples, kQvQTEveryNthFrame}) {
    try {
      KLMovieSamples none(mMovie, sampling, 0);
      ADD_FAILURE() << "a count of 0 for sampling " << int(sampling);
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrParam);
    }
  }
  KLMovieSamples every4(mMovie, kQvQTEveryNthFrame, 4);
  EXPECT_EQ(every4.GetNumberOfFrames(), 2u);
  try {
    delete every4.GetMovieImage(3);  // frame 12 of 10
    ADD_FAILURE() << "stepped past the last frame";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrData);
  }
}
