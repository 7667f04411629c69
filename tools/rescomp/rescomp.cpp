// rescomp: compiles resource sources (YAML) into the application's resource file.
//
//   rescomp -o <output> <source.yaml>...
//
// A source is a list of resources; each is a map with `type` (four characters), `id` (-32768 to
// 32767), an optional `name`, and the fields its type's layout declares (ResourceFormat.h), e.g.
//
//   - type: 'STR#'
//     id: 150
//     strings: ["Can't Undo"]
//
// A view resource ('PPob') names only the fields that differ from their defaults, and may name the
// application's own view classes, which build as their framework base until registered, e.g.
//
//   - type: 'PPob'
//     id: 4
//     objects:
//       - class: 'PalW'
//         title: Palette
//         layer: 1
//         bounds: [60, 600, 300, 800]
//         subpanes:
//           - {class: 'CPal', id: 11, width: 257, height: 129, message: 2362}
//
// Any error names the source, line and column and leaves no output behind, so a broken source can
// never produce a resource file that the build then installs.

#include <png.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/ResourceFormat.h"

namespace {

// Thrown from any depth of the compile and caught only in CompileSource, which prints it. The mark
// gives the line and column of the node at fault; a null mark is printed without a position.
struct CompileError {
  YAML::Mark mark;
  std::string message;
};

// One resource ready for the container. The source path and the mark are kept because duplicates
// are found only after every source is compiled and the list is sorted, when the YAML nodes are no
// longer at hand.
struct CompiledResource {
  ResType type = 0;
  SInt16 id = 0;
  std::string name;
  std::vector<UInt8> data;
  std::string source;
  YAML::Mark mark;
};

// Collects bytes in big-endian order, the order the resource file uses. For example,
// PutU32(0x12345678) appends 12 34 56 78.
class ByteWriter {
 public:
  void PutU8(UInt8 v) { mBytes.push_back(v); }
  void PutU16(UInt16 v) {
    PutU8(UInt8(v >> 8));
    PutU8(UInt8(v));
  }
  void PutU32(UInt32 v) {
    PutU16(UInt16(v >> 16));
    PutU16(UInt16(v));
  }
  void PutBytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const UInt8*>(p);
    mBytes.insert(mBytes.end(), b, b + n);
  }
  // One length byte and then the bytes, with no terminator. Text longer than 255 bytes would wrap
  // the length, so every caller passes text that PString or Container has already limited.
  void PutPString(const std::string& text) {
    PutU8(UInt8(text.size()));
    PutBytes(text.data(), text.size());
  }
  // Returned by reference so that callers can move the finished bytes out instead of copying them.
  std::vector<UInt8>& Bytes() { return mBytes; }

 private:
  std::vector<UInt8> mBytes;
};

// The inverse of ParseType: the first character comes from the top byte, so a type packed from
// 'PPob' prints as PPob again.
std::string TypeText(ResType type) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((type >> (24 - 8 * i)) & 0xFF);
  return s;
}

// `what` names the field in the error, so every message points at the key the user wrote.
std::string Scalar(const YAML::Node& node, const std::string& what) {
  if (!node.IsScalar()) throw CompileError{node.Mark(), what + ": expected a text value"};
  return node.Scalar();
}

// The limit counts bytes, not characters, so a name of 200 characters with multi-byte UTF-8 can
// still be refused.
std::string PString(const YAML::Node& node, const std::string& what) {
  std::string text = Scalar(node, what);
  if (text.size() > 255) {
    throw CompileError{node.Mark(), what + ": text of " + std::to_string(text.size()) +
                                        " bytes does not fit a length byte (at most 255)"};
  }
  return text;
}

// Base 16 is chosen only when the text starts with 0x or 0X and has more characters after it. Bare
// "0x" or "-0x10" is parsed as decimal and stops at the 'x', so it is refused. Empty text is
// checked on its own because strtoll gives 0 and leaves end on the terminator. errno catches
// values beyond long long. Example: "0x7FFF" gives 32767, which fits an id; "40000" is refused for
// an id.
long long Integer(const YAML::Node& node, const std::string& what, long long low, long long high) {
  std::string text = Scalar(node, what);
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw CompileError{node.Mark(), what + ": '" + text + "' is not a whole number from " + std::to_string(low) +
                                        " to " + std::to_string(high)};
  }
  return value;
}

// Only printable ASCII from 0x20 to 0x7E is accepted. The characters are packed big-endian, first
// character in the top byte, which matches TypeText and the constants compared against res.type.
ResType ParseType(const YAML::Node& node) {
  std::string text = Scalar(node, "type");
  if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    throw CompileError{node.Mark(), "type: '" + text + "' is not four printable characters (quote types with spaces)"};
  }
  return (ResType(UInt8(text[0])) << 24) | (ResType(UInt8(text[1])) << 16) | (ResType(UInt8(text[2])) << 8) |
         ResType(UInt8(text[3]));
}

// Declared ahead because WriteField, WriteFields and the view-object writers call each other for
// nested lists and nested panes.
void WriteFields(std::span<const ResField> fields, const YAML::Node& node, const std::string& where, ByteWriter& out);
void WriteViewObjects(const YAML::Node& value, const std::string& what, ByteWriter& out);

