/*
 * Tests the Appearance subset: theme brushes and text colours set on the current port, saving and
 * restoring the port's drawing state, and DrawThemeTextBox's wrapping, truncation, justification
 * and dimming. It also tests CFString creation and reference counting, and the highlight colour.
 * The text tests draw into a TestWorld and check pixels in one of three ways: against a golden
 * image, against the bounding box of non-background pixels that Ink finds, or byte for byte
 * against a plain DrawText of the expected prefix. CF wraps each string a test makes so that it is
 * released at the end of its scope.
 */
#include "QDTestSupport.h"
#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacTextEdit.h"

class MacAppearance : public QuickDrawTest {};

namespace {

// A CFString released at the end of the scope.
class CF {
 public:
  // If creation fails mString is null; the destructor still calls CFRelease, which the CFString
  // test shows accepts null.
  explicit CF(const char* text)
      : mString(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman)) {}
  ~CF() { CFRelease(mString); }
  // Copying is deleted so each string is released exactly once.
  CF(const CF&) = delete;
  CF& operator=(const CF&) = delete;
  operator CFStringRef() const { return mString; }

 private:
  CFStringRef mString;
};

// The raw pixel that each tested dialog and utility background brush erases to in a 32-bit world.
constexpr UInt32 kBodyPixel = 0xE6E6E6;

// The theme's small system font: DejaVu Sans at 10 pixels.
constexpr SInt16 kSmallFont = applFont;
constexpr SInt16 kSmallSize = 10;

// The smallest rectangle holding every pixel that is not `background` (empty when none is).
Rect Ink(const TestWorld& w, UInt32 background) {
  const Rect b = w.pixMap().bounds;
  // Starts inverted so the first ink pixel sets all four sides; with no ink it stays inverted and
  // therefore empty. For example, in an 8 x 8 world it starts as {8,8,0,0}, and a single pixel at
  // h 3, v 2 gives {2,3,3,4}.
  Rect ink{b.bottom, b.right, b.top, b.left};
  for (SInt16 v = b.top; v < b.bottom; ++v) {
    for (SInt16 h = b.left; h < b.right; ++h) {
      if (w.Raw(h, v) == background) continue;
      ink.top = std::min(ink.top, v), ink.left = std::min(ink.left, h);
      ink.bottom = std::max<SInt16>(ink.bottom, SInt16(v + 1)), ink.right = std::max<SInt16>(ink.right, SInt16(h + 1));
    }
  }
  return ink;
}

// Erases the box with the active dialog background and draws the text in it, as the program's
// themed captions do.
void ThemedText(const char* text, Rect box, Boolean wrap, SInt16 just, ThemeDrawState state = kThemeStateActive) {
  // A failing ASSERT here returns from this helper only; the calling test carries on.
  ASSERT_EQ(SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true), noErr);
  ASSERT_EQ(SetThemeTextColor(kThemeTextColorBlack, 32, true), noErr);
  EraseRect(&box);
  CF string(text);
  ASSERT_EQ(DrawThemeTextBox(string, kThemeSmallSystemFont, state, wrap, &box, just, nullptr), noErr);
}

}  // namespace

TEST_F(MacAppearance, ThemeColoursPaintAndAreRefusedWhenUnknown) {
  TestWorld w(32, 8, 8);
  Rect all = R(0, 0, 8, 8);
  for (ThemeBrush brush : {kThemeBrushDialogBackgroundActive, kThemeBrushUtilityWindowBackgroundActive,
                           kThemeBrushUtilityWindowBackgroundInactive}) {
    // White is set first each time, so a brush that changed nothing would leave white rather than
    // the body pixel.
    BackColor(whiteColor);
    ASSERT_EQ(SetThemeBackground(brush, 32, true), noErr) << brush;
    EraseRect(&all);
    EXPECT_EQ(w.Raw(3, 3), kBodyPixel) << brush;
  }
  RGBColor back{1, 2, 3}, fore;
  RGBBackColor(&back);
  // An unknown brush returns paramErr and leaves the back colour as it was, which the blue of 3
  // shows.
  EXPECT_EQ(SetThemeBackground(99, 32, true), paramErr);
  GetBackColor(&back);
  EXPECT_EQ(back.blue, 3);  // unchanged

  ASSERT_EQ(SetThemeTextColor(kThemeTextColorBlack, 32, true), noErr);
  GetForeColor(&fore);
  EXPECT_EQ(fore.red | fore.green | fore.blue, 0);
  ASSERT_EQ(SetThemeTextColor(kThemeTextColorDialogInactive, 32, true), noErr);
  GetForeColor(&fore);
  // The inactive dialog text colour is lighter than black.
  EXPECT_GT(fore.red, 0x4000);
  EXPECT_EQ(SetThemeTextColor(42, 32, true), paramErr);
}

