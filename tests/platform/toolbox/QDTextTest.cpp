#include <cstdlib>
#include <cstring>

#include "QDTestSupport.h"

class QDText : public QuickDrawTest {};

namespace {

// A Pascal string of UTF-8 bytes.
struct P {
  unsigned char s[256];
  explicit P(const std::string& text) {
    s[0] = UInt8(text.size());
    std::memcpy(s + 1, text.data(), text.size());
  }
  operator ConstStr255Param() const { return s; }
};

SInt16 Width(const std::string& text) { return StringWidth(P(text)); }

}  // namespace

TEST_F(QDText, WidthsAddUpAndFollowFontFaceAndSize) {
  TestWorld w(32, 10, 10);
  TextFont(applFont);
  TextSize(12);
  EXPECT_EQ(Width(""), 0);
  SInt32 sum = 0;
  for (char c : std::string("Hello, Kinoloop")) sum += CharWidth(c);
  EXPECT_EQ(Width("Hello, Kinoloop"), sum);
  EXPECT_GT(sum, 60);
  EXPECT_EQ(TextWidth("xxHelloxx", 2, 5), Width("Hello"));

  const SInt16 plain = Width("Kinoloop");
  TextFace(bold);
  EXPECT_GT(Width("Kinoloop"), plain);
  const SInt16 boldWidth = Width("Kinoloop");
  TextFace(normal);
  TextFont(systemFont);  // the system font is the bold face
  EXPECT_EQ(Width("Kinoloop"), boldWidth);
  TextFont(applFont);
  TextSize(24);
  EXPECT_GT(Width("Kinoloop"), plain * 3 / 2);
  TextSize(0);  // the default size is 12
  EXPECT_EQ(Width("Kinoloop"), plain);

  for (SInt16 font : {kFontIDMonaco, kFontIDCourier}) {
    TextFont(font);
    for (char c = 33; c < 127; ++c) ASSERT_EQ(CharWidth(c), CharWidth('M')) << c;
  }
  TextFont(kFontIDGeneva);
  const SInt16 geneva = Width("Kinoloop");
  TextFont(kFontIDHelvetica);
  EXPECT_EQ(Width("Kinoloop"), geneva);  // both DejaVu Sans
  TextFont(kFontIDTimes);
  EXPECT_NE(Width("Kinoloop"), geneva);
}

TEST_F(QDText, Utf8TextAndCutSequences) {
  TestWorld w(32, 10, 10);
  TextFont(applFont);
  TextSize(12);
  const SInt16 e = Width("é");
  EXPECT_GT(e, 0);
  EXPECT_EQ(Width("aé"), Width("a") + e);
  // A string cut inside its last character: the partial character is ignored.
  EXPECT_EQ(Width("a\xC3"), Width("a"));
  EXPECT_EQ(Width("a\xE2\x9C"), Width("a"));
  // A broken sequence inside the text shows as the replacement character.
  EXPECT_EQ(Width("a\xFF" "b"), Width("a") + Width("\xEF\xBF\xBD") + Width("b"));
  EXPECT_EQ(Width("a\xC3" "b"), Width("a") + Width("\xEF\xBF\xBD") + Width("b"));
  EXPECT_EQ(Width("\xC0\xAF"), Width("\xEF\xBF\xBD"));  // an overlong form of "/" is one broken character
  // Drawing the cut string draws exactly what the whole part draws.
  TestWorld a(32, 30, 16), b(32, 30, 16);
  a.MakeCurrent();
  MoveTo(2, 12);
  DrawString(P("a\xC3"));
  b.MakeCurrent();
  MoveTo(2, 12);
  DrawString(P("a"));
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

// Names in any script: a character the port's font lacks is drawn by an installed font that has
// it (the tests' machine has a CJK font); only a character no font has shows the missing-glyph box.
TEST_F(QDText, CharactersTheFontLacksComeFromAnInstalledFontThatHasThem) {
  const auto drawn = [](SInt16 font, const std::string& text) {
    TestWorld w(32, 48, 24);
    TextFont(font);
    TextSize(16);
    MoveTo(2, 18);
    DrawString(P(text));
    return w.Bytes();
  };
  for (SInt16 font : {SInt16(applFont), SInt16(systemFont)}) {
    const auto sun = drawn(font, "日"), book = drawn(font, "本"), kana = drawn(font, "あ");
    // Two characters assigned to no script: the same box each.
    const auto none = drawn(font, "\xCD\xB8"), other = drawn(font, "\xCD\xB9");
    EXPECT_EQ(none, other) << font;
    EXPECT_NE(sun, none) << font;
    EXPECT_NE(sun, book) << font;
    EXPECT_NE(kana, none) << font;
  }
  TestWorld w(32, 200, 24);
  TextFont(applFont);
  TextSize(12);
  EXPECT_GT(Width("日"), Width("i"));
  EXPECT_EQ(Width("a日本"), Width("a") + Width("日") + Width("本"));
  MoveTo(2, 17);
  DrawString(P("Ünïcode 日本語の名前.gif"));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 2 + Width("Ünïcode 日本語の名前.gif"));
  w.Save("text-fallback");
}