// Only the exact words true and false are accepted. Other spellings that YAML may read as
// booleans, such as yes or 1, are refused rather than guessed.
bool Flag(const YAML::Node& node, const std::string& what) {
  const std::string text = Scalar(node, what);
  if (text != "true" && text != "false") throw CompileError{node.Mark(), what + ": expected true or false"};
  return text == "true";
}

// Each row is a text of space-separated RRGGBB words. The data written is a PixPat record, then
// its PixMap, then one index byte per pixel, then the colour table. The offsets inside count from
// the start of the record: the PixMap follows the record, the pixels follow the PixMap, and the
// table follows the pixels.
void WritePixPat(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  if (!value.IsSequence() || value.size() == 0 || value.size() > std::size_t(kPixPatMaxSide)) {
    throw CompileError{value.Mark(), what + ": expected 1 to " + std::to_string(kPixPatMaxSide) + " rows"};
  }
  std::vector<std::vector<UInt32>> rows;
  std::vector<UInt32> colours;
  std::map<UInt32, std::size_t> indexOf;
  for (std::size_t y = 0; y < value.size(); ++y) {
    const std::string text = Scalar(value[y], what);
    std::vector<UInt32> row;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      // The word runs from i to the next space, or to the end of the text when no space follows.
      const std::string word = text.substr(i, text.find(' ', i) == std::string::npos ? std::string::npos
                                                                                         : text.find(' ', i) - i);
      i += word.size();
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(word.c_str(), &end, 16);
      // The word must be exactly six characters and must all parse, so "FFF" or "GG0000" is
      // refused.
      if (word.size() != 6 || *end != '\0') {
        throw CompileError{value[y].Mark(), what + ": '" + word + "' is not a colour RRGGBB"};
      }
      // Colours get indices in the order they first appear, so the first colour of the first row
      // is index 0. The 257th distinct colour is refused because an index is one byte.
      if (!indexOf.count(UInt32(rgb))) {
        if (colours.size() == 256) throw CompileError{value[y].Mark(), what + ": more than 256 colours"};
        indexOf[UInt32(rgb)] = colours.size();
        colours.push_back(UInt32(rgb));
      }
      row.push_back(UInt32(rgb));
    }
    // Every row must have as many colours as the first one, so the pattern is a rectangle.
    if (row.empty() || row.size() > std::size_t(kPixPatMaxSide) || (!rows.empty() && row.size() != rows[0].size())) {
      throw CompileError{value[y].Mark(), what + ": rows must all have the same 1 to " +
                                              std::to_string(kPixPatMaxSide) + " colours"};
    }
    rows.push_back(std::move(row));
  }
  const UInt16 width = UInt16(rows[0].size()), height = UInt16(rows.size());
  // Rounded up to an even byte count. A width of 5 gives 6 bytes a row, and a width of 8 stays 8;
  // the odd case is padded at 763.
  const UInt16 rowBytes = UInt16((width + 1) & ~1);
  const UInt32 pixelsAt = UInt32(kPixPatRecordSize + kPixPatPixMapSize);
  // For example, a 5×3 pattern has 6-byte rows, so the table starts 18 bytes after pixelsAt.
  const UInt32 tableAt = pixelsAt + UInt32(rowBytes) * height;
  // PixPat
  out.PutU16(1);
  out.PutU32(UInt32(kPixPatRecordSize));
  out.PutU32(pixelsAt);
  out.PutU32(0);
  out.PutU16(0xFFFF);
  out.PutU32(0);
  // The one-bit fallback pattern is always 8×8, so smaller patterns repeat through y % height and
  // x % width. A bit is set, meaning dark, when R+G+B is below 384: 7F7F7F (sum 381) is set and
  // 808080 (sum 384) is clear.
  for (int y = 0; y < 8; ++y) {
    UInt8 bits = 0;
    for (int x = 0; x < 8; ++x) {
      const UInt32 rgb = rows[std::size_t(y % height)][std::size_t(x % width)];
      const UInt32 sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
      if (sum < 3 * 128) bits = UInt8(bits | (0x80 >> x));
    }
    out.PutU8(bits);
  }
  // PixMap
  out.PutU32(0);
  // The top bit of rowBytes marks the record as a pixel map rather than a plain bitmap.
  out.PutU16(UInt16(rowBytes | 0x8000));
  // The bounds: top 0, left 0, bottom height, right width.
  out.PutU16(0), out.PutU16(0), out.PutU16(height), out.PutU16(width);
  out.PutU16(0), out.PutU16(0), out.PutU32(0);
  // 72 in 16.16 fixed point, horizontal and then vertical.
  out.PutU32(72u << 16), out.PutU32(72u << 16);
  // 8 bits a pixel in one 8-bit component, so each pixel byte is an index into the colour table at
  // tableAt.
  out.PutU16(0), out.PutU16(8), out.PutU16(1), out.PutU16(8);
  out.PutU32(0);
  out.PutU32(tableAt);
  out.PutU32(0);
  // Pixels
  for (const auto& row : rows) {
    // The index of each colour comes from indexOf, which was filled in the first pass, so the
    // lookup always finds an entry.
    for (UInt32 rgb : row) out.PutU8(UInt8(indexOf[rgb]));
    if (rowBytes != width) out.PutU8(0);
  }
  // Colour table
  out.PutU32(0);
  out.PutU16(0);
  // The table's size field holds the entry count less one. It cannot underflow because at least
  // one row with at least one colour exists.
  out.PutU16(UInt16(colours.size() - 1));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    out.PutU16(UInt16(i));
    // Each 8-bit channel widens to 16 bits by multiplying by 257, so FF becomes FFFF and 80
    // becomes 8080.
    out.PutU16(UInt16(((colours[i] >> 16) & 0xFF) * 257));
    out.PutU16(UInt16(((colours[i] >> 8) & 0xFF) * 257));
    out.PutU16(UInt16((colours[i] & 0xFF) * 257));
  }
}

