/*
 * Tests text-edit fields on a headless desktop by driving them the way an application would and
 * then checking the text, selection, scrap, caret and pixels. Every field is made through the
 * fixture in one window and is disposed in TearDown, before the desktop goes. Keys are posted to
 * the host first, then read back from the event queue and handed to TEKeyWithModifiers one event
 * at a time. Clicks are posted by the script, read back as a mouse-down, turned into window-local
 * points and passed to TEClick.
 */
#include "platform/toolbox/MacTextEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/toolbox/MacScrap.h"
#include "platform/toolbox/TextEditInternal.h"
#include "platform/toolbox/ToolboxLook.h"

namespace {

// A key: text to type, or a special key's character code, with modifiers.
struct K {
  // Text is posted as it stands and may be several UTF-8 bytes; a byte is posted as a special
  // key's character code. Which alternative is held decides which host call Type uses.
  std::variant<const char*, uint8_t> key;
  uint32_t modifiers = 0;
};

// The window is 400 wide and 340 tall, with its content's top-left corner at global (20, 60).
class TextEditTest : public DialogDesktopTest {
 protected:
  void SetUp() override {
    DialogDesktopTest::SetUp();
    Str255 title;
    PStr(title, "Text");
    const Rect bounds = {60, 20, 400, 420};
    // A behind of -1 puts the new window in front, and it is made visible.
    mWindow = NewCWindow(nullptr, &bounds, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
    ASSERT_NE(mWindow, nullptr);
    SetPort(mWindow);
    // X sets this same font and size before it measures, so its widths are taken in the setting
    // the port has when fields are made.
    TextFont(applFont);
    TextSize(12);
    // Drain clears the events the new window queued, so later reads of the queue start past them.
    Drain();
  }
  void TearDown() override {
    // Tests never dispose their own fields; each handle pushed by Field is disposed here exactly
    // once.
    for (TEHandle te : mFields) TEDispose(te);
    DialogDesktopTest::TearDown();
  }

  TEHandle Field(Rect view, const std::string& text = "") {
    SetPort(mWindow);
    // The view and destination rectangles are the same rectangle.
    TEHandle te = TENew(&view, &view);
    EXPECT_NE(te, nullptr);
    mFields.push_back(te);
    TESetText(text.data(), SInt32(text.size()), te);
    // The field is activated at once, so its caret shows from the start (TECaretShown is true
    // right after Line).
    TEActivate(te);
    return te;
  }
  // A field 16 pixels tall and 200 wide whose left edge is at h = 20, the edge X assumes when it
  // measures.
  TEHandle Line(const std::string& text = "") { return Field({20, 20, 36, 220}, text); }

  // Reads teLength bytes straight from the text handle; the text has no terminator.
  static std::string Text(TEHandle te) { return std::string(*(**te).hText, size_t((**te).teLength)); }

  // Posts the keys as the host would and hands each key event to the field.
  void Type(TEHandle te, const std::vector<K>& keys) {
    for (const K& k : keys) {
      if (std::holds_alternative<const char*>(k.key)) {
        mHost->PostKey(std::get<const char*>(k.key), k.modifiers);
      } else {
        mHost->PostSpecialKey(std::get<uint8_t>(k.key), k.modifiers);
      }
    }
    // Every key is posted before any is read, so the loop hands them over in posting order. Only
    // key-down and auto-key events are taken, and the Drain that follows discards whatever else
    // the posts queued.
    EventRecord e;
    while (GetNextEvent(keyDownMask | autoKeyMask, &e)) TEKeyWithModifiers(SInt16(e.message & charCodeMask), e.modifiers, te);
    Drain();
  }

  // The local x of a byte offset on the first line of a left-aligned field at h = 20.
  SInt16 X(const std::string& text, size_t offset) {
    SetPort(mWindow);
    TextFont(applFont);
    TextSize(12);
    // For example, X("Blink", 5) is 20 plus the width of the whole word, which is where the caret
    // sits at its end.
    return SInt16(20 + TextWidth(text.data(), 0, SInt16(offset)));
  }

  // Takes the press the script posted and hands it to the field, as a window's click handling does.
  void Click(TEHandle te) {
    // Next takes the first queued event that matches the mask; anything other than a press fails
    // the test.
    EventRecord e = Next(mDownMask);
    ASSERT_EQ(e.what, mouseDown);
    SetPort(mWindow);
    // TEClick works in local coordinates, and a held Shift key extends the selection from its
    // anchor.
    GlobalToLocal(&e.where);
    TEClick(e.where, (e.modifiers & shiftKey) != 0, te);
    Drain();
  }

  WindowPtr mWindow = nullptr;
  std::vector<TEHandle> mFields;
};

constexpr uint8_t kLeft = host::kCharLeft, kRight = host::kCharRight, kUp = host::kCharUp, kDown = host::kCharDown;
constexpr uint8_t kHome = host::kCharHome, kEnd = host::kCharEnd, kBack = host::kCharBackspace,
                  kDel = host::kCharDelete;
constexpr uint32_t kShift = host::kModShift;

TEST_F(TextEditTest, KeysTypeDeleteAndMoveOnCharacterBoundaries) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<K> keys;
    std::string text;
    SInt16 selStart, selEnd;
  };
  // Each case gets a new field, and the selection starts at the end of the text. Trace of
  // "shift-arrows select backwards": Left moves 5 to 4, then Shift-Left twice keeps the anchor at
  // 4 and moves to 2, giving 2..4. In "two-byte characters", é takes bytes 1 and 2: Home and two
  // Rights reach 3, and Backspace removes both bytes, leaving the caret at 1.
  const Case cases[] = {
      {"typing", "", {{"a"}, {"b"}, {"c"}}, "abc", 3, 3},
      {"backspace at the end", "Hello", {{kBack}, {kBack}}, "Hel", 3, 3},
      {"delete at the start", "Hello", {{kHome}, {kDel}}, "ello", 0, 0},
      {"backspace at the start does nothing", "Hi", {{kHome}, {kBack}}, "Hi", 0, 0},
      {"delete at the end does nothing", "Hi", {{kDel}}, "Hi", 2, 2},
      {"shift-arrows select", "Hello", {{kHome}, {kRight}, {kRight, kShift}, {kRight, kShift}}, "Hello", 1, 3},
      {"shift-arrows select backwards", "Hello", {{kLeft}, {kLeft, kShift}, {kLeft, kShift}}, "Hello", 2, 4},
      {"typing replaces the selection", "Hello", {{kHome}, {kRight}, {kEnd, kShift}, {"J"}}, "HJ", 2, 2},
      {"backspace removes the selection", "Hello", {{kHome}, {kEnd, kShift}, {kBack}}, "", 0, 0},
      {"an arrow collapses the selection to its side", "Hello", {{kHome}, {kRight, kShift}, {kRight, kShift}, {kLeft}},
       "Hello", 0, 0},
      {"up and down go to the ends of a single line", "Hello", {{kUp}, {"<"}, {kDown}, {">"}}, "<Hello>", 7, 7},
      {"two-byte characters move and delete whole", "h\xC3\xA9llo", {{kHome}, {kRight}, {kRight}, {kBack}}, "hllo", 1, 1},
      {"a typed UTF-8 character arrives whole", "", {{"\xC3\xA9"}, {"\xE2\x80\x9C"}}, "\xC3\xA9\xE2\x80\x9C", 5, 5},
      {"control characters type nothing", "a", {{host::kCharTab}, {host::kCharEscape}, {host::kCharEnter}}, "a", 1, 1},
      {"Return types nothing on a single line", "a", {{host::kCharReturn}}, "a", 1, 1},
  };
  for (const Case& c : cases) {
    TEHandle te = Line(c.start);
    Type(te, c.keys);
    EXPECT_EQ(Text(te), c.text) << c.what;
    EXPECT_EQ((**te).selStart, c.selStart) << c.what;
    EXPECT_EQ((**te).selEnd, c.selEnd) << c.what;
  }
}

