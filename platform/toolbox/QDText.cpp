/*
 * Draws and measures text for the current port with FreeType. Byte strings are decoded as UTF-8.
 * Fonts gives each character a face: the DejaVu file for the port's font number and style or, when
 * that face lacks the character, a fontconfig fallback. Advances and 8-bit coverage are cached per
 * face, size and character. Draw measures the whole string first to move the pen, clears the text
 * box in srcCopy, then blends each glyph into the port's pixels inside the drawable area. The
 * width calls use the same advances.
 */
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/QDInternal.h"

using namespace qdi;

namespace {

// Both the files FileFor names and the last-resort DejaVuSans.ttf are looked up here.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr SInt32 kDefaultTextSize = 12;
// Sizes above this are capped, and sizes of 0 or less use kDefaultTextSize (see SizeOf).
constexpr SInt32 kMaxTextSize = 512;
constexpr UInt32 kReplacement = 0xFFFD;

// Decodes UTF-8. A broken sequence inside the text reads as U+FFFD, byte by byte; a sequence cut
// off by the end of the text (a string cut at 255 bytes) is dropped.
std::vector<UInt32> DecodeUtf8(const UInt8* s, SInt32 n) {
  std::vector<UInt32> out;
  out.reserve(size_t(std::max(n, 0)));
  SInt32 i = 0;
  while (i < n) {
    const UInt8 b = s[i];
    SInt32 len;
    UInt32 cp, min;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    SInt32 k = 1;
    while (k < len && i + k < n && (s[i + k] & 0xC0) == 0x80) cp = (cp << 6) | (s[i + k++] & 0x3F);
    // Example: for bytes E2 82 41, the 41 is not a continuation byte, so k is 2; one U+FFFD is
    // emitted and decoding resumes at 41.
    if (k < len) {
      if (i + k == n) break;  // cut off at the end: ignored
      out.push_back(kReplacement);
      i += k;
      continue;
    }
    // Overlong forms (cp below min), values past U+10FFFF and surrogates become U+FFFD but still
    // consume len bytes. Example: C0 80 decodes to 0, which is below 0x80, so it becomes U+FFFD.
    const bool valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    out.push_back(valid ? cp : kReplacement);
    i += len;
  }
  return out;
}

// Owns the FreeType library and every face it loads. Faces are cached by file and index, failures
// included as null, and are released only by the destructor of the single static instance.
class Fonts {
 public:
  ~Fonts() {
    for (auto& [path, face] : mFaces) {
      if (face) FT_Done_Face(face);
    }
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }

  // The face for a font number and style at a pixel size; null when no font file can be read.
  FT_Face Face(SInt16 font, Style face, SInt32 size) {
    // The library is created on first use; if that fails it stays null and the next call tries
    // again.
    if (!mLibrary && FT_Init_FreeType(&mLibrary) != 0) {
      mLibrary = nullptr;
      return nullptr;
    }
    FT_Face f = Load(std::string(kFontFolder) + FileFor(font, face), 0);
    if (!f) f = Load(std::string(kFontFolder) + "DejaVuSans.ttf", 0);
    // Sized returns null when the size cannot be set, so this can return null even when a file
    // loaded.
    return Sized(f, size);
  }

  // The face that draws `cp` in place of `primary` (the port's face, at `size`): the primary face
  // when it has the character, else an installed font that has it, found through fontconfig; the
  // primary face again when no font has it, so that its missing-glyph box shows.
  FT_Face ForChar(FT_Face primary, Style face, SInt32 size, UInt32 cp) {
    // Control characters and characters the face has stay on the primary face.
    if (cp < 0x20 || FT_Get_Char_Index(primary, cp) != 0) return primary;
    // Boldness comes from the requested style or from the loaded file, so the system font, which
    // FileFor loads bold, also gets bold fallbacks.
    const bool boldFace = (face & bold) || (primary->style_flags & FT_STYLE_FLAG_BOLD);
    const auto key = std::make_pair(cp, boldFace);
    auto it = mFallbacks.find(key);
    // The fontconfig search runs once per character and boldness; an empty result is cached too.
    if (it == mFallbacks.end()) it = mFallbacks.emplace(key, FindFallback(cp, boldFace)).first;
    FT_Face fallback = it->second.first.empty() ? nullptr : Load(it->second.first, it->second.second);
    if (!fallback || FT_Get_Char_Index(fallback, cp) == 0) return primary;
    FT_Face sized = Sized(fallback, size);
    return sized ? sized : primary;
  }