TEST_F(QDText, FontInfoAndFontNames) {
  TestWorld w(32, 10, 10);
  TextFont(applFont);
  TextSize(12);
  FontInfo info;
  GetFontInfo(&info);
  EXPECT_GT(info.ascent, 8);
  EXPECT_GT(info.descent, 1);
  EXPECT_LE(info.ascent + info.descent, 24);
  EXPECT_GE(info.widMax, CharWidth('W'));
  EXPECT_GE(info.leading, 0);

  struct Name {
    const char* name;
    SInt16 id;
  } names[] = {{"Geneva", 3}, {"monaco", 4}, {"Times", 20}, {"Helvetica", 21}, {"Courier", 22}, {"Nonesuch", 0}};
  for (const Name& n : names) {
    SInt16 id = -1;
    GetFNum(P(n.name), &id);
    EXPECT_EQ(id, n.id) << n.name;
  }
}

TEST_F(QDText, DrawingAdvancesThePenAndHonoursTheTextMode) {
  TestWorld w(32, 80, 20);
  TextFont(applFont);
  TextSize(12);
  MoveTo(3, 14);
  DrawString(P("Hi"));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 3 + Width("Hi"));
  EXPECT_EQ(pen.v, 14);
  // srcOr: glyph pixels only; nothing left of the pen or right of the text's advance.
  bool inked = false;
  for (SInt16 v = 0; v < 20; ++v) {
    for (SInt16 h = 0; h < 80; ++h) {
      if (h < 3 || h >= pen.h) {
        ASSERT_EQ(w.Raw(h, v), 0xFFFFFFu) << h << "," << v;
      }
      inked = inked || w.Raw(h, v) == 0;
    }
  }
  EXPECT_TRUE(inked);

  // srcCopy: the advance box takes the back colour.
  const RGBColor back = RGB8c(0, 0, 255);
  RGBBackColor(&back);
  TextMode(srcCopy);
  MoveTo(40, 14);
  DrawString(P("i"));
  EXPECT_EQ(w.Raw(40, 14 - 9), 0x0000FFu);
  EXPECT_EQ(w.Raw(39, 14 - 9), 0xFFFFFFu);

  // srcXor twice restores.
  const std::vector<UInt8> before = w.Bytes();
  TextMode(srcXor);
  for (int i = 0; i < 2; ++i) {
    MoveTo(0, 14);
    DrawString(P("Wavy ✓"));
  }
  EXPECT_EQ(w.Bytes(), before);

  // The clip holds for text.
  TestWorld clipped(32, 40, 20);
  Rect clip = R(0, 0, 5, 20);
  ClipRect(&clip);
  TextMode(srcOr);
  MoveTo(0, 14);
  DrawString(P("MMMM"));
  for (SInt16 v = 0; v < 20; ++v)
    for (SInt16 h = 5; h < 40; ++h) ASSERT_EQ(clipped.Raw(h, v), 0xFFFFFFu);
}

TEST_F(QDText, RenderedTextMatchesTheGoldenImage) {
  TestWorld w(32, 260, 110);
  struct Line {
    SInt16 font;
    SInt16 size;
    Style face;
    const char* text;
  } lines[] = {
      {systemFont, 12, normal, "Kinoloop — frames ✓"},
      {kFontIDGeneva, 9, normal, "Geneva 9: Größe, naïve café"},
      {kFontIDMonaco, 12, normal, "Monaco {0x7FFF}"},
      {kFontIDTimes, 14, italic, "Times italic"},
      {kFontIDHelvetica, 12, underline | bold, "Helvetica bold underline"},
  };
  SInt16 y = 16;
  const RGBColor colours[] = {RGB8c(0, 0, 0), RGB8c(160, 0, 0), RGB8c(0, 100, 0), RGB8c(0, 0, 160), RGB8c(0, 0, 0)};
  int i = 0;
  for (const Line& l : lines) {
    TextFont(l.font);
    TextSize(l.size);
    TextFace(l.face);
    RGBForeColor(&colours[i++]);
    MoveTo(4, y);
    DrawString(P(l.text));
    y = SInt16(y + 20);
  }
  w.Save("text");

  EXPECT_EQ(PixelsDifferingFromGolden(w, "text-golden.png"), 0) << "see screens/text.png";
}