// refCon points at an int that counts the calls. A '-' is ignored, which inserts nothing and makes
// no beep. Digits, control codes and 127 are accepted; anything else is refused, and the test
// shows that a refusal beeps.
TEKeyVerdict DigitsOnly(TEHandle, SInt16 ch, EventModifiers, SRefCon refCon) {
  ++*reinterpret_cast<int*>(refCon);
  if (ch == '-') return kTEKeyIgnore;
  if ((ch >= '0' && ch <= '9') || ch < 0x20 || ch == 127) return kTEKeyAccept;
  return kTEKeyRefuse;
}

TEST_F(TextEditTest, MaximumLengthAndKeyFilterRefuseWholeCharacters) {
  TEHandle te = Line();
  // The maximum counts bytes. "abcd" uses 4, so the 2-byte é would make 6 and is refused with a
  // beep; x brings the length to 5; y would make 6 and is refused with a second beep.
  TESetMaxLength(te, 5);
  uint64_t beeps = mHost->BeepCount();
  Type(te, {{"a"}, {"b"}, {"c"}, {"d"}, {"\xC3\xA9"}, {"x"}, {"y"}});
  // The two-byte character does not fit after four bytes and is refused whole; x still fits.
  EXPECT_EQ(Text(te), "abcdx");
  EXPECT_EQ(mHost->BeepCount(), beeps + 2);
  // With the text selected a key replaces it, so it fits.
  TESelectAll(te);
  Type(te, {{"\xC3\xA9"}});
  EXPECT_EQ(Text(te), "\xC3\xA9");

  TEHandle digits = Line();
  int asked = 0;
  TESetKeyFilter(digits, &DigitsOnly, reinterpret_cast<SRefCon>(&asked));
  beeps = mHost->BeepCount();
  // Trace: 1 is accepted, a is refused, - is ignored, 2 is accepted, é is refused, and Backspace
  // is accepted and deletes 2, leaving "1" after 6 calls.
  Type(digits, {{"1"}, {"a"}, {"-"}, {"2"}, {"\xC3\xA9"}, {kBack}});
  EXPECT_EQ(Text(digits), "1");
  EXPECT_EQ(mHost->BeepCount(), beeps + 2);  // a and é
  EXPECT_EQ(asked, 6);                       // once per key, not per byte
}

