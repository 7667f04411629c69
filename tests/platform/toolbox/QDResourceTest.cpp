/*
 * Checks resources read through the resource manager. The build's resource compiler turns a YAML
 * source into Cursors.rsrc in a temporary folder, and OpenResFileAtPath opens the result for
 * GetCursor, GetPixPat and GetPicture. The headless host records the cursor that was set and
 * whether it is visible. Compiler tests judge sources only by the compiler's exit status, plus,
 * for images, whether an output file appears.
 */
#include <stdlib.h>

#include <fstream>

#include "QDTestSupport.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/QDPictures.h"

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in the buffer in place and creates the directory, which
  // is why it is given pattern.data().
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "kinoloop-curs-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data());
  }
  // Removes the folder together with everything compiled into it.
  ~ScratchFolder() { fs::remove_all(mPath); }
  fs::path operator/(const char* name) const { return mPath / name; }

 private:
  fs::path mPath;
};

// Compiles a source into Cursors.rsrc with the build's resource compiler; answers its status.
int Compile(const ScratchFolder& dir, const std::string& source) {
  // Every call overwrites cursors.yaml and writes to the same Cursors.rsrc, so sources compiled in
  // turn in one folder replace each other.
  std::ofstream(dir / "cursors.yaml") << source;
  // Paths are single-quoted for the shell and stderr is discarded. A status of 0 means the
  // compiler succeeded.
  const std::string command = std::string("'") + KINO_RESCOMP + "' -o '" + (dir / "Cursors.rsrc").string() + "' '" +
                              (dir / "cursors.yaml").string() + "' 2>/dev/null";
  return std::system(command.c_str());
}

// From the assertions: '#' sets both data and mask bits, '.' sets only mask bits, 'x' sets only
// data bits and '-' sets neither. hotSpot lists v, then h.
const char* kCursorSource = R"(
- type: CURS
  id: 238
  name: Zoom out
  hotSpot: [5, 6]
  image:
    - "----....--------"
    - "---.####.-------"
    - "--.#....#.------"
    - "-.#......#.-----"
    - ".#........#.----"
    - ".#.######.#.----"
    - ".#........#.----"
    - "-.#......#.-----"
    - "--.#....###.----"
    - "---.####.###.---"
    - "----....-.###.--"
    - "----------.###.-"
    - "-----------.##.-"
    - "------------..--"
    - "xxxx------------"
    - "----------------"
)";

}  // namespace

class QDResources : public QuickDrawTest {};

TEST_F(QDResources, LoadedFromCursResourcesAndShownByTheHost) {
  ScratchFolder dir;
  ASSERT_EQ(Compile(dir, kCursorSource), 0);
  const SInt16 file = OpenResFileAtPath((dir / "Cursors.rsrc").c_str());
  ASSERT_GT(file, 0);

  CursHandle zoom = GetCursor(238);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(GetCursor(238), zoom);  // the same handle every time
  const Cursor& c = **zoom;
  // Bit 15 is column 0. '#' at columns 4 to 7 gives 0x0F00, and '.' or '#' at columns 3 to 8 gives
  // 0x1F80.
  EXPECT_EQ(c.data[1], 0x0F00);   // "---.####.-------": black pixels only
  EXPECT_EQ(c.mask[1], 0x1F80);   // ... and white ones
  // Row 14 has 'x' in columns 0 to 3, which gives 0xF000.
  EXPECT_EQ(c.data[14], 0xF000);  // inverting: image without mask
  EXPECT_EQ(c.mask[14], 0x0000);
  EXPECT_EQ(c.hotSpot.v, 5);
  EXPECT_EQ(c.hotSpot.h, 6);
  EXPECT_EQ(GetCursor(239), nullptr);

  // InitCursor returns to the arrow, so the host shows no custom cursor.
  InitCursor();
  EXPECT_FALSE(mHost->HasCustomCursor());
  SetCursor(*zoom);
  EXPECT_EQ(CurrentCursorID(), 238);
  ASSERT_TRUE(mHost->HasCustomCursor());
  EXPECT_EQ(mHost->LastCursor().data[1], 0x0F00);
  EXPECT_EQ(mHost->LastCursor().hotH, 6);
  SetCursor(&qd.arrow);
  EXPECT_EQ(CurrentCursorID(), 0);
  EXPECT_FALSE(mHost->HasCustomCursor());
  CloseResFile(file);
}