  // A character's coverage as the face draws it at a size, rendered once: the screen's text is drawn
  // again at every redraw of the window holding it.
  struct Glyph {
    bool drawn = false;  // rendered as 8-bit coverage
    SInt32 left = 0, top = 0, width = 0, rows = 0;
    std::vector<UInt8> coverage;  // rows of `width` bytes
  };

  // The face must already be set to size, as Face and ForChar do; size is only part of the key.
  // Only gray bitmaps are kept. A load failure or any other pixel mode caches a glyph with drawn
  // false, which Draw skips but still advances past. Rows are copied by pitch into packed rows of
  // width bytes.
  const Glyph& Rendered(FT_Face f, SInt32 size, UInt32 cp) {
    const auto key = std::make_tuple(f, size, cp);
    auto it = mGlyphs.find(key);
    if (it != mGlyphs.end()) return it->second;
    Glyph glyph;
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER) == 0 && f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = f->glyph->bitmap;
      glyph.drawn = true;
      glyph.left = f->glyph->bitmap_left;
      glyph.top = f->glyph->bitmap_top;
      glyph.width = SInt32(bm.width);
      glyph.rows = SInt32(bm.rows);
      glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
      for (SInt32 y = 0; y < glyph.rows; ++y) {
        if (glyph.width > 0) {
          std::memcpy(glyph.coverage.data() + size_t(y) * size_t(glyph.width), bm.buffer + SInt64(y) * bm.pitch,
                      size_t(glyph.width));
        }
      }
    }
    // References into a std::map stay valid across later insertions, so callers may hold the
    // result while other glyphs are rendered.
    return mGlyphs.emplace(key, std::move(glyph)).first->second;
  }

  SInt32 Advance(FT_Face f, SInt32 size, UInt32 cp) {
    const auto key = std::make_tuple(f, size, cp);
    auto it = mAdvances.find(key);
    if (it != mAdvances.end()) return it->second;
    SInt32 advance = 0;
    // advance.x is 26.6 fixed point, and +32 >> 6 rounds it to whole pixels. Example: 448 (7.0)
    // gives 7 and 480 (7.5) gives 8.
    if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) == 0) advance = SInt32((f->glyph->advance.x + 32) >> 6);
    mAdvances.emplace(key, advance);
    return advance;
  }

 private:
  // Monaco and Courier map to the mono family, Times to serif and any other number to sans; bold
  // and italic choose the variant file.
  static std::string FileFor(SInt16 font, Style face) {
    // The system font is bold by nature.
    const bool b = (face & bold) || font == systemFont;
    const bool i = (face & italic) != 0;
    switch (font) {
      case kFontIDMonaco:
      case kFontIDCourier:
        return b && i ? "DejaVuSansMono-BoldOblique.ttf"
               : b    ? "DejaVuSansMono-Bold.ttf"
               : i    ? "DejaVuSansMono-Oblique.ttf"
                      : "DejaVuSansMono.ttf";
      case kFontIDTimes:
        return b && i ? "DejaVuSerif-BoldItalic.ttf"
               : b    ? "DejaVuSerif-Bold.ttf"
               : i    ? "DejaVuSerif-Italic.ttf"
                      : "DejaVuSerif.ttf";
      default:
        return b && i ? "DejaVuSans-BoldOblique.ttf"
               : b    ? "DejaVuSans-Bold.ttf"
               : i    ? "DejaVuSans-Oblique.ttf"
                      : "DejaVuSans.ttf";
    }
  }

  // A font file holds one face or, as a collection, several by index.
  FT_Face Load(const std::string& path, FT_Long index) {
    const auto key = std::make_pair(path, index);
    auto it = mFaces.find(key);
    if (it != mFaces.end()) return it->second;
    FT_Face f = nullptr;
    // A failed load is cached as null so the file is not tried again.
    if (FT_New_Face(mLibrary, path.c_str(), index, &f) != 0) f = nullptr;
    mFaces.emplace(key, f);
    return f;
  }

  // One pixel size is current per FreeType face, so the last size set is remembered. A new face
  // reads 0 from mSizes, which SizeOf never returns, so its first use always sets the size.
  FT_Face Sized(FT_Face f, SInt32 size) {
    if (!f) return nullptr;
    if (mSizes[f] != size) {
      if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(size)) != 0) return nullptr;
      mSizes[f] = size;
    }
    return f;
  }

  // The file and face index of the installed font fontconfig ranks first among those that have the
  // character (sans serif, bold when asked); an empty file name when none has it.
  std::pair<std::string, FT_Long> FindFallback(UInt32 cp, bool boldFace) {
    // FcInit is tried only once; after a failure no fallback is ever searched.
    if (!mFontconfigReady) {
      mFontconfigReady = true;
      mFontconfig = FcInit() == FcTrue;
    }
    if (!mFontconfig) return {};
    std::pair<std::string, FT_Long> found;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (pattern && wanted && FcCharSetAddChar(wanted, cp)) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      FcPatternAddInteger(pattern, FC_WEIGHT, boldFace ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
      // Only scalable fonts are asked for, so FreeType can set them to any pixel size.
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      // Ranked by closeness; the charset only weighs in, so each candidate is checked for the
      // character itself.
      if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < fonts->nfont && found.first.empty(); ++i) {
          FcCharSet* has = nullptr;
          FcChar8* file = nullptr;
          int index = 0;
          if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
              !FcCharSetHasChar(has, cp) ||
              FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) {
            continue;
          }
          // FC_INDEX selects the face inside a collection; index stays 0 when it is absent.
          FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
          found = {reinterpret_cast<const char*>(file), FT_Long(index)};
        }
        FcFontSetDestroy(fonts);
      }
    }
    if (wanted) FcCharSetDestroy(wanted);
    if (pattern) FcPatternDestroy(pattern);
    return found;
  }

  FT_Library mLibrary = nullptr;
  std::map<std::pair<std::string, FT_Long>, FT_Face> mFaces;
  std::map<FT_Face, SInt32> mSizes;
  std::map<std::tuple<FT_Face, SInt32, UInt32>, SInt32> mAdvances;
  std::map<std::tuple<FT_Face, SInt32, UInt32>, Glyph> mGlyphs;
  // Per character and boldness: the file of the font drawing it when the port's font lacks it.
  std::map<std::pair<UInt32, bool>, std::pair<std::string, FT_Long>> mFallbacks;
  bool mFontconfigReady = false;
  bool mFontconfig = false;
};

