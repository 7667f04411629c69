#pragma once
// Files the import tests make for themselves: Photoshop documents with layers written from a short
// description (8-bit RGB or greyscale, raw channels), and the pictures of imported images as rows of
// colour letters, so a test states what a frame shows in one line per row.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "PaletteTestSupport.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/image/QvImage.h"

namespace importtest {

// A colour by its letter: K black, W white, R red, G green, B blue, Y yellow, or a grey level
// written as a digit d (d x 28).
inline void Colour(char letter, u8 rgb[3]) {
  switch (letter) {
    case 'K': rgb[0] = 0, rgb[1] = 0, rgb[2] = 0; return;
    case 'W': rgb[0] = 255, rgb[1] = 255, rgb[2] = 255; return;
    case 'R': rgb[0] = 255, rgb[1] = 0, rgb[2] = 0; return;
    case 'G': rgb[0] = 0, rgb[1] = 255, rgb[2] = 0; return;
    case 'B': rgb[0] = 0, rgb[1] = 0, rgb[2] = 255; return;
    case 'Y': rgb[0] = 255, rgb[1] = 255, rgb[2] = 0; return;
    default: rgb[0] = rgb[1] = rgb[2] = u8((letter - '0') * 28); return;
  }
}

inline char Letter(const u8 rgb[3]) {
  for (char c : std::string("KWRGBY0123456789")) {
    u8 known[3];
    Colour(c, known);
    if (known[0] == rgb[0] && known[1] == rgb[1] && known[2] == rgb[2]) return c;
  }
  return '?';
}

// The image's pixels as letters, rows separated by '/'.
inline std::string Letters(QvImage& image) {
  const u32 w = image.GetWidth(), h = image.GetHeight();
  std::vector<u8> rgb(size_t(w) * h * 3);
  if (w && h) image.DrawAsRGB(QvUnsRect32{0, 0, h, w}, QvUnsPoint32{0, 0}, w * 3, 3, 0, 1, 2, rgb.data());
  std::string out;
  for (u32 y = 0; y < h; ++y) {
    if (y) out += '/';
    for (u32 x = 0; x < w; ++x) out += Letter(&rgb[(size_t(y) * w + x) * 3]);
  }
  return out;
}

// One layer: its rectangle, its pixels as letters (rows separated by '/'), an optional opacity
// channel (digits, 0 clear and 9 opaque) and an optional layer mask with its own rectangle.
struct PSDLayer {
  PSDLayer(i32 l, i32 t, i32 r, i32 b, std::string colours, std::string opaque = "")
      : left(l), top(t), right(r), bottom(b), pixels(std::move(colours)), opacity(std::move(opaque)) {}

  i32 left = 0, top = 0, right = 0, bottom = 0;
  std::string pixels;
  std::string opacity;
  i32 maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0;
  std::string mask;
  u8 maskDefault = 0;
};

namespace detail {

struct Out {
  std::string bytes;
  Out& u8v(u32 v) { return bytes.push_back(char(v)), *this; }
  Out& be16(u32 v) { return u8v(v >> 8).u8v(v); }
  Out& be32(u32 v) { return be16(v >> 16).be16(v & 0xFFFF); }
  Out& text(const std::string& s) { return bytes += s, *this; }
};

// The rows of a picture written as letters, rows separated by '/'.
inline std::vector<std::string> Rows(const std::string& letters) {
  std::vector<std::string> rows(1);
  for (char c : letters) {
    if (c == '/') {
      rows.emplace_back();
    } else {
      rows.back() += c;
    }
  }
  return rows;
}

// One channel of letters: component k of each pixel's colour, or each digit's level (9 = 255).
inline std::string Plane(const std::string& letters, int component) {
  std::string plane;
  for (const std::string& row : Rows(letters)) {
    for (char c : row) {
      if (component < 0) {
        plane += char(c == '9' ? 255 : (c - '0') * 28);
      } else {
        u8 rgb[3];
        Colour(c, rgb);
        plane += char(rgb[component]);
      }
    }
  }
  return plane;
}

}  // namespace detail

// A document of columns x rows with the layers, bottom first, and a flattened image of one colour.
inline std::string PSDDocument(u32 columns, u32 rows, const std::vector<PSDLayer>& layers, bool grey = false,
                               char flattened = 'W') {
  using detail::Out;
  const int colourChannels = grey ? 1 : 3;
  Out info;
  info.be16(u32(layers.size()));
  std::vector<std::vector<std::pair<i32, std::string>>> data;
  for (const PSDLayer& l : layers) {
    std::vector<std::pair<i32, std::string>> channels;
    for (int k = 0; k < colourChannels; ++k) channels.push_back({k, detail::Plane(l.pixels, grey ? -1 : k)});
    if (!l.opacity.empty()) channels.push_back({-1, detail::Plane(l.opacity, -1)});
    if (!l.mask.empty()) channels.push_back({-2, detail::Plane(l.mask, -1)});
    info.be32(u32(l.top)).be32(u32(l.left)).be32(u32(l.bottom)).be32(u32(l.right)).be16(u32(channels.size()));
    for (const auto& [id, plane] : channels) info.be16(u32(id) & 0xFFFF).be32(u32(plane.size() + 2));
    info.text("8BIMnorm").u8v(255).u8v(0).u8v(8).u8v(0);
    Out extra;
    if (l.mask.empty()) {
      extra.be32(0);
    } else {
      extra.be32(20).be32(u32(l.maskTop)).be32(u32(l.maskLeft)).be32(u32(l.maskBottom)).be32(u32(l.maskRight));
      extra.u8v(l.maskDefault).u8v(0).be16(0);
    }
    extra.be32(0).u8v(3).text("Lay");
    info.be32(u32(extra.bytes.size())).text(extra.bytes);
    data.push_back(channels);
  }
  for (const auto& channels : data)
    for (const auto& channel : channels) info.be16(0).text(channel.second);

  Out doc;
  doc.text("8BPS").be16(1).be32(0).be16(0).be16(u32(colourChannels)).be32(rows).be32(columns).be16(8);
  doc.be16(grey ? 1 : 3).be32(0).be32(0);
  if (layers.empty()) {
    doc.be32(0);
  } else {
    doc.be32(u32(info.bytes.size() + 8)).be32(u32(info.bytes.size())).text(info.bytes).be32(0);
  }
  doc.be16(0);
  std::string row;
  for (u32 x = 0; x < columns; ++x) row += flattened;
  std::string all;
  for (u32 y = 0; y < rows; ++y) all += (y ? "/" : "") + row;
  for (int k = 0; k < colourChannels; ++k) doc.text(detail::Plane(all, grey ? -1 : k));
  return doc.bytes;
}

using palettetest::LocationOf;

inline QvFileLocation WriteFileAt(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return LocationOf(path);
}

}  // namespace importtest