TEST_F(QDResources, HidingNestsAndObscuringLastsUntilTheMouseMoves) {
  InitCursor();
  EXPECT_TRUE(mHost->CursorVisible());
  // The hide level nests, so two hides need two shows.
  HideCursor();
  HideCursor();
  ShowCursor();
  EXPECT_FALSE(mHost->CursorVisible());
  ShowCursor();
  EXPECT_TRUE(mHost->CursorVisible());
  ShowCursor();  // more shows than hides do not bank
  HideCursor();
  EXPECT_FALSE(mHost->CursorVisible());
  InitCursor();
  // Obscuring hides the cursor until CursorMoved, with no HideCursor pending.
  ObscureCursor();
  EXPECT_FALSE(mHost->CursorVisible());
  CursorMoved();
  EXPECT_TRUE(mHost->CursorVisible());
}

TEST(QDResourceSources, CompilerRefusesBrokenCursors) {
  ScratchFolder dir;
  const std::string row = "\"----------------\"";
  std::string rows15;
  // Each row ends with ", " so that one more row can follow rows15.
  for (int i = 0; i < 15; ++i) rows15 += row + ", ";
  const std::string cases[] = {
      "- {type: CURS, id: 1, hotSpot: [0, 0], image: [" + rows15 + "]}",                     // 15 rows
      "- {type: CURS, id: 1, hotSpot: [0, 0], image: [" + rows15 + "\"---\"]}",              // short row
      "- {type: CURS, id: 1, hotSpot: [0, 0], image: [" + rows15 + "\"--------------?-\"]}",  // unknown mark
      "- {type: CURS, id: 1, hotSpot: [0], image: [" + rows15 + row + "]}",                  // hot spot
      "- {type: CURS, id: 1, image: [" + rows15 + row + "]}",                                // no hot spot
  };
  for (const std::string& source : cases) EXPECT_NE(Compile(dir, source), 0) << source;
  // The accepted source has 16 rows and hot spot (0, 15), so 15 is an allowed coordinate.
  EXPECT_EQ(Compile(dir, "- {type: CURS, id: 1, hotSpot: [0, 15], image: [" + rows15 + row + "]}"), 0);
}

TEST_F(QDResources, ColourPatternsFromPpatResources) {
  ScratchFolder dir;
  ASSERT_EQ(Compile(dir, R"(
- type: ppat
  id: 5017
  pixels:
    - "FFFFFF 808080 123456"
    - "000000 FFFFFF 123456"
)"),
            0);
  const SInt16 file = OpenResFileAtPath((dir / "Cursors.rsrc").c_str());
  ASSERT_GT(file, 0);
  PixPatHandle pat = GetPixPat(5017);
  ASSERT_NE(pat, nullptr);
  EXPECT_EQ((**pat).patType, 1);
  EXPECT_EQ((**pat).patWidth, 3);
  EXPECT_EQ((**pat).patHeight, 2);
  // The one-bit form: dark pixels set, tiled over 8 × 8.
  EXPECT_EQ((**pat).pat1Data.pat[0], 0b00100100);  // 808080 is not dark
  // Row 1 (000000 FFFFFF 123456) darkens columns 0 and 2, which repeat at 3 and 5 and then at 6,
  // giving 10110110. Row 2 repeats row 0.
  EXPECT_EQ((**pat).pat1Data.pat[1], 0b10110110);
  EXPECT_EQ((**pat).pat1Data.pat[2], 0b00100100);

  TestWorld w(32, 7, 3);
  Rect all = R(0, 0, 7, 3);
  FillCRect(&all, pat);
  EXPECT_EQ(w.Raw(0, 0), 0xFFFFFFu);
  EXPECT_EQ(w.Raw(1, 0), 0x808080u);
  EXPECT_EQ(w.Raw(2, 1), 0x123456u);
  // Column 3 mod 3 is 0 in row 1, giving 000000. At (6,2), column 0 of row 2 mod 2 = row 0 gives
  // FFFFFF.
  EXPECT_EQ(w.Raw(3, 1), 0x000000u);  // tiled from the origin
  EXPECT_EQ(w.Raw(6, 2), 0xFFFFFFu);
  DisposePixPat(pat);
  EXPECT_EQ(GetPixPat(5016), nullptr);

  // A pattern whose offsets lie is refused, not followed.
  Handle liar = NewHandleClear(40);
  reinterpret_cast<UInt8*>(*liar)[1] = 1;     // colour pattern
  reinterpret_cast<UInt8*>(*liar)[5] = 200;   // pixel map beyond the end
  AddResource(liar, FourCC("ppat"), 77, nullptr);
  EXPECT_EQ(GetPixPat(77), nullptr);
  CloseResFile(file);

  // Each broken source must make the compiler fail.
  const char* broken[] = {
      "- {type: ppat, id: 1, pixels: [\"FFFFFF 00000\"]}",           // not six digits
      "- {type: ppat, id: 1, pixels: [\"FFFFFF\", \"FFFFFF 000000\"]}",  // ragged rows
      "- {type: ppat, id: 1, pixels: []}",
      "- {type: ppat, id: 1, pixels: [\"GGGGGG\"]}",
  };
  for (const char* source : broken) EXPECT_NE(Compile(dir, source), 0) << source;
}