TEST_F(TextEditTest, ClicksDragsShiftClicksAndDoubleClicksSelect) {
  const std::string text = "Hello brave world";
  TEHandle te = Line(text);
  // Row 28 lies within the field's rows 20 to 36.
  const SInt16 y = 28;
  struct Case {
    const char* what;
    std::function<void()> post;
    SInt16 selStart, selEnd;
  };
  // The cases share one field and run in order. The shift-click keeps the anchor at 6 that the
  // drag left, and 215 lies past the text but still inside the field's right edge at 220.
  const Case cases[] = {
      {"a click places the caret", [&] { PostClick(mWindow, Pt(X(text, 6), y)); }, 6, 6},
      {"a drag selects", [&] { PostDrag({Global(mWindow, Pt(X(text, 6), y)), Global(mWindow, Pt(X(text, 11), y))}); },
       6, 11},
      {"a shift-click extends from the anchor", [&] { PostClick(mWindow, Pt(X(text, 17), y), kShift); }, 6, 17},
      {"a click past the end goes to the end", [&] { PostClick(mWindow, Pt(215, y)); }, 17, 17},
  };
  for (const Case& c : cases) {
    // Presses 60 ticks apart never pair up as a double-click.
    mHost->AdvanceTicks(60);  // far apart: no double-clicks
    c.post();
    Click(te);
    EXPECT_EQ((**te).selStart, c.selStart) << c.what;
    EXPECT_EQ((**te).selEnd, c.selEnd) << c.what;
  }
  // Two clicks in quick succession select the word under them.
  mHost->AdvanceTicks(60);
  // Offset 8 lies inside "brave" (6 to 11); the two presses 10 ticks apart select the word without
  // its trailing space.
  PostClick(mWindow, Pt(X(text, 8), y));
  Click(te);
  mHost->AdvanceTicks(10);
  PostClick(mWindow, Pt(X(text, 8), y));
  Click(te);
  EXPECT_EQ((**te).selStart, 6);
  EXPECT_EQ((**te).selEnd, 11);
  // Slower than the double-click time: a plain click.
  mHost->AdvanceTicks(60);
  PostClick(mWindow, Pt(X(text, 8), y));
  Click(te);
  // One tick past the double-click time, so the second press counts as a new single click and puts
  // the caret at 8.
  mHost->AdvanceTicks(GetDblTime() + 1);
  PostClick(mWindow, Pt(X(text, 8), y));
  Click(te);
  EXPECT_EQ((**te).selStart, 8);
  EXPECT_EQ((**te).selEnd, 8);
}