// Only when `marks` is set do the words check and diamond stand for their mark constants;
// otherwise one printable ASCII character is required.
UInt8 MenuCharacter(const YAML::Node& node, const std::string& what, bool marks) {
  const std::string text = Scalar(node, what);
  if (marks && text == "check") return kMenuCheckMark;
  if (marks && text == "diamond") return kMenuDiamondMark;
  if (text.size() != 1 || UInt8(text[0]) < 0x20 || UInt8(text[0]) >= 0x7F) {
    throw CompileError{node.Mark(), what + ": '" + text + "' is not one printable ASCII character" +
                                        (marks ? " (nor check or diamond)" : "")};
  }
  return UInt8(text[0]);
}

// Writes the item count, then for each item its text, an enabled byte, a key byte, a mark byte, a
// style byte and a 32-bit command. A bare text item is enabled, with no key, mark or style, and
// command 0.
void WriteMenuItems(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  if (!value.IsSequence()) throw CompileError{value.Mark(), what + ": expected a list"};
  if (value.size() > 0xFFFF) throw CompileError{value.Mark(), what + ": more than 65535 items"};
  out.PutU16(UInt16(value.size()));
  // The modifiers follow the items only when some item has one, so menus without them keep the
  // layout they always had.
  std::vector<UInt8> modifiers(value.size(), 0);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const YAML::Node item = value[i];
    const std::string where = what + "[" + std::to_string(i + 1) + "]";
    if (item.IsScalar()) {
      out.PutPString(PString(item, where));
      out.PutU8(1), out.PutU8(0), out.PutU8(0), out.PutU8(0), out.PutU32(0);
      continue;
    }
    // A map item must have text. Any other key is refused below, so a misspelt key cannot be
    // dropped without notice.
    if (!item.IsMap() || !item["text"]) throw CompileError{item.Mark(), where + ": expected a text or a map with text"};
    for (const auto& pair : item) {
      const std::string key = pair.first.Scalar();
      if (key != "text" && key != "enabled" && key != "key" && key != "shift" && key != "mark" && key != "style" &&
          key != "command") {
        throw CompileError{pair.first.Mark(), where + ": '" + key + "' is not a field of a menu item"};
      }
    }
    // shift is recorded only as a modifier byte, and only makes sense with a command key, so shift
    // without key is refused.
    if (item["shift"] && Flag(item["shift"], where + ".shift")) {
      if (!item["key"]) throw CompileError{item["shift"].Mark(), where + ".shift: the item has no command key"};
      modifiers[i] = kMenuItemShift;
    }
    out.PutPString(PString(item["text"], where + ".text"));
    bool enabled = true;
    if (item["enabled"]) {
      const std::string flag = Scalar(item["enabled"], where + ".enabled");
      if (flag != "true" && flag != "false") {
        throw CompileError{item["enabled"].Mark(), where + ".enabled: expected true or false"};
      }
      enabled = flag == "true";
    }
    out.PutU8(enabled ? 1 : 0);
    out.PutU8(item["key"] ? MenuCharacter(item["key"], where + ".key", false) : 0);
    out.PutU8(item["mark"] ? MenuCharacter(item["mark"], where + ".mark", true) : 0);
    UInt8 style = 0;
    if (const YAML::Node styles = item["style"]) {
      if (!styles.IsSequence()) throw CompileError{styles.Mark(), where + ".style: expected a list"};
      // The bit is the name's place in this list: bold is bit 0 and extend is bit 6. For example,
      // [bold, underline] gives 5, and naming a style twice sets the same bit again.
      static const char* const kNames[] = {"bold", "italic", "underline", "outline", "shadow", "condense", "extend"};
      for (const YAML::Node& name : styles) {
        const std::string text = Scalar(name, where + ".style");
        const auto* hit = std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return text == n; });
        if (hit == std::end(kNames)) throw CompileError{name.Mark(), where + ".style: '" + text + "' is not a style"};
        style = UInt8(style | (1u << (hit - std::begin(kNames))));
      }
    }
    out.PutU8(style);
    // Stored as two's complement, so -1 becomes FFFFFFFF.
    out.PutU32(item["command"] ? UInt32(SInt32(Integer(item["command"], where + ".command", INT32_MIN, INT32_MAX)))
                               : 0u);
  }
  // One byte an item, in item order, appended after all the items only when at least one item has
  // shift.
  if (std::any_of(modifiers.begin(), modifiers.end(), [](UInt8 m) { return m != 0; })) {
    out.PutBytes(modifiers.data(), modifiers.size());
  }
}

// Folder of the source being compiled: image files are named relative to it.
std::filesystem::path gSourceFolder;

// Pixels as decoded for the resource writers: alpha already gone, rows back to back with no
// padding.
struct PngPixels {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<UInt8> rgb;  // 3 bytes a pixel, rows packed
};