TEST_F(QDResources, PicturesCompiledFromPngLoadAndDraw) {
  const SInt16 file = OpenResFileAtPath(KINO_TEST_RSRC);
  ASSERT_GT(file, 0);
  PicHandle pic = GetPicture(128);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(GetPicture(129), nullptr);
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  const Rect whole = R(0, 0, 3, 2);
  EXPECT_TRUE(EqualRect(&frame, &whole));
  TestWorld w(32, R(0, 0, 3, 2));
  DrawPicture(pic, &frame);
  EXPECT_EQ(QDError(), noErr);
  const UInt32 expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0xFFFFFF};
  // i % 3 is the column and i / 3 the row, so row 0 is red, green, blue and row 1 is black, white,
  // white.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.Raw(i % 3, i / 3), expected[i]) << i;
  KillPicture(pic);
  CloseResFile(file);
}

TEST(QDResourceSources, CompilerRefusesImagesItCannotWrite) {
  ScratchFolder dir;
  std::vector<UInt8> wide(4096 * 4, 0);
  ASSERT_TRUE(host::WritePng((dir / "wide.png").string(), wide.data(), 4096, 1, 4096 * 4));
  // Small icons must be 16 wide and a whole number of 16-row icons high.
  std::vector<UInt8> icons(17 * 32 * 4, 0);
  // 17 is not 16 wide, and 20 rows is not a multiple of 16. The buffer is large enough for both
  // images.
  ASSERT_TRUE(host::WritePng((dir / "icons17x32.png").string(), icons.data(), 17, 32, 17 * 4));
  ASSERT_TRUE(host::WritePng((dir / "icons16x20.png").string(), icons.data(), 16, 20, 16 * 4));
  // A text file given a .png name.
  std::ofstream(dir / "broken.png") << "not a picture";
  for (const char* source : {"- {type: PICT, id: 1, png: missing.png}", "- {type: PICT, id: 1, png: broken.png}",
                             "- {type: PICT, id: 1, png: wide.png}", "- {type: SICN, id: 1, png: missing.png}",
                             "- {type: SICN, id: 1, png: icons17x32.png}", "- {type: SICN, id: 1, png: icons16x20.png}",
                             "- {type: SICN, id: 1, png: broken.png}"}) {
    SCOPED_TRACE(source);
    EXPECT_NE(Compile(dir, source), 0);
    // Nothing was compiled in this folder before, so any Cursors.rsrc would come from the refused
    // source.
    EXPECT_FALSE(fs::exists(dir / "Cursors.rsrc"));
  }
}