TEST_F(TextEditTest, CutCopyAndPasteGoThroughTheScrap) {
  TEHandle te = Line("Hello brave world");
  ScrapRef before = nullptr, after = nullptr;
  GetCurrentScrap(&before);
  TESetSelect(6, 12, te);
  // 6..12 is "brave " (6 bytes). Cutting it replaces the scrap, so the scrap reference changes;
  // pasting it at 11 then leaves the caret at 11 + 6 = 17.
  TECut(te);
  EXPECT_EQ(Text(te), "Hello world");
  GetCurrentScrap(&after);
  EXPECT_NE(before, after);
  EXPECT_EQ(TEGetScrapLength(), 6);
  TESetSelect(11, 11, te);
  TEPaste(te);
  EXPECT_EQ(Text(te), "Hello worldbrave ");
  EXPECT_EQ((**te).selStart, 17);
  TESetSelect(0, 5, te);
  TECopy(te);
  TESetSelect(17, 17, te);
  TEPaste(te);
  EXPECT_EQ(Text(te), "Hello worldbrave Hello");

  // A single line takes line breaks as spaces; a maximum cuts on a character boundary.
  ScrapRef scrap;
  ClearCurrentScrap();
  GetCurrentScrap(&scrap);
  // 12 bytes: "one", CR, "two", LF and two 2-byte é. With "ab" taking 2 of the 12, 10 remain. "one
  // two " uses 8, the first é fills the last 2, and the second é is dropped whole with one beep.
  const std::string lines = "one\rtwo\n\xC3\xA9\xC3\xA9";
  PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, Size(lines.size()), lines.data());
  TEHandle short_ = Line("ab");
  TESetMaxLength(short_, 12);
  const uint64_t beeps = mHost->BeepCount();
  TEPaste(short_);
  EXPECT_EQ(Text(short_), "abone two \xC3\xA9");
  EXPECT_EQ(mHost->BeepCount(), beeps + 1);
  // Nothing on the scrap: nothing pasted.
  ClearCurrentScrap();
  TEPaste(short_);
  EXPECT_EQ(TEGetScrapLength(), 0);
  EXPECT_EQ(Text(short_), "abone two \xC3\xA9");
}