// Reads a PNG named relative to the source, transparency composed over white. Its size is checked
// with `fits` before the pixels are read; `sizeRule` words the rule for the error.
PngPixels ReadPngOverWhite(const YAML::Node& value, const std::string& what, bool (*fits)(png_uint_32, png_uint_32),
                           const std::string& sizeRule) {
  // Joined with std::filesystem's `/`, so an absolute name in the source replaces the folder
  // instead of being joined to it.
  const std::filesystem::path path = gSourceFolder / Scalar(value, what);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw CompileError{value.Mark(), what + ": cannot read PNG '" + path.string() + "': " + image.message};
  }
  // Checked from the header alone, before any pixel memory is allocated for an image of the wrong
  // size.
  if (!fits(image.width, image.height)) {
    png_image_free(&image);
    throw CompileError{value.Mark(), what + ": " + sizeRule};
  }
  // Asking for RGB without alpha makes libpng composite any transparency onto the background
  // passed to finish_read, here white. A row stride of 0 means packed rows.
  image.format = PNG_FORMAT_RGB;
  PngPixels pixels{image.width, image.height, std::vector<UInt8>(std::size_t(image.width) * image.height * 3)};
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, pixels.rgb.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw CompileError{value.Mark(), what + ": cannot read PNG '" + path.string() + "': " + message};
  }
  return pixels;
}

void WritePngPicture(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  const PngPixels image = ReadPngOverWhite(
      value, what,
      [](png_uint_32 width, png_uint_32 height) {
        // The sides are clamped to 0x7FFF so that the SInt16 conversion cannot wrap before
        // FitsDirectBits sees them. The explicit height test then refuses the clamped case.
        const Rect bounds{0, 0, SInt16(std::min<png_uint_32>(height, 0x7FFF)), SInt16(std::min<png_uint_32>(width, 0x7FFF))};
        return width > 0 && height > 0 && height <= 0x7FFF && pict::FitsDirectBits(bounds) &&
               width <= png_uint_32(pict::kMaxDirectWidth);
      },
      "the image must be 1 to " + std::to_string(pict::kMaxDirectWidth) + " pixels wide and 1 to 32767 high");
  // The buffer is sized for the header, the direct-bits opcode, 4 bytes a pixel and the end. The
  // head is written first, and the pixels start after its two fixed parts.
  std::vector<UInt8> picture(std::size_t(pict::ImagePictureSize(image.width, image.height)));
  pict::WriteImagePictureHead(picture.data(), image.width, image.height);
  UInt8* pixel = picture.data() + pict::kHeaderBytes + pict::kDirectBitsBytes;
  // Each pixel is a zero pad byte followed by R, G and B; `pixel` ends just past the last one,
  // where the end is written.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3, pixel += 4) {
    pixel[0] = 0;
    std::memcpy(pixel + 1, image.rgb.data() + i, 3);
  }
  pict::WriteEnd(pixel);
  out.PutBytes(picture.data(), picture.size());
}

// Icons per 'SICN' list at most: far more than any list needs, and small enough that a mistaken
// picture is caught here rather than shipped.
constexpr png_uint_32 kMaxSmallIcons = 1024;

// Each 16 rows of the picture become one icon. The rows are written as 16-bit words back to back,
// 16 words an icon, in top-to-bottom order.
void WritePngSmallIcons(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  const PngPixels image = ReadPngOverWhite(
      value, what,
      [](png_uint_32 width, png_uint_32 height) {
        return width == 16 && height > 0 && height % 16 == 0 && height / 16 <= kMaxSmallIcons;
      },
      "small icons must be 16 pixels wide and 16 × n high (n icons, 1 to " + std::to_string(kMaxSmallIcons) + ")");
  for (png_uint_32 y = 0; y < image.height; ++y) {
    UInt16 row = 0;
    for (png_uint_32 x = 0; x < 16; ++x) {
      const UInt8* p = image.rgb.data() + (std::size_t(y) * 16 + x) * 3;
      // The weights the toolbox's pixel copies use when they reduce colour to one bit.
      const UInt32 luminance = (UInt32(p[0]) * 30 + UInt32(p[1]) * 59 + UInt32(p[2]) * 11) / 100;
      // Dark pixels set the bit. Pure red FF0000 gives 255·30/100 = 76, which is set; white gives
      // 255, which is clear.
      if (luminance < 128) row = UInt16(row | (0x8000u >> x));
    }
    out.PutU16(row);
  }
}

// Each side is written as it is read, and the order check comes after. Any error abandons the
// whole compile, so the partly written bytes never reach the output.
void WriteRect(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  if (!value.IsSequence() || value.size() != 4) {
    throw CompileError{value.Mark(), what + ": expected [top, left, bottom, right]"};
  }
  static const char* const kSides[] = {".top", ".left", ".bottom", ".right"};
  SInt16 sides[4];
  for (std::size_t i = 0; i < 4; ++i) {
    sides[i] = SInt16(Integer(value[i], what + kSides[i], -32768, 32767));
    out.PutU16(UInt16(sides[i]));
  }
  // Equal sides are allowed, giving an empty rectangle; [10, 20, 5, 30] is refused because bottom
  // 5 is above top 10.
  if (sides[2] < sides[0] || sides[3] < sides[1]) {
    throw CompileError{value.Mark(), what + ": bottom and right must not be above or left of top and left"};
  }
}