TEST_F(MacAppearance, DrawingStateComesBackWhole) {
  TestWorld w(32, 8, 8);
  const GrafPort& port = *w.get();
  // A copy of the whole port, to compare each setting after the restore.
  const GrafPort before = port;
  ThemeDrawingState saved = nullptr;
  ASSERT_EQ(GetThemeDrawingState(&saved), noErr);
  ASSERT_NE(saved, nullptr);
  const RGBColor red = RGB8c(255, 0, 0);
  RGBForeColor(&red);
  SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
  BackPat(&qd.gray);
  PenSize(3, 4);
  PenMode(patXor);
  MoveTo(5, 6);
  TextFont(kFontIDTimes);
  TextSize(20);
  TextFace(bold);
  TextMode(srcCopy);
  // Each setting changed since GetThemeDrawingState, including colours, background pattern, pen,
  // pen position and text, must come back equal to the copy.
  ASSERT_EQ(SetThemeDrawingState(saved, true), noErr);

  EXPECT_EQ(std::memcmp(&port.rgbFgColor, &before.rgbFgColor, sizeof(RGBColor)), 0);
  EXPECT_EQ(std::memcmp(&port.rgbBkColor, &before.rgbBkColor, sizeof(RGBColor)), 0);
  EXPECT_EQ(std::memcmp(&port.bkPat, &before.bkPat, sizeof(Pattern)), 0);
  EXPECT_EQ(port.pnSize.h, before.pnSize.h);
  EXPECT_EQ(port.pnMode, before.pnMode);
  EXPECT_EQ(port.pnLoc.h, before.pnLoc.h);
  EXPECT_EQ(port.txFont, before.txFont);
  EXPECT_EQ(port.txSize, before.txSize);
  EXPECT_EQ(port.txFace, before.txFace);
  EXPECT_EQ(port.txMode, before.txMode);

  EXPECT_EQ(GetThemeDrawingState(nullptr), paramErr);
  EXPECT_EQ(SetThemeDrawingState(nullptr, true), paramErr);
  // Disposing null succeeds, unlike getting or setting with null.
  EXPECT_EQ(DisposeThemeDrawingState(nullptr), noErr);
  EXPECT_EQ(RegisterAppearanceClient(), noErr);
}

// Wrapping, truncation at whole characters and whole lines, the three justifications and the
// inactive state, as one picture.
TEST_F(MacAppearance, ThemeTextBoxesMatchTheGoldenImage) {
  TestWorld w(32, 240, 128);
  const struct {
    const char* text;
    Rect box;
    Boolean wrap;
    SInt16 just;
    ThemeDrawState state;
  } boxes[] = {
      {"Frames wrap onto the next line when the box is narrow, and the rest is left out.", R(4, 4, 116, 30), true,
       teFlushDefault, kThemeStateActive},
      {"Flush right", R(124, 4, 236, 18), false, teFlushRight, kThemeStateActive},
      {"Centred text that wraps once", R(124, 24, 200, 52), true, teCenter, kThemeStateActive},
      {"Größe: one line cut at a whole character", R(4, 40, 116, 54), false, teFlushLeft, kThemeStateActive},
      {"Inactive and dimmed", R(4, 64, 116, 78), false, teFlushDefault, kThemeStateInactive},
      {"Two lines\nkept apart", R(124, 64, 236, 94), false, teFlushDefault, kThemeStateActive},
  };
  // ThemedText erases each box with the dialog background before drawing, so every box appears on
  // that colour in the golden image.
  for (const auto& b : boxes) ThemedText(b.text, b.box, b.wrap, b.just, b.state);
  w.Save("theme_text_box");
  // Not one pixel may differ; the saved picture is there to inspect a failure.
  EXPECT_EQ(PixelsDifferingFromGolden(w, "theme-text-golden.png"), 0) << "see screens/theme_text_box.png";
}