TEST_F(TextEditTest, MultiLineFieldsWrapBreakAndScrollToTheCaret) {
  // 140 wide, narrow enough that the 43-byte sentence wraps onto two or more lines.
  const Rect view = {60, 20, 60 + 4 * 15, 160};
  TEHandle te = Field(view, "The quick brown fox jumps over the lazy dog");
  EXPECT_FALSE(TEIsSingleLine(te));
  const SInt16 lines = (**te).nLines;
  EXPECT_GE(lines, 2);
  // Up from the end lands on the line above, down goes back to the last line.
  Type(te, {{kUp}});
  // The caret starts at the end, offset 43; Up must land strictly inside the text.
  const SInt16 above = (**te).selStart;
  EXPECT_LT(above, 43);
  EXPECT_GT(above, 0);
  Type(te, {{kDown}});
  EXPECT_GT((**te).selStart, above + 5);
  Type(te, {{kEnd}});
  EXPECT_EQ((**te).selStart, 43);
  // Return breaks the line.
  Type(te, {{host::kCharReturn}, {"x"}});
  EXPECT_EQ((**te).nLines, lines + 1);
  EXPECT_EQ(Text(te).substr(43), "\rx");
  // More lines than the view holds: the caret's line stays in view.
  for (int i = 0; i < 6; ++i) Type(te, {{host::kCharReturn}, {"y"}});
  te::TEBlock* b = te::BlockOf(te);
  const Point caret = te::PointOf(*b, size_t((**te).selStart));
  EXPECT_GE(caret.v, view.top);
  EXPECT_LE(caret.v + (**te).lineHeight, view.bottom);
  // Ten Ups are more than the number of lines, so the caret reaches offset 0 and the first line is
  // scrolled back to the top of the view.
  Type(te, {{kHome}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}, {kUp}});
  EXPECT_EQ((**te).selStart, 0);
  EXPECT_EQ(te::PointOf(*b, 0).v, view.top);
}

TEST_F(TextEditTest, TheCaretBlinksOnTheClockOnlyWhileActive) {
  TEHandle te = Line("Blink");
  EXPECT_TRUE(TECaretShown(te));
  const UInt32 caret = GetCaretTime();
  // The caret stays shown until a full caret time has passed: one tick short it is still shown,
  // and one tick later it is hidden.
  mHost->AdvanceTicks(caret - 1);
  TEIdle(te);
  EXPECT_TRUE(TECaretShown(te));
  mHost->AdvanceTicks(1);
  TEIdle(te);
  EXPECT_FALSE(TECaretShown(te));
  // At the end of "Blink" on row 28 the pixel reads 0 while the caret is drawn there and something
  // else while it is hidden.
  EXPECT_NE(WindowPixel(mWindow, Pt(X("Blink", 5), 28)), 0u);
  mHost->AdvanceTicks(caret);
  TEIdle(te);
  EXPECT_TRUE(TECaretShown(te));
  EXPECT_EQ(WindowPixel(mWindow, Pt(X("Blink", 5), 28)), 0u);
  // Typing shows the caret at once.
  mHost->AdvanceTicks(caret);
  TEIdle(te);
  Type(te, {{"!"}});
  EXPECT_TRUE(TECaretShown(te));
  TEDeactivate(te);
  EXPECT_FALSE(TECaretShown(te));

  // Every state side by side for the screenshot.
  TEHandle selected = Field({50, 20, 66, 220}, "A selection in an active field");
  TESetSelect(2, 11, selected);
  TEHandle inactive = Field({80, 20, 96, 220}, "The same, inactive");
  TESetSelect(4, 8, inactive);
  TEDeactivate(inactive);
  TEHandle longer = Field({110, 20, 126, 120}, "A single line scrolls to keep its caret in view");
  TEHandle multi = Field({140, 20, 200, 220}, "Several lines of text wrap inside the box, and Return\rbreaks them.");
  TESetAlignment(teCenter, multi);
  (void)longer;
  SaveScreen("textedit");
  // Offset 3 falls within the selection 2..11, and row 51 lies inside that field's rows 50 to 66.
  EXPECT_EQ(WindowPixel(mWindow, Pt(X("A selection in an active field", 3), 51)), Rgb(look::kTextSelection));
}

}  // namespace