// Writes the item count, then for each item a type byte with the disabled bit, its rectangle, and
// then text, an id or nothing, as the kind's table entry says.
void WriteDialogItems(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  if (!value.IsSequence()) throw CompileError{value.Mark(), what + ": expected a list"};
  if (value.size() > 0x7FFF) throw CompileError{value.Mark(), what + ": more than 32767 items"};
  out.PutU16(UInt16(value.size()));
  for (std::size_t i = 0; i < value.size(); ++i) {
    const YAML::Node item = value[i];
    const std::string where = what + "[" + std::to_string(i + 1) + "]";
    if (!item.IsMap() || !item["kind"] || !item["rect"]) {
      throw CompileError{item.Mark(), where + ": expected a map with kind and rect"};
    }
    const std::string kindName = Scalar(item["kind"], where + ".kind");
    const DialogItemKind* kind = nullptr;
    for (const DialogItemKind& k : kDialogItemKinds) {
      if (kindName == k.name) kind = &k;
    }
    if (!kind) throw CompileError{item["kind"].Mark(), where + ".kind: '" + kindName + "' is not a dialog item kind"};
    // The one data key the kind takes. A kind with no data gets an empty name, so any key other
    // than kind, rect and enabled is refused.
    const char* dataKey = kind->data == DialogItemData::kText ? "text" : kind->data == DialogItemData::kId ? "id" : "";
    for (const auto& pair : item) {
      const std::string key = pair.first.Scalar();
      if (key != "kind" && key != "rect" && key != "enabled" && key != dataKey) {
        throw CompileError{pair.first.Mark(), where + ": '" + key + "' is not a field of a " + kindName + " item"};
      }
    }
    const bool enabled = item["enabled"] ? Flag(item["enabled"], where + ".enabled") : true;
    out.PutU8(UInt8(kind->type | (enabled ? 0 : kDialogItemDisabled)));
    WriteRect(item["rect"], where + ".rect", out);
    if (kind->data == DialogItemData::kNone) continue;
    if (!item[dataKey]) throw CompileError{item.Mark(), where + ": missing field '" + dataKey + "'"};
    if (kind->data == DialogItemData::kText) {
      out.PutPString(PString(item[dataKey], where + ".text"));
    } else {
      out.PutU16(UInt16(SInt16(Integer(item[dataKey], where + ".id", -32768, 32767))));
    }
  }
}

// Every handled kind returns from its case. Reaching the throw after the switch means the layout
// table names a kind this switch does not handle.
void WriteField(const ResField& field, const YAML::Node& value, const std::string& what, ByteWriter& out) {
  switch (field.kind) {
    case ResFieldKind::kPString:
      out.PutPString(PString(value, what));
      return;
    case ResFieldKind::kCountedList16: {
      if (!value.IsSequence()) throw CompileError{value.Mark(), what + ": expected a list"};
      if (value.size() > 0xFFFF) throw CompileError{value.Mark(), what + ": more than 65535 items"};
      out.PutU16(UInt16(value.size()));
      for (std::size_t i = 0; i < value.size(); ++i) {
        WriteFields(field.item, value[i], what + "[" + std::to_string(i + 1) + "]", out);
      }
      return;
    }
    // Sixteen rows of sixteen characters. '#' sets the image and mask bits, '.' sets the mask
    // only, 'x' sets the image only, and '-' sets neither. All 16 image words are written, then
    // all 16 mask words. Column 0 is bit 0x8000.
    case ResFieldKind::kBitImage16: {
      if (!value.IsSequence() || value.size() != 16) throw CompileError{value.Mark(), what + ": expected 16 rows"};
      UInt16 image[16], mask[16];
      for (std::size_t y = 0; y < 16; ++y) {
        const std::string row = Scalar(value[y], what);
        if (row.size() != 16) {
          throw CompileError{value[y].Mark(), what + ": row " + std::to_string(y + 1) + " is not 16 characters"};
        }
        image[y] = mask[y] = 0;
        for (std::size_t x = 0; x < 16; ++x) {
          const UInt16 bit = UInt16(0x8000u >> x);
          switch (row[x]) {
            case '#': image[y] |= bit, mask[y] |= bit; break;
            case '.': mask[y] |= bit; break;
            case 'x': image[y] |= bit; break;
            case '-': break;
            default:
              throw CompileError{value[y].Mark(), what + ": '" + std::string(1, row[x]) +
                                                      "' is not one of # . - x"};
          }
        }
      }
      for (UInt16 v : image) out.PutU16(v);
      for (UInt16 v : mask) out.PutU16(v);
      return;
    }
    // Vertical first, then horizontal, as the error text says.
    case ResFieldKind::kPoint:
      if (!value.IsSequence() || value.size() != 2) throw CompileError{value.Mark(), what + ": expected [v, h]"};
      out.PutU16(UInt16(SInt16(Integer(value[0], what + ".v", -32768, 32767))));
      out.PutU16(UInt16(SInt16(Integer(value[1], what + ".h", -32768, 32767))));
      return;
    case ResFieldKind::kPixPat:
      WritePixPat(value, what, out);
      return;
    case ResFieldKind::kInt16:
      out.PutU16(UInt16(SInt16(Integer(value, what, -32768, 32767))));
      return;
    case ResFieldKind::kMenuItems:
      WriteMenuItems(value, what, out);
      return;
    case ResFieldKind::kPngPicture:
      WritePngPicture(value, what, out);
      return;
    case ResFieldKind::kPngSmallIcons:
      WritePngSmallIcons(value, what, out);
      return;
    case ResFieldKind::kUInt8:
      out.PutU8(UInt8(Integer(value, what, 0, 255)));
      return;
    case ResFieldKind::kBoolean:
      out.PutU8(Flag(value, what) ? 1 : 0);
      return;
    case ResFieldKind::kInt32:
      out.PutU32(UInt32(SInt32(Integer(value, what, INT32_MIN, INT32_MAX))));
      return;
    case ResFieldKind::kOSType:
      out.PutU32(ParseType(value));
      return;
    case ResFieldKind::kRect:
      WriteRect(value, what, out);
      return;
    case ResFieldKind::kViewObjects:
      WriteViewObjects(value, what, out);
      return;
    case ResFieldKind::kDialogItems:
      WriteDialogItems(value, what, out);
      return;
    case ResFieldKind::kRGBColor: {
      const std::string text = Scalar(value, what);
      // Checked by hand because strtoul would also accept a sign or leading spaces.
      const bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(UInt8(c)); });
      if (!hex) throw CompileError{value.Mark(), what + ": '" + text + "' is not a colour RRGGBB"};
      const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
      // Each channel widens to 16 bits by multiplying by 257; R, G and B are written in that
      // order.
      for (int shift : {16, 8, 0}) out.PutU16(UInt16(((rgb >> shift) & 0xFF) * 257));
      return;
    }
  }
  throw CompileError{value.Mark(), what + ": field kind unknown to the compiler"};
}