TEST_F(MacAppearance, ThemeTextBoxKeepsWholeLinesAndWholeCharacters) {
  TestWorld w(32, 100, 70);
  // The small font's metrics are measured on the port, then the system font and size 0 are
  // restored, so the later check that the port was left untouched means something.
  TextFont(kSmallFont);
  TextSize(kSmallSize);
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 lineHeight = SInt16(info.ascent + info.descent + info.leading);
  TextFont(systemFont);
  TextSize(0);

  // Wrapped: as many lines as fit whole, and nothing of the next one.
  const Rect wrapBox = R(10, 10, 70, 60);
  // Whole lines that fit: 1 + (box height - ascent - descent) / lineHeight. For example, with
  // ascent 10, descent 3, leading 0 and a 50-pixel box: 1 + 37/13 = 3, and the last whole line
  // ends at 10 + 2*13 + 13 = 49.
  const SInt16 whole = SInt16(1 + (wrapBox.bottom - wrapBox.top - info.ascent - info.descent) / lineHeight);
  const SInt16 lastBottom = SInt16(wrapBox.top + (whole - 1) * lineHeight + info.ascent + info.descent);
  // At least half a line must remain under the last whole line, so a cut line would leave ink
  // there if it were drawn.
  ASSERT_LT(lastBottom + lineHeight / 2, wrapBox.bottom) << "the box must cut a line for this case";
  BackColor(whiteColor);
  CF many("one two three four five six seven eight nine ten eleven twelve thirteen");
  ASSERT_EQ(DrawThemeTextBox(many, kThemeSmallSystemFont, kThemeStateActive, true, &wrapBox, teFlushDefault, nullptr),
            noErr);
  Rect ink = Ink(w, 0xFFFFFF);
  EXPECT_GT(ink.bottom, wrapBox.top + (whole - 1) * lineHeight);  // the last whole line is there
  EXPECT_LE(ink.bottom, lastBottom);                              // the cut one is not
  EXPECT_GE(ink.left, wrapBox.left);
  EXPECT_LE(ink.right, wrapBox.right);
  // The port's own text settings are untouched.
  EXPECT_EQ(w.get()->txFont, systemFont);
  EXPECT_EQ(w.get()->txSize, 0);

  // Unwrapped: one line, ending at the last whole character that fits, exactly as if only those
  // characters had been drawn.
  const std::string text = "Größe: one line cut at a whole character";
  const Rect lineBox = R(10, 10, 90, 40);
  Rect all = R(0, 0, 100, 70);
  EraseRect(&all);
  CF line(text.c_str());
  ASSERT_EQ(DrawThemeTextBox(line, kThemeSmallSystemFont, kThemeStateActive, false, &lineBox, teFlushDefault, nullptr),
            noErr);
  const std::vector<UInt8> drawn = w.Bytes();
  TextFont(kSmallFont);
  TextSize(kSmallSize);
  TextMode(srcOr);
  size_t fits = 0;
  for (size_t end = 1; end <= text.size(); ++end) {
    // An end counts only where the next byte is not a UTF-8 continuation byte (10xxxxxx), so a
    // two-byte letter such as ö is never split.
    const bool boundary = end == text.size() || (UInt8(text[end]) & 0xC0) != 0x80;
    // fits ends as the longest whole-character prefix no wider than the box.
    if (boundary && TextWidth(text.data(), 0, SInt16(end)) <= lineBox.right - lineBox.left) fits = end;
  }
  // These guards make sure the case truly truncates, and truncates past the first few bytes.
  ASSERT_GT(fits, 6u);
  ASSERT_LT(fits, text.size());
  EraseRect(&all);
  // The baseline sits at the box top plus ascent, where the box draws its first line; the byte
  // comparison relies on that.
  MoveTo(lineBox.left, SInt16(lineBox.top + info.ascent));
  DrawText(text.data(), 0, SInt16(fits));
  // Equal bytes show the box drew exactly that prefix in exactly that place.
  EXPECT_EQ(drawn, w.Bytes());
}