Fonts& TheFonts() {
  static Fonts fonts;
  return fonts;
}

SInt32 SizeOf(const GrafPort* port) {
  // Example: a txSize of 0 gives 12 and a txSize of 600 gives 512.
  return port->txSize <= 0 ? kDefaultTextSize : std::min<SInt32>(port->txSize, kMaxTextSize);
}

FT_Face PortFace(const GrafPort* port) { return TheFonts().Face(port->txFont, port->txFace, SizeOf(port)); }

// Sums each character's advance in the face ForChar picks, so fallback characters count at their
// own widths. Returns 0 when no face loads.
SInt32 WidthOf(const GrafPort* port, const std::vector<UInt32>& text) {
  FT_Face f = PortFace(port);
  if (!f) return 0;
  const SInt32 size = SizeOf(port);
  SInt32 width = 0;
  for (UInt32 cp : text) width += TheFonts().Advance(TheFonts().ForChar(f, port->txFace, size, cp), size, cp);
  return width;
}

// Puts coverage a (0 to 255) of colour onto the pixel, by the text mode.
inline void Blend(const Surface& s, ColorMatcher& match, SInt32 px, SInt32 py, UInt8 a, SInt16 mode, RGB8 fore,
                  RGB8 back) {
  // Modes are compared on their low two bits. srcXor flips the pixel when coverage is at least 128
  // instead of blending. srcBic paints the background colour and the other modes paint the
  // foreground.
  if (a == 0) return;
  if ((mode & 3) == srcXor) {
    if (a >= 128) WriteRaw(s, px, py, ReadRaw(s, px, py) ^ InvertMask(s.depth));
    return;
  }
  const RGB8 ink = (mode & 3) == srcBic ? back : fore;
  if (a == 255) {
    WriteRaw(s, px, py, match.RawOf(ink));
    return;
  }
  const RGB8 under = ColorOfRaw(s, ReadRaw(s, px, py));
  // Rounded linear mix. Example: a 128, ink 0 and under 255 give (0 + 255·127 + 127) / 255 = 127.
  const auto mix = [a](UInt8 top, UInt8 bottom) { return UInt8((UInt32(top) * a + UInt32(bottom) * (255 - a) + 127) / 255); };
  WriteRaw(s, px, py, match.RawOf({mix(ink.r, under.r), mix(ink.g, under.g), mix(ink.b, under.b)}));
}