// The source's value of a field, or the field's fallback when the source leaves it out.
YAML::Node FieldValue(const ResField& field, const YAML::Node& node, const std::string& where) {
  // The fallback text becomes a scalar node, so it is parsed and checked by the same writer as
  // text from the source.
  const YAML::Node value = node[field.name];
  if (value) return value;
  if (field.fallback) return YAML::Node(std::string(field.fallback));
  throw CompileError{node.Mark(), where + ": missing field '" + field.name + "'"};
}

void WriteFields(std::span<const ResField> fields, const YAML::Node& node, const std::string& where, ByteWriter& out) {
  // A layout made of one unnamed field takes the node itself as the value, as when a list's items
  // are bare values rather than maps.
  if (fields.size() == 1 && fields[0].name[0] == '\0') {
    WriteField(fields[0], node, where, out);
    return;
  }
  if (!node.IsMap()) throw CompileError{node.Mark(), where + ": expected a map of fields"};
  for (const ResField& field : fields) {
    // At the top level `where` is empty, so names read as "strings" instead of ".strings".
    WriteField(field, FieldValue(field, node, where), where.empty() ? field.name : where + "." + field.name, out);
  }
}

// The data of a class: its base classes' fields first, then its own.
void WriteClassData(const ViewClassLayout& layout, const YAML::Node& node, const std::string& where, ByteWriter& out) {
  // Recursion writes the root base's fields first. All levels read from the same map node, so a
  // derived class and its bases share one set of keys.
  if (layout.baseClassID != 0) {
    const ViewClassLayout* base = FindAnyViewClassLayout(layout.baseClassID);
    if (!base) throw CompileError{node.Mark(), where + ": base class '" + TypeText(layout.baseClassID) + "' has no layout"};
    WriteClassData(*base, node, where, out);
  }
  for (const ResField& field : layout.fields)
    WriteField(field, FieldValue(field, node, where), where + "." + field.name, out);
}

// Every key a class's data may take: its fields and its base classes'.
void CollectKeys(UInt32 classID, std::set<std::string>& keys) {
  // Follows the same base chain as WriteClassData, so every key that a field at any level reads is
  // allowed.
  for (const ViewClassLayout* layout = FindAnyViewClassLayout(classID); layout;
       layout = layout->baseClassID ? FindAnyViewClassLayout(layout->baseClassID) : nullptr) {
    for (const ResField& field : layout->fields) keys.insert(field.name);
  }
}

// Raw values appended after the class data, each a one-key map of kind to value; for example {i16:
// 5} adds the bytes 00 05.
void WriteExtra(const YAML::Node& extra, const std::string& what, ByteWriter& out) {
  if (!extra.IsSequence()) throw CompileError{extra.Mark(), what + ": expected a list"};
  for (std::size_t i = 0; i < extra.size(); ++i) {
    const YAML::Node item = extra[i];
    const std::string where = what + "[" + std::to_string(i + 1) + "]";
    if (!item.IsMap() || item.size() != 1) throw CompileError{item.Mark(), where + ": expected one kind: value"};
    const std::string kind = item.begin()->first.Scalar();
    const YAML::Node value = item.begin()->second;
    if (kind == "u8") {
      out.PutU8(UInt8(Integer(value, where, 0, 255)));
    } else if (kind == "bool") {
      out.PutU8(Flag(value, where) ? 1 : 0);
    } else if (kind == "i16") {
      out.PutU16(UInt16(SInt16(Integer(value, where, -32768, 32767))));
    } else if (kind == "i32") {
      out.PutU32(UInt32(SInt32(Integer(value, where, INT32_MIN, INT32_MAX))));
    } else if (kind == "type") {
      out.PutU32(ParseType(value));
    } else if (kind == "text") {
      out.PutPString(PString(value, where));
    } else {
      throw CompileError{item.Mark(), where + ": '" + kind + "' is not one of u8, bool, i16, i32, type, text"};
    }
  }
}

