/*
 * Checks the atom-container calls, the list of two-source transition effects, the choice written
 * into a description, each effect's renderer on in-memory pictures, and the image-sequence chain
 * that drives a transition. Atom tests build containers with QTInsertChild and read them back by
 * index, id and data pointer. Rendering tests compare RenderVideoEffect output with solid or
 * patterned 32-bit pictures at chosen times from 0 to 1. The sequence test runs on a headless
 * host: it begins a sequence, adds two data sources with their data and a time base, then asks for
 * frames, and shows that a frame is refused while any of these is missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/movies/ImageCompression.h"
#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// An atom container that is disposed of at the end of the scope.
struct Container {
  // A failed creation is only an expectation failure, so the test goes on with h left null.
  Container() { EXPECT_EQ(QTNewAtomContainer(&h), noErr); }
  ~Container() { QTDisposeAtomContainer(h); }
  QTAtomContainer h = nullptr;
};

// Gives "<error>" as text instead of failing, so a missing or dataless atom shows up as a string
// mismatch in the comparing EXPECT_EQ. The length comes from the atom, so the data needs no
// terminator.
std::string DataOf(QTAtomContainer c, QTAtom atom) {
  SInt32 size = -1;
  Ptr data = nullptr;
  if (QTGetAtomDataPtr(c, atom, &size, &data) != noErr) return "<error>";
  return std::string(data, size_t(size));
}

TEST(AtomContainers, InsertFindAndCount) {
  Container c;
  QTAtom first = 0;
  // Index 0 adds after the existing atoms of the type, as the later index checks show.
  ASSERT_EQ(QTInsertChild(c.h, kParentAtomIsContainer, FourCC("src "), 1, 0, 4, "srcA", &first), noErr);
  QTAtom second = 0;
  ASSERT_EQ(QTInsertChild(c.h, kParentAtomIsContainer, FourCC("src "), 2, 0, 4, "srcB", &second), noErr);
  EXPECT_NE(first, 0);
  EXPECT_EQ(QTCountChildrenOfType(c.h, kParentAtomIsContainer, FourCC("src ")), 2);
  // The same type and id again is refused; another type may use the id.
  EXPECT_EQ(QTInsertChild(c.h, kParentAtomIsContainer, FourCC("src "), 2, 0, 4, "srcC", nullptr), paramErr);
  ASSERT_EQ(QTInsertChild(c.h, kParentAtomIsContainer, FourCC("what"), 2, 0, 4, "xfad", nullptr), noErr);
  // Id 0 takes the next free id; index 1 puts the atom first of its type.
  QTAtom front = 0;
  // After this the 'src ' atoms run new (id 3), srcA (id 1), srcB (id 2): id 0 picked 3 because 1
  // and 2 are taken, and srcB moves to index 3.
  ASSERT_EQ(QTInsertChild(c.h, kParentAtomIsContainer, FourCC("src "), 0, 1, 3, "new", &front), noErr);
  QTAtomID id = 0;
  QTAtom found = QTFindChildByIndex(c.h, kParentAtomIsContainer, FourCC("src "), 1, &id);
  EXPECT_EQ(found, front);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(DataOf(c.h, found), "new");
  SInt16 index = 0;
  found = QTFindChildByID(c.h, kParentAtomIsContainer, FourCC("src "), 2, &index);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(DataOf(c.h, found), "srcB");
  EXPECT_EQ(DataOf(c.h, QTFindChildByIndex(c.h, 0, FourCC("what"), 1, nullptr)), "xfad");
  // Not there: atom 0 and id or index 0.
  EXPECT_EQ(QTFindChildByIndex(c.h, 0, FourCC("src "), 4, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(QTFindChildByID(c.h, 0, FourCC("zzzz"), 1, &index), 0);
  EXPECT_EQ(index, 0);
  // An insert index beyond the three 'src ' atoms present is refused rather than placed at the
  // end.
  EXPECT_EQ(QTInsertChild(c.h, 0, FourCC("src "), 9, 6, 0, nullptr, nullptr), paramErr);
  // The container and parents of atoms hold no data.
  SInt32 size = 0;
  Ptr data = nullptr;
  EXPECT_EQ(QTGetAtomDataPtr(c.h, kParentAtomIsContainer, &size, &data), paramErr);
  // 7 is no atom offset in this container, which gives invalidAtomErr, distinct from the paramErr
  // for the container itself.
  EXPECT_EQ(QTGetAtomDataPtr(c.h, 7, &size, &data), invalidAtomErr);
  const QTAtom withData = QTFindChildByID(c.h, 0, FourCC("src "), 1, nullptr);
  // An atom that holds data cannot become a parent, the counterpart of parents holding no data.
  EXPECT_EQ(QTInsertChild(c.h, withData, FourCC("kid "), 1, 0, 0, nullptr, nullptr), paramErr);
}

TEST(AtomContainers, NestedAtomsKeepTheirParentsConsistent) {
  Container c;
  QTAtom parent = 0;
  // Size 0 with null data makes an empty atom that can take children; the 'tail' after it checks
  // that growing the parent keeps a later sibling readable.
  ASSERT_EQ(QTInsertChild(c.h, 0, FourCC("parm"), 1, 0, 0, nullptr, &parent), noErr);
  ASSERT_EQ(QTInsertChild(c.h, 0, FourCC("tail"), 1, 0, 2, "zz", nullptr), noErr);
  QTAtom kid = 0;
  ASSERT_EQ(QTInsertChild(c.h, parent, FourCC("kid "), 1, 0, 5, "hello", &kid), noErr);
  ASSERT_EQ(QTInsertChild(c.h, parent, FourCC("kid "), 2, 0, 2, "hi", nullptr), noErr);
  EXPECT_EQ(QTCountChildrenOfType(c.h, parent, FourCC("kid ")), 2);
  EXPECT_EQ(DataOf(c.h, QTFindChildByID(c.h, parent, FourCC("kid "), 2, nullptr)), "hi");
  EXPECT_EQ(DataOf(c.h, QTFindChildByIndex(c.h, 0, FourCC("tail"), 1, nullptr)), "zz");
  QTAtomType type = 0;
  QTAtomID id = 0;
  EXPECT_EQ(QTGetAtomTypeAndID(c.h, kid, &type, &id), noErr);
  EXPECT_EQ(type, FourCC("kid "));
  char buffer[8] = {};
  SInt32 got = 0;
  // With the flag true an 8-byte buffer takes the 5 bytes; with it false the sizes must match, so
  // 8 against 5 is refused.
  EXPECT_EQ(QTCopyAtomDataToPtr(c.h, kid, true, 8, buffer, &got), noErr);
  EXPECT_EQ(got, 5);
  EXPECT_EQ(QTCopyAtomDataToPtr(c.h, kid, false, 8, buffer, &got), paramErr);
}

// Containers that do not add up are read as far as they are sound, never past the handle.
TEST(AtomContainers, DamagedContainersAreReadSafely) {
  Container c;
  ASSERT_EQ(QTInsertChild(c.h, 0, FourCC("what"), 1, 0, 4, "xfad", nullptr), noErr);
  const Size whole = GetHandleSize(c.h);
  // Every truncation, from 0 bytes to one short of the whole, goes into a fresh handle, and each
  // must fail both to read the choice and to take a new child.
  for (Size cut = 0; cut < whole; ++cut) {
    Handle copy = nullptr;
    ASSERT_EQ(PtrToHand(*c.h, &copy, cut), noErr);
    OSType type = 0;
    EXPECT_NE(ReadEffectChoice(copy, &type), noErr) << cut;
    EXPECT_NE(QTInsertChild(copy, 0, FourCC("src "), 1, 0, 4, "srcA", nullptr), noErr) << cut;
    DisposeHandle(copy);
  }
  // A child whose size claims more than its parent holds.
  auto* bytes = reinterpret_cast<UInt8*>(*c.h);
  // After this byte is raised the 'what' atom is no longer found, and inserting reports
  // invalidAtomContainerErr instead of writing into the damaged container.
  bytes[20 + 3] = 0xFF;
  EXPECT_EQ(QTFindChildByIndex(c.h, 0, FourCC("what"), 1, nullptr), 0);
  EXPECT_EQ(QTInsertChild(c.h, 0, FourCC("src "), 1, 0, 4, "srcA", nullptr), invalidAtomContainerErr);
}

TEST(VideoEffectsList, NamesAndTypesOfEveryTransition) {
  QTAtomContainer list = nullptr;
  // Asks for effects taking at least and at most two sources; the later call with 0 and 1 gets an
  // empty list.
  ASSERT_EQ(QTGetEffectsList(&list, 2, 2, 0), noErr);
  const SInt16 count = QTCountChildrenOfType(list, 0, kEffectListTypeAtom);
  EXPECT_GE(count, 8);
  EXPECT_EQ(size_t(count), VideoEffects().size());
  EXPECT_EQ(QTCountChildrenOfType(list, 0, kEffectListNameAtom), count);
  std::vector<std::string> names;
  for (SInt16 i = 1; i <= count; ++i) {
    // Type and name atoms share ids 1 to count, so id i pairs a type with its name.
    const std::string type = DataOf(list, QTFindChildByID(list, 0, kEffectListTypeAtom, i, nullptr));
    ASSERT_EQ(type.size(), 4u);
    // The four data bytes are joined big-endian into the OSType.
    const OSType code = (OSType(UInt8(type[0])) << 24) | (OSType(UInt8(type[1])) << 16) |
                        (OSType(UInt8(type[2])) << 8) | UInt8(type[3]);
    ASSERT_NE(FindVideoEffect(code), nullptr);
    EXPECT_EQ(DataOf(list, QTFindChildByID(list, 0, kEffectListNameAtom, i, nullptr)), FindVideoEffect(code)->name);
    names.push_back(FindVideoEffect(code)->name);
  }
  for (const char* expected : {"Cross Fade", "Dissolve", "Wipe Right", "Wipe Left", "Wipe Down", "Wipe Up", "Push",
                               "Slide", "Iris Circle", "Iris Rectangle", "Zoom", "Radial Wipe"}) {
    // Each expected name must appear somewhere in the list; their order is not checked.
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  QTDisposeAtomContainer(list);
  // No effect of ours takes one source only.
  ASSERT_EQ(QTGetEffectsList(&list, 0, 1, 0), noErr);
  EXPECT_EQ(QTCountChildrenOfType(list, 0, kEffectListTypeAtom), 0);
  QTDisposeAtomContainer(list);
}

TEST(VideoEffectsList, ChoiceIsWrittenAndReadBack) {
  Container c;
  OSType type = 0;
  // An empty container holds no choice to read.
  EXPECT_EQ(ReadEffectChoice(c.h, &type), paramErr);
  EXPECT_EQ(WriteEffectChoice(c.h, kEffectPush), noErr);
  // Writing a second time replaces the 'what' atom instead of adding another, as the count of 1
  // checks.
  EXPECT_EQ(WriteEffectChoice(c.h, kEffectZoom), noErr);
  EXPECT_EQ(QTCountChildrenOfType(c.h, 0, kEffectTypeAtom), 1);
  EXPECT_EQ(ReadEffectChoice(c.h, &type), noErr);
  EXPECT_EQ(type, kEffectZoom);
  EXPECT_EQ(DataOf(c.h, QTFindChildByIndex(c.h, 0, kEffectTypeAtom, 1, nullptr)), "zoom");
  // A type that names no effect is refused.
  EXPECT_EQ(WriteEffectChoice(c.h, FourCC("none")), paramErr);
}

// A 32-bit picture in memory.
struct Picture32 {
  // Each pixel is 4 bytes, a zero byte then red, green and blue, with rows exactly width × 4 bytes
  // apart, the rowBytes that Pixels hands to EffectPixels.
  Picture32(SInt32 w, SInt32 h, UInt32 (*colour)(SInt32, SInt32)) : width(w), height(h), bytes(size_t(w) * h * 4) {
    for (SInt32 y = 0; y < h; ++y) {
      for (SInt32 x = 0; x < w; ++x) Set(x, y, colour(x, y));
    }
  }
  void Set(SInt32 x, SInt32 y, UInt32 c) {
    UInt8* p = &bytes[(size_t(y) * width + x) * 4];
    p[0] = 0;
    p[1] = UInt8(c >> 16);
    p[2] = UInt8(c >> 8);
    p[3] = UInt8(c);
  }
  UInt32 At(SInt32 x, SInt32 y) const {
    const UInt8* p = &bytes[(size_t(y) * width + x) * 4];
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }
  // The EffectPixels points into bytes, so it holds only while this Picture32 lives and the vector
  // keeps its size.
  EffectPixels Pixels() { return EffectPixels{bytes.data(), width * 4, width, height}; }
  SInt32 width;
  SInt32 height;
  std::vector<UInt8> bytes;
};

UInt32 Red(SInt32, SInt32) { return 0xFF0000; }
UInt32 Blue(SInt32, SInt32) { return 0x0000FF; }
UInt32 Grey(SInt32, SInt32) { return 0x808080; }
// In the 40-wide, up to 30-high pictures used here x × 6 reaches 234 and y × 8 reaches 232, so
// each term stays inside its byte.
UInt32 PatternA(SInt32 x, SInt32 y) { return UInt32(x * 6) << 16 | UInt32(y * 8) << 8 | 0x10; }
UInt32 PatternB(SInt32 x, SInt32 y) { return UInt32(y * 8) << 16 | 0x2000 | UInt32(x * 6); }

// Mean distance per component between two pictures.
double Distance(const Picture32& p, UInt32 (*colour)(SInt32, SInt32)) {
  // Sums the absolute difference of each of the three colour bytes and divides by 3 × width ×
  // height, so 0 means identical and 255 is the largest.
  double sum = 0;
  for (SInt32 y = 0; y < p.height; ++y) {
    for (SInt32 x = 0; x < p.width; ++x) {
      const UInt32 a = p.At(x, y);
      const UInt32 b = colour(x, y);
      for (int shift : {0, 8, 16}) sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    }
  }
  return sum / (3.0 * p.width * p.height);
}

class EachEffect : public ::testing::TestWithParam<VideoEffect> {};

// At t = 0 every effect shows source A exactly; as t grows the picture only comes closer to B,
// and just before the end it is almost all B.
TEST_P(EachEffect, StartsAtAAndApproachesB) {
  // out starts grey, so a renderer that left pixels unwritten would fail the byte-for-byte
  // comparison with a at t = 0.
  const VideoEffect effect = GetParam();
  Picture32 a(40, 30, PatternA);
  Picture32 b(40, 30, Blue);
  Picture32 out(40, 30, Grey);
  ASSERT_TRUE(RenderVideoEffect(effect.type, a.Pixels(), b.Pixels(), out.Pixels(), 0.0));
  EXPECT_EQ(out.bytes, a.bytes);
  const double start = Distance(out, Blue);
  double last = start;
  for (double t : {0.1, 0.25, 0.4, 0.5, 0.65, 0.8, 0.9, 0.99}) {
    ASSERT_TRUE(RenderVideoEffect(effect.type, a.Pixels(), b.Pixels(), out.Pixels(), t));
    const double now = Distance(out, Blue);
    // Distance to blue may not grow from one t to the next, with 1e-9 of slack for rounding; at
    // 0.99 it must be under a tenth of the start and at 1.0 exactly zero.
    EXPECT_LE(now, last + 1e-9) << effect.name << " at " << t;
    last = now;
  }
  EXPECT_LT(last, start * 0.1) << effect.name;
  ASSERT_TRUE(RenderVideoEffect(effect.type, a.Pixels(), b.Pixels(), out.Pixels(), 1.0));
  EXPECT_EQ(Distance(out, Blue), 0.0) << effect.name;
}

// Each test is named after its effect with spaces dropped, so "Cross Fade" becomes CrossFade.
INSTANTIATE_TEST_SUITE_P(Transitions, EachEffect, ::testing::ValuesIn(VideoEffects().begin(), VideoEffects().end()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

// Where the edge of a wipe or a push lies, pixel for pixel.
TEST(VideoEffectsRendering, EdgesMoveByWholePixels) {
  Picture32 a(40, 10, PatternA);
  Picture32 b(40, 10, PatternB);
  Picture32 out(40, 10, Grey);
  // At t = 0.5 on 40 columns the wipe's edge is at column 20: columns 0 to 19 show B.
  ASSERT_TRUE(RenderVideoEffect(kEffectWipeRight, a.Pixels(), b.Pixels(), out.Pixels(), 0.5));
  for (SInt32 x = 0; x < 40; ++x) EXPECT_EQ(out.At(x, 3), x < 20 ? PatternB(x, 3) : PatternA(x, 3)) << x;
  // Wipe up at 0.3 on 10 rows covers 3 rows from the bottom, rows 7 to 9.
  ASSERT_TRUE(RenderVideoEffect(kEffectWipeUp, a.Pixels(), b.Pixels(), out.Pixels(), 0.3));
  for (SInt32 y = 0; y < 10; ++y) EXPECT_EQ(out.At(5, y), y >= 7 ? PatternB(5, y) : PatternA(5, y)) << y;
  // Push at 0.25 shifts A left by 10 columns and brings B's first 10 columns in at 30 to 39; slide
  // moves only B, so A stays in place under it.
  ASSERT_TRUE(RenderVideoEffect(kEffectPush, a.Pixels(), b.Pixels(), out.Pixels(), 0.25));
  for (SInt32 x = 0; x < 40; ++x) EXPECT_EQ(out.At(x, 2), x < 30 ? PatternA(x + 10, 2) : PatternB(x - 30, 2)) << x;
  ASSERT_TRUE(RenderVideoEffect(kEffectSlide, a.Pixels(), b.Pixels(), out.Pixels(), 0.25));
  for (SInt32 x = 0; x < 40; ++x) EXPECT_EQ(out.At(x, 2), x < 30 ? PatternA(x, 2) : PatternB(x - 30, 2)) << x;
  ASSERT_TRUE(RenderVideoEffect(kEffectCrossFade, a.Pixels(), b.Pixels(), out.Pixels(), 0.5));
  // A's pixel at (0, 0) is 0x000010 and B's 0x002000; halfway, blue is 0x08 and green 0x10.
  EXPECT_EQ(out.At(0, 0), 0x001008u);  // halfway from 00 00 10 to 00 20 00
  // An unknown type renders nothing and answers false.
  EXPECT_FALSE(RenderVideoEffect(FourCC("none"), a.Pixels(), b.Pixels(), out.Pixels(), 0.5));
}

// A smaller B covers only its own area; the rest of the destination shows A. A larger B is read
// only over the destination.
TEST(VideoEffectsRendering, SourcesOfDifferentSizes) {
  Picture32 a(20, 12, Red);
  Picture32 smallB(8, 5, Blue);
  Picture32 bigB(64, 64, Blue);
  // At t = 1 each effect must show B wherever B exists: smallB covers only 8 × 5 of the 20 × 12
  // output, so A's red stays outside that, while the 64 × 64 bigB fills all of it.
  for (const VideoEffect& effect : VideoEffects()) {
    Picture32 out(20, 12, Grey);
    ASSERT_TRUE(RenderVideoEffect(effect.type, a.Pixels(), smallB.Pixels(), out.Pixels(), 1.0));
    int blue = 0;
    for (SInt32 y = 0; y < 12; ++y) {
      for (SInt32 x = 0; x < 20; ++x) {
        blue += out.At(x, y) == 0x0000FF;
        if (x >= 8 || y >= 5) {
          EXPECT_EQ(out.At(x, y), 0xFF0000u) << effect.name << " " << x << "," << y;
        }
      }
    }
    // At least one blue pixel proves B was drawn in its 8 × 5 corner at all.
    EXPECT_GT(blue, 0) << effect.name;
    ASSERT_TRUE(RenderVideoEffect(effect.type, a.Pixels(), bigB.Pixels(), out.Pixels(), 1.0));
    EXPECT_EQ(Distance(out, Blue), 0.0) << effect.name;
  }
}

class EffectSequence : public ::testing::Test {
 protected:
  // The sequence calls make GWorlds and a time base, so a host is started before and stopped after
  // each test.
  void SetUp() override { host::StartHeadless(64, 48); }
  void TearDown() override { host::StopHost(); }
};

// The whole chain a transition uses: description, sequence into an offscreen, two sources, a
// time base, frames at i / n.
TEST_F(EffectSequence, RendersFramesIntoTheDestination) {
  const Rect bounds{0, 0, 10, 16};
  GWorldPtr worldA = nullptr;
  GWorldPtr worldB = nullptr;
  GWorldPtr dest = nullptr;
  ASSERT_EQ(NewGWorld(&worldA, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&worldB, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&dest, 32, &bounds, nullptr, nullptr, 0), noErr);
  // Leaves byte 0 and writes bytes 1 to 3 as red, green and blue, the order Picture32 uses,
  // stepping rows by the pixmap's rowBytes, which need not be 16 × 4.
  const auto fill = [](GWorldPtr w, UInt8 r, UInt8 g, UInt8 b) {
    PixMapHandle pm = GetGWorldPixMap(w);
    for (int y = 0; y < 10; ++y) {
      UInt8* row = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm);
      for (int x = 0; x < 16; ++x) {
        row[4 * x + 1] = r;
        row[4 * x + 2] = g;
        row[4 * x + 3] = b;
      }
    }
  };
  fill(worldA, 200, 0, 0);
  fill(worldB, 0, 0, 200);

  Container effect;
  ASSERT_EQ(WriteEffectChoice(effect.h, kEffectWipeRight), noErr);
  // Inputs named the other way round: the description's names decide which source is A.
  ASSERT_EQ(QTInsertChild(effect.h, 0, kEffectSourceAtom, 1, 0, 4, "srcB", nullptr), noErr);
  ASSERT_EQ(QTInsertChild(effect.h, 0, kEffectSourceAtom, 2, 0, 4, "srcA", nullptr), noErr);
  // cType names the effect the sequence renders, and width × height match the 16 × 10 GWorlds.
  ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(sizeof(ImageDescription)));
  (**desc).idSize = sizeof(ImageDescription);
  (**desc).cType = kEffectWipeRight;
  (**desc).width = 16;
  (**desc).height = 10;
  (**desc).depth = 24;
  ImageSequence seq = nullptr;
  // The effect container's bytes are the sequence data; the same bytes are passed again with each
  // frame.
  ASSERT_EQ(DecompressSequenceBeginS(&seq, desc, *effect.h, GetHandleSize(effect.h), dest, nullptr, nullptr, nullptr,
                                     srcCopy, nullptr, 0, codecNormalQuality, nullptr),
            noErr);
  ImageDescriptionHandle descA = nullptr;
  ImageDescriptionHandle descB = nullptr;
  ASSERT_EQ(MakeImageDescriptionForPixMap(GetGWorldPixMap(worldA), &descA), noErr);
  ASSERT_EQ(MakeImageDescriptionForPixMap(GetGWorldPixMap(worldB), &descB), noErr);
  // dataSize is rowBytes × 10 rows, the byte count a source must supply; one byte less is refused
  // below.
  EXPECT_EQ((**descA).dataSize, GetPixRowBytes(GetGWorldPixMap(worldA)) * 10);
  EXPECT_EQ((**descA).depth, 32);
  ImageSequenceDataSource srcA = nullptr;
  ImageSequenceDataSource srcB = nullptr;
  ASSERT_EQ(CDSequenceNewDataSource(seq, &srcA, FourCC("srcA"), 1, reinterpret_cast<Handle>(descA), nullptr, nullptr),
            noErr);
  ASSERT_EQ(CDSequenceNewDataSource(seq, &srcB, FourCC("srcB"), 2, reinterpret_cast<Handle>(descB), nullptr, nullptr),
            noErr);
  // Value 1 at scale 4 asks for the frame a quarter of the way through.
  ICMFrameTimeRecord frame{};
  frame.value = 1;
  frame.scale = 4;
  // No source has data yet, so the frame is refused.
  EXPECT_EQ(DecompressSequenceFrameWhen(seq, *effect.h, GetHandleSize(effect.h), 0, nullptr, nullptr, &frame), paramErr);
  EXPECT_EQ(CDSequenceSetSourceData(srcA, GetPixBaseAddr(GetGWorldPixMap(worldA)), (**descA).dataSize - 1), paramErr);
  ASSERT_EQ(CDSequenceSetSourceData(srcA, GetPixBaseAddr(GetGWorldPixMap(worldA)), (**descA).dataSize), noErr);
  ASSERT_EQ(CDSequenceSetSourceData(srcB, GetPixBaseAddr(GetGWorldPixMap(worldB)), (**descB).dataSize), noErr);
  // Rate 0 keeps the time base where it is set; value 1 at scale 4 reads as 150 at scale 600, the
  // same quarter.
  TimeBase tb = NewTimeBase();
  SetTimeBaseRate(tb, 0);
  ASSERT_EQ(CDSequenceSetTimeBase(seq, tb), noErr);
  SetTimeBaseValue(tb, 1, 4);
  EXPECT_EQ(GetTimeBaseTime(tb, 600), 150);
  // A quarter of 16 columns is 4, so columns 0 to 3 already show the second source and 4 on the
  // first.
  ASSERT_EQ(DecompressSequenceFrameWhen(seq, *effect.h, GetHandleSize(effect.h), 0, nullptr, nullptr, &frame), noErr);
  PixMapHandle pm = GetGWorldPixMap(dest);
  const auto red = [&](int x) { return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm))[4 * x + 1]; };
  // Source 1 is named 'srcB' here, so the wipe goes from B's pixels (blue) to A's (red).
  EXPECT_EQ(red(0), 200);
  EXPECT_EQ(red(3), 200);
  EXPECT_EQ(red(4), 0);
  EXPECT_EQ(red(15), 0);
  // At value 0 the frame is the first source alone, worldB's blue, so column 0 has no red.
  frame.value = 0;
  ASSERT_EQ(DecompressSequenceFrameWhen(seq, *effect.h, GetHandleSize(effect.h), 0, nullptr, nullptr, &frame), noErr);
  EXPECT_EQ(red(0), 0);

  EXPECT_EQ(CDSequenceDisposeDataSource(srcA), noErr);
  // With a source disposed of, the frame can no longer be rendered.
  EXPECT_EQ(DecompressSequenceFrameWhen(seq, *effect.h, GetHandleSize(effect.h), 0, nullptr, nullptr, &frame), paramErr);
  EXPECT_EQ(CDSequenceDisposeDataSource(srcB), noErr);
  EXPECT_EQ(CDSequenceEnd(seq), noErr);
  DisposeTimeBase(tb);

  (**desc).cType = FourCC("none");
  // An unknown cType finds no codec: the call answers noCodecErr and leaves seq null.
  EXPECT_EQ(DecompressSequenceBeginS(&seq, desc, nullptr, 0, dest, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                     codecNormalQuality, nullptr),
            noCodecErr);
  EXPECT_EQ(seq, nullptr);
  DisposeHandle(reinterpret_cast<Handle>(desc));
  DisposeHandle(reinterpret_cast<Handle>(descA));
  DisposeHandle(reinterpret_cast<Handle>(descB));
  DisposeGWorld(worldA);
  DisposeGWorld(worldB);
  DisposeGWorld(dest);
}

}  // namespace