TEST_F(MacAppearance, ThemeTextBoxJustifies) {
  struct Case {
    SInt16 just;
    const char* what;
  };
  const Rect box = R(10, 10, 90, 30);
  for (const Case& c : {Case{teFlushDefault, "default"}, Case{teFlushLeft, "left"}, Case{teFlushRight, "right"},
                        Case{teCenter, "centre"}}) {
    SCOPED_TRACE(c.what);
    TestWorld w(32, 100, 40);
    CF string("Label");
    ASSERT_EQ(DrawThemeTextBox(string, kThemeSmallSystemFont, kThemeStateActive, false, &box, c.just, nullptr), noErr);
    const Rect ink = Ink(w, 0xFFFFFF);
    // Gaps between the ink and each side of the box; each check allows up to 2 pixels.
    const SInt16 before = SInt16(ink.left - box.left), after = SInt16(box.right - ink.right);
    if (c.just == teFlushRight) {
      EXPECT_LE(after, 2);
    } else if (c.just == teCenter) {
      EXPECT_LE(std::abs(before - after), 2);
    } else {
      // The default justification is expected to behave as flush left.
      EXPECT_LE(before, 2);
    }
  }

  TestWorld w(32, 20, 20);
  const Rect small = R(0, 0, 20, 20);
  // A null string, an unknown font ID of 77 and a null box each give paramErr.
  EXPECT_EQ(DrawThemeTextBox(nullptr, kThemeSmallSystemFont, kThemeStateActive, true, &small, 0, nullptr), paramErr);
  CF string("x");
  EXPECT_EQ(DrawThemeTextBox(string, 77, kThemeStateActive, true, &small, 0, nullptr), paramErr);
  EXPECT_EQ(DrawThemeTextBox(string, kThemeSmallSystemFont, kThemeStateActive, true, nullptr, 0, nullptr), paramErr);
}

TEST_F(MacAppearance, InactiveTextIsDimmedAndTheForeColourStays) {
  TestWorld w(32, 60, 20);
  BackColor(whiteColor);
  ForeColor(blackColor);
  CF string("Dim");
  const Rect box = R(0, 0, 60, 20);
  ASSERT_EQ(DrawThemeTextBox(string, kThemeSystemFont, kThemeStateInactive, false, &box, 0, nullptr), noErr);
  // Tracks the lowest low byte of any pixel on the white background.
  UInt32 darkest = 0xFF;
  for (SInt16 v = 0; v < 20; ++v)
    for (SInt16 h = 0; h < 60; ++h) darkest = std::min(darkest, w.Raw(h, v) & 0xFF);
  EXPECT_LT(darkest, 0xF0);  // something was drawn
  // Dimmed text leaves ink but never reaches black, while the black fore colour set before the
  // call stays black afterwards.
  EXPECT_GE(darkest, 0x80);  // but never black
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red | fore.green | fore.blue, 0);
}

TEST(CFString, HoldsUtf8AndRefusesWhatIsNot) {
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "naïve – ok", kCFStringEncodingMacRoman);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), "naïve – ok");
  // A second reference keeps the string alive past the first release.
  EXPECT_EQ(CFRetain(s), s);
  CFRelease(s);
  EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), "naïve – ok");
  CFRelease(s);
  // Null is accepted by release, retain and the getter.
  CFRelease(nullptr);
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  EXPECT_EQ(CFStringGetCStringPtr(nullptr, kCFStringEncodingUTF8), nullptr);

  CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(empty, kCFStringEncodingUTF8), "");
  CFRelease(empty);

  const char* invalid[] = {
      "\xFF",              // never a UTF-8 byte
      "ab\x80",            // stray continuation
      "caf\xC3",           // cut sequence
      "\xC0\xAF",          // overlong '/'
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const char* text : invalid) EXPECT_EQ(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8), nullptr);
  // Null text yields no string, as each invalid UTF-8 input above does.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(Appearance, HighlightColourIsLightAndSettableForTests) {
  RGBColor hilite{};
  // The default highlight colour is light in all three channels.
  LMGetHiliteRGB(&hilite);
  EXPECT_GT(hilite.red, 0x8000);
  EXPECT_GT(hilite.green, 0x8000);
  EXPECT_GT(hilite.blue, 0x8000);
  const RGBColor black{0, 0, 0};
  SetHiliteRGBForTesting(&black);
  RGBColor now{1, 1, 1};
  LMGetHiliteRGB(&now);
  EXPECT_EQ(now.red | now.green | now.blue, 0);
  // Null restores the default, checked by red matching the value read before.
  SetHiliteRGBForTesting(nullptr);
  LMGetHiliteRGB(&now);
  EXPECT_EQ(now.red, hilite.red);
  // A null destination is accepted.
  LMGetHiliteRGB(nullptr);
}