// For each object it writes, in this order: an optional user-object tag with the class to build
// instead, an object-data tag, a length and the data, then its attachments, then its subpanes
// between the begin and end tags.
void WriteViewObject(const YAML::Node& node, const std::string& where, ByteWriter& out) {
  if (!node.IsMap() || !node["class"]) throw CompileError{node.Mark(), where + ": expected a map with a class"};
  const UInt32 classID = ParseType(node["class"]);
  UInt32 layoutID = classID;
  // base is accepted only for a class that has no layout of its own, framework or application;
  // such a class borrows the base's layout.
  if (node["base"]) {
    layoutID = ParseType(node["base"]);
    if (FindViewClassLayout(classID)) {
      throw CompileError{node["base"].Mark(), where + ": '" + TypeText(classID) + "' is a framework class; it takes no base"};
    }
    if (FindAppViewClassLayout(classID)) {
      throw CompileError{node["base"].Mark(),
                         where + ": '" + TypeText(classID) + "' is declared with its base; it takes no base"};
    }
  }
  const ViewClassLayout* layout = FindAnyViewClassLayout(layoutID);
  if (!layout) {
    throw CompileError{node["class"].Mark(), where + ": class '" + TypeText(layoutID) +
                                                 "' has no layout (a class of the program's own names its base)"};
  }
  // What the object is built as while no code has registered its class.
  const UInt32 builtAs = FrameworkClassOf(layoutID);
  // The structural keys plus every field of the layout chain. Anything else is refused so a
  // misspelt field is not silently left at its default.
  std::set<std::string> keys = {"class", "base", "extra", "attachments", "subpanes"};
  CollectKeys(layoutID, keys);
  for (const auto& pair : node) {
    if (!keys.count(pair.first.Scalar())) {
      throw CompileError{pair.first.Mark(), where + ": '" + pair.first.Scalar() + "' is not a field of '" +
                                                TypeText(layoutID) + "'"};
    }
  }
  // When the class to be built differs from the class written in the data, the user-object tag
  // tells the loader what to build until the class is registered.
  if (builtAs != classID) {
    out.PutU32(kViewTagUserObject);
    out.PutU32(builtAs);
  }
  // Written to a separate writer first because the data's length must be written before it.
  ByteWriter data;
  data.PutU32(classID);
  WriteClassData(*layout, node, where, data);
  if (node["extra"]) WriteExtra(node["extra"], where + ".extra", data);
  out.PutU32(kViewTagObjectData);
  out.PutU32(UInt32(data.Bytes().size()));
  out.PutBytes(data.Bytes().data(), data.Bytes().size());
  if (const YAML::Node attachments = node["attachments"]) {
    if (!attachments.IsSequence()) throw CompileError{attachments.Mark(), where + ".attachments: expected a list"};
    for (std::size_t i = 0; i < attachments.size(); ++i) {
      WriteViewObject(attachments[i], where + ".attachments[" + std::to_string(i + 1) + "]", out);
    }
  }
  if (const YAML::Node subpanes = node["subpanes"]) {
    if (!subpanes.IsSequence()) throw CompileError{subpanes.Mark(), where + ".subpanes: expected a list"};
    out.PutU32(kViewTagBeginSubs);
    for (std::size_t i = 0; i < subpanes.size(); ++i) {
      WriteViewObject(subpanes[i], where + ".subpanes[" + std::to_string(i + 1) + "]", out);
    }
    out.PutU32(kViewTagEndSubs);
  }
}

void WriteViewObjects(const YAML::Node& value, const std::string& what, ByteWriter& out) {
  // At least one object is required. The end tag follows the whole top-level list once; nested
  // lists close with the end-of-subpanes tag instead.
  if (!value.IsSequence() || value.size() == 0) throw CompileError{value.Mark(), what + ": expected a list of objects"};
  for (std::size_t i = 0; i < value.size(); ++i) WriteViewObject(value[i], what + "[" + std::to_string(i + 1) + "]", out);
  out.PutU32(kViewTagEnd);
}

CompiledResource CompileResource(const YAML::Node& node, const std::string& source) {
  if (!node.IsMap()) throw CompileError{node.Mark(), "a resource must be a map with type, id and its fields"};
  CompiledResource res;
  res.source = source;
  res.mark = node.Mark();
  if (!node["type"]) throw CompileError{node.Mark(), "missing 'type'"};
  if (!node["id"]) throw CompileError{node.Mark(), "missing 'id'"};
  res.type = ParseType(node["type"]);
  res.id = SInt16(Integer(node["id"], "id", -32768, 32767));
  // The name goes through PString because Container writes it with a single length byte.
  if (node["name"]) res.name = PString(node["name"], "name");

  const ResTypeLayout* layout = FindResourceLayout(res.type);
  if (!layout) throw CompileError{node["type"].Mark(), "type '" + TypeText(res.type) + "' has no layout"};

  // An unknown or repeated key is a typo or a field of another type; either way a value would be lost.
  std::set<std::string> seen;
  for (const auto& pair : node) {
    const std::string key = pair.first.Scalar();
    // Each key is checked against type, id, name and the layout's field names. The same loop
    // refuses a key given twice, so a second value cannot silently replace the first.
    if (!seen.insert(key).second) throw CompileError{pair.first.Mark(), "'" + key + "' is given twice"};
    bool known = key == "type" || key == "id" || key == "name";
    for (const ResField& field : layout->fields) known = known || key == field.name;
    if (!known) {
      throw CompileError{pair.first.Mark(), "'" + key + "' is not a field of type '" + TypeText(res.type) + "'"};
    }
  }

  ByteWriter data;
  // An empty `where` makes top-level field names appear bare in error messages.
  WriteFields(layout->fields, node, "", data);
  res.data = std::move(data.Bytes());
  return res;
}