void Draw(const UInt8* bytes, SInt32 count) {
  GrafPtr port = CurrentPort();
  const std::vector<UInt32> text = DecodeUtf8(bytes, count);
  FT_Face f = PortFace(port);
  // A null face, empty text or missing pixel map draws nothing and leaves the pen where it was.
  if (!f || text.empty() || !port->portPixMap) return;
  const SInt32 size = SizeOf(port);
  const SInt32 width = WidthOf(port, text);
  const SInt32 startX = port->pnLoc.h, baseline = port->pnLoc.v;
  // The pen moves by the full measured width before anything is drawn, clamped to SInt16.
  port->pnLoc.h = SInt16(std::clamp<SInt32>(startX + width, -32768, 32767));

  Region drawable;
  DrawableArea(port, &drawable.pixels);
  // Glyph positions are in local coordinates; subtracting s.left and s.top turns them into pixel
  // indices.
  const Surface s = SurfaceOf(*port->portPixMap);
  ColorMatcher match(s);
  const RGB8 fore = ToRGB8(port->rgbFgColor), back = ToRGB8(port->rgbBkColor);
  // Modes outside 0 to 3 are drawn as srcOr.
  const SInt16 mode = (port->txMode >= 0 && port->txMode < 4) ? port->txMode : SInt16(srcOr);
  // Ascent and descent are 26.6 values rounded up to whole pixels.
  const SInt32 ascent = SInt32((f->size->metrics.ascender + 63) >> 6);
  const SInt32 descent = SInt32((-f->size->metrics.descender + 63) >> 6);

  // srcCopy first fills the box from ascent above the baseline to descent below it, clipped to the
  // drawable area, using FillArea with qd.white; the glyphs are then drawn over it as srcOr.
  if (mode == srcCopy) {
    Region box;
    RegionFromRect(&box.pixels, startX, baseline - ascent, startX + width, baseline + descent);
    pixman_region32_intersect(&box.pixels, &box.pixels, &drawable.pixels);
    FillArea(port, &box.pixels, qd.white, patCopy, port->rgbFgColor, port->rgbBkColor);
  }

  SInt32 x = startX;
  for (UInt32 cp : text) {
    FT_Face g = TheFonts().ForChar(f, port->txFace, size, cp);
    const SInt32 advance = TheFonts().Advance(g, size, cp);
    const Fonts::Glyph& glyph = TheFonts().Rendered(g, size, cp);
    if (glyph.drawn) {
      // bitmap_top is the height above the baseline, so the glyph's first row is at baseline minus
      // top.
      const SInt32 gx = x + glyph.left, gy = baseline - glyph.top;
      Region area;
      RegionFromRect(&area.pixels, gx, gy, gx + glyph.width, gy + glyph.rows);
      pixman_region32_intersect(&area.pixels, &area.pixels, &drawable.pixels);
      int n = 0;
      const pixman_box32_t* boxes = pixman_region32_rectangles(&area.pixels, &n);
      for (int i = 0; i < n; ++i) {
        for (SInt32 y = boxes[i].y1; y < boxes[i].y2; ++y) {
          // Each box lies inside the glyph rectangle, so y - gy and px - gx index the coverage
          // within range.
          const UInt8* row = glyph.coverage.data() + SInt64(y - gy) * glyph.width;
          for (SInt32 px = boxes[i].x1; px < boxes[i].x2; ++px) {
            Blend(s, match, px - s.left, y - s.top, row[px - gx], mode == srcCopy ? SInt16(srcOr) : mode, fore, back);
          }
        }
      }
    }
    x += advance;
  }

  // The underline is one row, one pixel below the baseline, across the measured width at full
  // coverage.
  if (port->txFace & underline) {
    Region line;
    RegionFromRect(&line.pixels, startX, baseline + 1, startX + width, baseline + 2);
    pixman_region32_intersect(&line.pixels, &line.pixels, &drawable.pixels);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&line.pixels, &n);
    for (int i = 0; i < n; ++i)
      for (SInt32 y = boxes[i].y1; y < boxes[i].y2; ++y)
        for (SInt32 px = boxes[i].x1; px < boxes[i].x2; ++px)
          Blend(s, match, px - s.left, y - s.top, 255, mode == srcCopy ? SInt16(srcOr) : mode, fore, back);
  }
}

}  // namespace

// The setters store values unchecked; SizeOf and Draw bound them when the values are used.
void TextFont(SInt16 font) { CurrentPort()->txFont = font; }
void TextFace(Style face) { CurrentPort()->txFace = face; }
void TextMode(SInt16 mode) { CurrentPort()->txMode = mode; }
void TextSize(SInt16 size) { CurrentPort()->txSize = size; }

// Reports the metrics of the port's primary face, rounded up from 26.6. Leading is the line height
// minus ascent and descent, never below 0.
void GetFontInfo(FontInfo* info) {
  if (!info) return;
  GrafPtr port = CurrentPort();
  FT_Face f = PortFace(port);
  if (!f) {
    *info = {0, 0, 0, 0};
    return;
  }
  const FT_Size_Metrics& m = f->size->metrics;
  info->ascent = SInt16((m.ascender + 63) >> 6);
  info->descent = SInt16((-m.descender + 63) >> 6);
  info->widMax = SInt16((m.max_advance + 63) >> 6);
  info->leading = SInt16(std::max<SInt64>(0, ((m.height + 63) >> 6) - info->ascent - info->descent));
}

// Names are matched without regard to case against a short table; a null or unknown name gives
// systemFont.
void GetFNum(ConstStr255Param name, SInt16* familyID) {
  if (!familyID) return;
  *familyID = systemFont;
  if (!name) return;
  std::string n = PStringToString(name);
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, SInt16> kNames[] = {
      {"geneva", kFontIDGeneva}, {"monaco", kFontIDMonaco},       {"times", kFontIDTimes},
      {"helvetica", kFontIDHelvetica}, {"courier", kFontIDCourier}, {"chicago", systemFont},
  };
  for (const auto& [known, id] : kNames) {
    if (n == known) *familyID = id;
  }
}

void DrawString(ConstStr255Param s) {
  // A Pascal string: a length byte, then that many bytes.
  if (s) Draw(s + 1, s[0]);
}

void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount) {
  if (!text || firstByte < 0 || byteCount <= 0) return;
  Draw(static_cast<const UInt8*>(text) + firstByte, byteCount);
}

// A byte below 0x80 draws one character. A lone lead byte from 0xC0 to 0xF4 is a cut-off sequence
// and draws nothing; other high bytes draw U+FFFD.
void DrawChar(char ch) {
  const UInt8 byte = UInt8(ch);
  Draw(&byte, 1);
}

SInt16 StringWidth(ConstStr255Param s) {
  if (!s) return 0;
  return TextWidth(s + 1, 0, s[0]);
}

SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount) {
  if (!text || firstByte < 0 || byteCount <= 0) return 0;
  const SInt32 w = WidthOf(CurrentPort(), DecodeUtf8(static_cast<const UInt8*>(text) + firstByte, byteCount));
  // Capped at 32767 to fit SInt16.
  return SInt16(std::min<SInt32>(w, 32767));
}

// Decodes the same way as DrawChar, so a lone lead byte measures 0.
SInt16 CharWidth(char ch) {
  const UInt8 byte = UInt8(ch);
  return TextWidth(&byte, 0, 1);
}