void Report(const std::string& source, const YAML::Mark& mark, const std::string& message) {
  // A mark without a position is printed with the source path alone.
  if (mark.is_null()) {
    std::fprintf(stderr, "%s: error: %s\n", source.c_str(), message.c_str());
  } else {
    // The mark counts from 0, so 1 is added to match the line and column editors show.
    std::fprintf(stderr, "%s:%d:%d: error: %s\n", source.c_str(), mark.line + 1, mark.column + 1, message.c_str());
  }
}

bool CompileSource(const std::string& source, std::vector<CompiledResource>& out) {
  try {
    // Set before loading, because PNG fields read it while this source's resources compile.
    gSourceFolder = std::filesystem::path(source).parent_path();
    YAML::Node root = YAML::LoadFile(source);
    // An empty file has a null root and gives no resources, which is not an error.
    if (root.IsNull()) return true;
    if (!root.IsSequence()) throw CompileError{root.Mark(), "a source must be a list of resources"};
    // The first error ends this source. Resources already pushed stay in `out`, but main writes
    // nothing if any source fails.
    for (const YAML::Node& node : root) out.push_back(CompileResource(node, source));
    return true;
  } catch (const CompileError& e) {
    Report(source, e.mark, e.message);
  } catch (const YAML::Exception& e) {
    Report(source, e.mark, e.msg);
  }
  return false;
}

// Sorting by type and then id also fixes the order of the container. After sorting, a repeated
// type and id are neighbours, so one comparison with the previous entry finds them.
bool CheckUnique(std::vector<CompiledResource>& resources) {
  std::sort(resources.begin(), resources.end(), [](const CompiledResource& a, const CompiledResource& b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });
  bool ok = true;
  std::map<std::pair<ResType, std::string>, const CompiledResource*> names;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const CompiledResource& r = resources[i];
    if (i > 0 && resources[i - 1].type == r.type && resources[i - 1].id == r.id) {
      Report(r.source, r.mark, "'" + TypeText(r.type) + "' " + std::to_string(r.id) + " is defined twice");
      ok = false;
    }
    // Names must be unique within a type, and resources without a name are not compared. The
    // stored pointers stay valid because the vector is not resized during the loop.
    if (!r.name.empty() && !names.emplace(std::make_pair(r.type, r.name), &r).second) {
      Report(r.source, r.mark, "'" + TypeText(r.type) + "' named \"" + r.name + "\" is defined twice");
      ok = false;
    }
  }
  return ok;
}

// Layout: magic, version, resource count, then for each resource its type, id, name as a
// length-prefixed string, data length and data.
std::vector<UInt8> Container(const std::vector<CompiledResource>& resources) {
  ByteWriter out;
  out.PutU32(kResFileMagic);
  out.PutU16(kResFileVersion);
  out.PutU32(UInt32(resources.size()));
  for (const CompiledResource& r : resources) {
    out.PutU32(r.type);
    out.PutU16(UInt16(r.id));
    out.PutPString(r.name);
    out.PutU32(UInt32(r.data.size()));
    out.PutBytes(r.data.data(), r.data.size());
  }
  return std::move(out.Bytes());
}

// Written beside the output and renamed over it, so the output is either the old file or a whole
// new one.
bool WriteOutput(const std::string& path, const std::vector<UInt8>& bytes) {
  // Made beside the output so that the rename stays within one folder.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    // Tested after close so that a failure while flushing the last bytes is also caught.
    if (!file) {
      std::fprintf(stderr, "%s: error: cannot write\n", temporary.c_str());
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  // Replaces an existing output, so readers see either the old file or the complete new one.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::fprintf(stderr, "%s: error: %s\n", path.c_str(), ec.message().c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    // A trailing -o with no path after it is taken as a source. A later -o replaces an earlier
    // one.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else {
      sources.push_back(argv[i]);
    }
  }
  // No sources is allowed and gives a container with no resources.
  if (output.empty()) {
    std::fputs("usage: rescomp -o <output> <source.yaml>...\n", stderr);
    return 2;
  }

  std::vector<CompiledResource> resources;
  bool ok = true;
  // CompileSource is called before `&& ok`, so every source is compiled and reports its errors
  // even after an earlier one has failed.
  for (const std::string& source : sources) ok = CompileSource(source, resources) && ok;
  ok = ok && CheckUnique(resources);
  if (!ok) {
    // A stale output from an earlier run is removed, so the build cannot pick it up as if it were
    // current.
    std::remove(output.c_str());
    return 1;
  }
  return WriteOutput(output, Container(resources)) ? 0 : 1;
}
