/*
 * Tests for the PSD reader. Documents are built byte by byte from small spec structs in this
 * order: header, colour-mode data, an empty image-resource block, the layer and mask section, and
 * the composite. Each document is written to a file, parsed by QvPSD, and read back. The tests
 * cover layer records, channel decoding (raw, PackBits, ZIP and ZIP with prediction), the merged
 * image as palette indexes, and the error code for each damaged structure. The corpus checks the
 * reader against real files, including hostile ones.
 */
#include "qvcode2/readers/QvPSD.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// Channel ids here are 0 to 2 for colour, -1 for transparency and -2 for the layer mask.
// Compression 0 is raw, 1 packed, 2 ZIP, 3 ZIP with prediction.
struct ChannelSpec {
  i16 id;
  std::string data;        // after the compression field
  u16 compression = 0;
  // The default counts the two-byte compression field in the stored length.
  long storedLength = -1;  // -1: data size + 2
};

struct LayerSpec {
  // The defaults make a layer one row tall and two columns wide.
  i32 top = 0, left = 0, bottom = 1, right = 2;
  std::vector<ChannelSpec> channels;
  std::string signature = "8BIM";
  u8 opacity = 200;
  std::string mask;  // the mask record after its size field; empty: no mask
  std::string name = "Layer";
  std::string extraTail;  // more extra data after the name
};

// Writes a signed value as big-endian 32 bits and returns the builder for chaining.
Bytes& I32(Bytes& b, i32 v) { return b.be32(u32(v)); }

// Bytes in zlib's format, as ZIP channels store them.
std::string Deflate(const std::string& bytes) {
  // Sizes the buffer at compressBound, compresses at level 9, then trims to the length actually
  // written.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            uLong(bytes.size()), 9);
  out.resize(size);
  return out;
}

// The layer information: count, records, then every channel's compression and data.
std::string LayerInfo(const std::vector<LayerSpec>& layers, i16 storedCount) {
  Bytes info;
  info.be16(u16(storedCount));
  for (const LayerSpec& l : layers) {
    // Order in the record: top, left, bottom, right.
    I32(I32(I32(I32(info, l.top), l.left), l.bottom), l.right);
    info.be16(u16(l.channels.size()));
    for (const ChannelSpec& c : l.channels)
      info.be16(u16(c.id)).be32(u32(c.storedLength >= 0 ? c.storedLength : long(c.data.size()) + 2));
    // After the blend signature comes the key "norm", then opacity and three fixed bytes.
    info.text(l.signature).text("norm").u8v(l.opacity).u8v(0).u8v(8).u8v(0);
    Bytes extra;
    // The mask size comes first; with an empty mask it is 0 and no record follows.
    extra.be32(l.mask.size()).text(l.mask);
    extra.be32(4).fill(4, 0xFF);  // blending ranges
    // The name is a length byte then its bytes, so 255 characters is the longest that fits.
    extra.u8v(l.name.size()).text(l.name).text(l.extraTail);
    // The whole extra-data block is prefixed by its length, which lets a reader skip a tail it
    // doesn't parse.
    info.be32(extra.size()).text(extra.data);
  }
  // All channel data comes after all records, layer by layer, each channel led by its compression
  // field.
  for (const LayerSpec& l : layers)
    for (const ChannelSpec& c : l.channels) info.be16(c.compression).text(c.data);
  return info.data;
}

struct DocSpec {
  u16 depth = 8;
  u16 mode = 3;
  std::string colorData;
  std::string layerSection;  // the whole layer and mask section (after its length)
  // Six bytes are three channels × two pixels of raw data after a zero compression field.
  std::string composite = B({0, 0}) + std::string(6, '\x11');  // compression field and data: raw
  u16 channels = 3;
  u32 rows = 1;
  u32 columns = 2;
};

std::string MakeDoc(const DocSpec& d) {
  Bytes b;
  // A 26-byte header: signature, version 1, six zero bytes, channels, rows, columns, depth, mode.
  b.text("8BPS").be16(1).fill(6, 0).be16(d.channels).be32(d.rows).be32(d.columns).be16(d.depth).be16(d.mode);
  b.be32(d.colorData.size()).text(d.colorData);
  // An empty image-resource block.
  b.be32(0);
  b.be32(d.layerSection.size()).text(d.layerSection);
  // The composite follows the section with no length of its own.
  return b.data + d.composite;
}

std::string Section(const std::vector<LayerSpec>& layers, i16 storedCount) {
  const std::string info = LayerInfo(layers, storedCount);
  Bytes s;
  // The layer info is prefixed by its length.
  s.be32(info.size()).text(info).be32(0);  // layer info, then an empty global mask record
  return s.data;
}

std::string Section(const std::vector<LayerSpec>& layers) { return Section(layers, i16(layers.size())); }

// Every pixel of a grey-scale image, top row first.
std::vector<int> GrayPixels(const QvImage* image) {
  std::vector<int> out;
  // Answers empty for anything but a grey image, including null.
  const auto* gray = dynamic_cast<const QvGrayscaleImage*>(image);
  if (!gray) return out;
  QvImageLock lock(*gray);
  for (u32 y = 0; y < gray->GetHeight(); ++y)
    for (u32 x = 0; x < gray->GetWidth(); ++x) out.push_back(lock.Pixels()[y * gray->GetRowBytes() + x]);
  return out;
}

// Owns the three images a layer read may fill. Copying is deleted so no image is deleted twice.
struct Layer {
  QvPSDLayerReturn_struct r;
  Layer() = default;
  Layer(const Layer&) = delete;
  ~Layer() {
    delete r.colorImage;
    delete r.transparencyImage;
    delete r.layerMaskImage;
  }
};

class QvPSDTest : public ReaderTest {
 protected:
  // Opens the bytes as a file and runs body with the parsed document; answers the code ReadFile or
  // body raised, 0 when none.
  long WithDocument(const std::string& bytes, const std::function<void(QvPSD&)>& body = {}) {
    // Each call overwrites the same file in the fixture folder.
    WriteFile("doc.psd", bytes);
    return WithPath(PathOf("doc.psd"), body);
  }
  // Only QvErrorCode is caught, inside the scope, so the file is closed whether or not ReadFile or
  // body raised.
  static long WithPath(const std::string& path, const std::function<void(QvPSD&)>& body = {}) {
    QvFile file(LocationOfPath(path));
    file.Open(QvFile::kRead, 1, 0);
    long code = 0;
    try {
      QvPSD psd;
      psd.ReadFile(&file);
      if (body) body(psd);
    } catch (const QvErrorCode& e) {
      code = long(e.GetErrorCode());
    }
    file.Close();
    return code;
  }
  // The layer's images are freed here on success and on failure alike.
  static long ReadLayerCode(QvPSD& psd, u16 index) {
    Layer layer;
    try {
      psd.ReadLayer(index, layer.r);
    } catch (const QvErrorCode& e) {
      return long(e.GetErrorCode());
    }
    return 0;
  }
};

}  // namespace

TEST_F(QvPSDTest, RGBLayersWithRawAndPackedChannels) {
  LayerSpec first;  // 2 x 1 at (1, 3): raw red, packed green, no blue, two transparency channels
  first.top = 3, first.left = 1, first.bottom = 4, first.right = 3;
  // The packed header 0xFF is -1 as a signed byte, which means 1 - (-1) = 2 copies of the next
  // byte.
  first.channels = {{0, B({10, 20})},
                    {1, B({0, 2, /*row*/ 0xFF, 7}), 1},  // one row count, then a run of two 7s
                    {-1, B({255, 128})},
                    {-1, B({1, 1})}};
  // The longest name a length byte allows.
  first.name = std::string(255, 'n');
  LayerSpec second;  // grey mask record of 20 bytes and a mask channel at the mask's own size
  second.channels = {{2, B({5, 6})}, {-2, B({9, 8, 7})}};
  Bytes mask;
  // The mask rectangle is one row by three columns. Then come the default colour 255, a flags byte
  // and two padding bytes: 16 + 4 = 20 bytes.
  I32(I32(I32(I32(mask, 0), 0), 1), 3).u8v(255).u8v(1).fill(2, 0);
  second.mask = mask.data;
  // Extra data after the name that the reader has to step over.
  second.extraTail = "luni-ignored";

  // The stored count of -2 is read as two layers; its sign is what HasMergedAlpha reports.
  const std::string doc = MakeDoc({8, 3, "", Section({first, second}, -2)});
  EXPECT_EQ(WithDocument(doc, [](QvPSD& psd) {
              EXPECT_EQ(psd.GetLayerCount(), 2u);
              EXPECT_TRUE(psd.HasMergedAlpha());
              EXPECT_EQ(psd.GetCols(), 2u);
              EXPECT_EQ(psd.GetRows(), 1u);

              Layer a;
              psd.ReadLayer(0, a.r);
              EXPECT_EQ(a.r.colorKind, QvPSDLayerReturn_struct::kRGB);
              EXPECT_EQ(a.r.left, 1);
              EXPECT_EQ(a.r.top, 3);
              EXPECT_EQ(a.r.right, 3);
              EXPECT_EQ(a.r.bottom, 4);
              EXPECT_EQ(a.r.opacity, 200);
              EXPECT_EQ(a.r.channelCount, 4u);
              EXPECT_EQ(std::string(a.r.name), std::string(255, 'n'));
              // Interleaved pixels (10, 7, 0) and (20, 7, 0): the missing blue channel reads as
              // zero.
              EXPECT_EQ(Flatten(*a.r.colorImage).rgb, (std::vector<u8>{10, 7, 0, 20, 7, 0}));
              // The first transparency channel counts; the second is ignored.
              EXPECT_EQ(GrayPixels(a.r.transparencyImage), (std::vector<int>{255, 128}));
              EXPECT_EQ(a.r.layerMaskImage, nullptr);

              Layer b;
              psd.ReadLayer(1, b.r);
              EXPECT_EQ(b.r.maskDataSize, 20u);
              EXPECT_EQ(b.r.maskRight, 3);
              EXPECT_EQ(b.r.maskDefaultColor, 255);
              EXPECT_EQ(b.r.transparencyImage, nullptr);
              ASSERT_NE(b.r.layerMaskImage, nullptr);
              // The mask image takes the mask rectangle's width of 3, not the layer's width of 2.
              EXPECT_EQ(b.r.layerMaskImage->GetWidth(), 3u);
              EXPECT_EQ(GrayPixels(b.r.layerMaskImage), (std::vector<int>{9, 8, 7}));
              EXPECT_EQ(Flatten(*b.r.colorImage).rgb, (std::vector<u8>{0, 0, 5, 0, 0, 6}));
            }),
            0);
}

TEST_F(QvPSDTest, ZipChannelsWithAndWithoutPrediction) {
  // 3 x 2: red stored as ZIP, green as ZIP with prediction (each byte after a row's first adds the
  // one before it), blue raw, transparency ZIP with prediction.
  LayerSpec layer;
  layer.bottom = 2, layer.right = 3;
  // The predicted green rows 5, 1, 1 and 200, 56, 0 decode to 5, 6, 7 and 200, 0, 0, since 200 +
  // 56 wraps to 0. Likewise transparency 128, 1, 255 gives 128, 129, 128.
  layer.channels = {{0, Deflate(B({10, 20, 30, 40, 50, 60})), 2},
                    {1, Deflate(B({5, 1, 1, 200, 56, 0})), 3},
                    {2, B({7, 7, 7, 8, 8, 8})},
                    {-1, Deflate(B({255, 0, 0, 128, 1, 255})), 3}};
  EXPECT_EQ(WithDocument(MakeDoc({8, 3, "", Section({layer})}), [](QvPSD& psd) {
              Layer a;
              psd.ReadLayer(0, a.r);
              EXPECT_EQ(Flatten(*a.r.colorImage).rgb,
                        (std::vector<u8>{10, 5, 7, 20, 6, 7, 30, 7, 7, 40, 200, 8, 50, 0, 8, 60, 0, 8}));
              EXPECT_EQ(GrayPixels(a.r.transparencyImage), (std::vector<int>{255, 255, 255, 128, 129, 128}));
            }),
            0);
  // A few stored bytes cannot claim more than deflate's best ratio: refused before anything is made.
  LayerSpec huge;
  // 900,000,000 bytes would need roughly 872,000 stored bytes at deflate's 1032:1. A thousand
  // deflated zeros come nowhere near that.
  huge.bottom = huge.right = 30000;
  huge.channels = {{0, Deflate(std::string(1000, '\0')), 2}};
  EXPECT_EQ(WithDocument(MakeDoc({8, 3, "", Section({huge})}),
                         [](QvPSD& psd) {
                           Layer l;
                           // The document itself opens; only this layer is refused.
                           EXPECT_EQ(ReadLayerCode(psd, 0), long(kQvErrData));
                         }),
            0);
}

TEST_F(QvPSDTest, TheLayersImageMagickWrites) {
  // tests/data/import/README.md: `convert layer-a.png layer-b.png layer-c.png layered.psd`. The first
  // picture is the composite; the others are the layers, their channels ZIP-compressed.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "import";
  EXPECT_EQ(WithPath((folder / "layered.psd").string(), [&](QvPSD& psd) {
              ASSERT_EQ(psd.GetLayerCount(), 2u);
              const char* sources[] = {"layer-b.png", "layer-c.png"};
              for (u16 i = 0; i < 2; ++i) {
                Layer layer;
                psd.ReadLayer(i, layer.r);
                ASSERT_NE(layer.r.colorImage, nullptr);
                // The layers must match their source pictures exactly.
                EXPECT_EQ(MeanDifference(Flatten(*layer.r.colorImage), ReadPNG(folder / sources[i])), 0.0) << i;
              }
            }),
            0);
}

TEST_F(QvPSDTest, LongerMaskRecordsAndGreyDocuments) {
  LayerSpec layer;
  layer.channels = {{0, B({40, 50})}};
  // 16 bytes of rectangle, two of colour and flags, and 18 filler bytes make 36.
  Bytes mask;  // a 36-byte record: the blending ranges follow where it ends
  I32(I32(I32(I32(mask, 0), 0), 1), 2).u8v(0).u8v(0).fill(18, 0xEE);
  layer.mask = mask.data;
  layer.name = "grey";
  EXPECT_EQ(WithDocument(MakeDoc({8, 1, "", Section({layer})}), [](QvPSD& psd) {
              Layer l;
              psd.ReadLayer(0, l.r);
              EXPECT_EQ(std::string(l.r.name), "grey");
              // Mode 1 makes the layer grey, so the single channel becomes a grey colour image.
              EXPECT_EQ(l.r.colorKind, QvPSDLayerReturn_struct::kGray);
              EXPECT_EQ(GrayPixels(l.r.colorImage), (std::vector<int>{40, 50}));
            }),
            0);
}

TEST_F(QvPSDTest, DocumentsWithoutLayers) {
  struct Case {
    const char* what;
    std::string section;
  } const cases[] = {
      {"empty section", ""},
      {"six bytes", B({0, 0, 0, 2, 0, 1})},
      {"layer information of length 0", B({0, 0, 0, 0, 0, 0, 0, 0})},
  };
  // Whatever the section holds, no layer is found, and the data position lands on the composite, 8
  // bytes before the end (two compression bytes plus six data bytes).
  for (const Case& c : cases) {
    const std::string doc = MakeDoc({8, 3, "", c.section, B({0, 0}) + std::string(6, '\x11')});
    EXPECT_EQ(WithDocument(doc, [&](QvPSD& psd) {
                EXPECT_EQ(psd.GetLayerCount(), 0u) << c.what;
                EXPECT_EQ(psd.GetDataPosition(), doc.size() - 8) << c.what;
              }),
              0)
        << c.what;
  }
}

TEST_F(QvPSDTest, ColourModeDataIsSkippedByItsLength) {
  LayerSpec layer;
  layer.channels = {{0, B({1, 2})}};
  // An RGB document may still carry colour-mode data; the layer section must be found after it.
  EXPECT_EQ(WithDocument(MakeDoc({8, 3, std::string(112, 'x'), Section({layer})}),
                         [](QvPSD& psd) { EXPECT_EQ(psd.GetLayerCount(), 1u); }),
            0);
  // An indexed document (mode 2) with colour data other than 768 bytes is refused with
  // kQvErrFormat.
  EXPECT_EQ(WithDocument(MakeDoc({8, 2, std::string(700, 0), ""})), kQvErrFormat);
  // 768 bytes is three planes of 256, accepted and kept byte for byte.
  EXPECT_EQ(WithDocument(MakeDoc({8, 2, std::string(768, 3), ""}),
                         [](QvPSD& psd) { EXPECT_EQ(psd.GetColorModeData()[767], 3); }),
            0);
}

TEST_F(QvPSDTest, DamagedStructureIsRefused) {
  // Builds a one-layer RGB document with a single change to the layer.
  auto with = [](const std::function<void(LayerSpec&)>& change) {
    LayerSpec layer;
    layer.channels = {{0, B({1, 2})}};
    change(layer);
    return MakeDoc({8, 3, "", Section({layer})});
  };
  // An inverted rectangle has top 5 below bottom 1. The wrapping case needs INT32_MAX - INT32_MIN
  // = 2^32 - 1 columns. A stored length of 1 can't cover the compression field, and 1000 runs past
  // the section.
  struct Case {
    const char* what;
    std::string bytes;
    long code;
  } const cases[] = {
      {"inverted rectangle", with([](LayerSpec& l) { l.top = 5; }), kQvErrData},
      {"side above 300,000", with([](LayerSpec& l) { l.right = 300001; }), kQvErrData},
      {"side wrapping 32 bits", with([](LayerSpec& l) { l.left = INT32_MIN, l.right = INT32_MAX; }), kQvErrData},
      {"17 channels", with([](LayerSpec& l) { l.channels.assign(17, {0, ""}); }), kQvErrData},
      {"stored channel length 1", with([](LayerSpec& l) { l.channels[0].storedLength = 1; }), kQvErrData},
      {"blend signature", with([](LayerSpec& l) { l.signature = "8BIX"; }), kQvErrData},
      {"mask record of 8 bytes", with([](LayerSpec& l) { l.mask = std::string(8, 0); }), kQvErrData},
      {"channel data past the section",
       with([](LayerSpec& l) { l.channels[0].storedLength = 1000; }), kQvErrData},
      {"bad signature", "8BPX" + MakeDoc({}).substr(4), kQvErrFormat},
      {"depth 32", MakeDoc({32, 3, "", ""}), kQvErrData},
      {"mode 10", MakeDoc({8, 10, "", ""}), kQvErrData},
      {"section longer than the file", MakeDoc({}).substr(0, 34) + B({0, 0, 1, 0}), kQvErrEndOfFile},
  };
  // For "section longer than the file", the first 34 bytes are the header plus two empty length
  // fields, so the section claims 256 bytes with nothing after them.
  for (const Case& c : cases) EXPECT_EQ(WithDocument(c.bytes), c.code) << c.what;
}

TEST_F(QvPSDTest, LayerReadingErrors) {
  // Builds a one-layer document of the given depth and mode holding one channel.
  auto doc = [](u16 depth, u16 mode, ChannelSpec channel) {
    LayerSpec layer;
    layer.channels = {channel};
    return MakeDoc({depth, mode, "", Section({layer})});
  };
  struct Case {
    const char* what;
    std::string bytes;
    long code;
  } const cases[] = {
      {"compression 4", doc(8, 3, {0, B({1, 2}), 4}), kQvErrData},
      {"ZIP data that is not", doc(8, 3, {0, B({1, 2, 3, 4}), 2}), kQvErrData},
      {"ZIP data short of the rows", doc(8, 3, {0, Deflate(B({1})), 2}), kQvErrData},
      {"ZIP data past the rows", doc(8, 3, {0, Deflate(B({1, 2, 3})), 3}), kQvErrData},
      {"ZIP data cut short", doc(8, 3, {0, Deflate(std::string(100, 'x')).substr(0, 6), 2}), kQvErrData},
      {"raw data shorter than the rows", doc(8, 3, {0, B({1})}), kQvErrData},
      {"row counts missing", doc(8, 3, {0, "", 1}), kQvErrData},
      {"packed data running out", doc(8, 3, {0, B({0, 2, 5, 1}), 1}), kQvErrData},
      {"16-bit document", doc(16, 3, {0, B({0, 1, 0, 2})}), kQvErrLayerDepth},
      {"CMYK document", doc(8, 4, {0, B({1, 2})}), kQvErrNotSupported},
  };
  for (const Case& c : cases) {
    // The -1 stays only if the body never ran.
    long layerCode = -1;
    EXPECT_EQ(WithDocument(c.bytes, [&](QvPSD& psd) { layerCode = ReadLayerCode(psd, 0); }), 0) << c.what;
    EXPECT_EQ(layerCode, c.code) << c.what;
  }
  // Index 1 of a one-layer document raises kQvErrParam.
  EXPECT_EQ(WithDocument(doc(8, 3, {0, B({1, 2})}), [](QvPSD& psd) { EXPECT_EQ(ReadLayerCode(psd, 1), kQvErrParam); }),
            0);
  QvPSD unopened;
  QvFile closed;
  // Reading from a file that was never opened throws.
  EXPECT_THROW(unopened.ReadFile(&closed), QvErrorCode);
}

TEST_F(QvPSDTest, ALayerItsChannelsCannotHoldIsRefusedBeforeItsImagesAreMade) {
  // Every channel the layer reads is checked first: no image is made and none is left in the result.
  auto layerOf = [](i32 side, std::vector<ChannelSpec> channels) {
    LayerSpec layer;
    layer.bottom = layer.right = side;
    layer.channels = std::move(channels);
    return MakeDoc({8, 3, "", Section({layer})});
  };
  // Row counts for two rows of two packed bytes each.
  const std::string counts2 = B({0, 2, 0, 2});  // two rows of two packed bytes each
  struct Case {
    const char* what;
    std::string bytes;
    long code;
  } const cases[] = {
      {"30000 x 30000 from a packed row", layerOf(30000, {{0, B({0, 2, 0x81, 7}), 1}}), kQvErrData},
      {"30000 x 30000 from raw bytes", layerOf(30000, {{0, std::string(64, '\1')}}), kQvErrData},
      // The colour channels hold their rows; the transparency read after them does not.
      {"a short transparency channel", layerOf(2, {{0, counts2 + B({0x81, 1, 0x81, 1}), 1},
                                                   {1, B({1, 1, 1, 1})},
                                                   {2, B({1, 1, 1, 1})},
                                                   {-1, B({1})}}),
       kQvErrData},
      {"packed rows below PackBits' floor", layerOf(200, {{0, std::string(400, '\0') + B({0x81, 7}), 1}}),
       kQvErrData},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDocument(c.bytes, [&](QvPSD& psd) {
                Layer layer;
                try {
                  psd.ReadLayer(0, layer.r);
                  ADD_FAILURE() << "read";
                } catch (const QvErrorCode& e) {
                  EXPECT_EQ(long(e.GetErrorCode()), c.code);
                }
                // A failed read leaves no image in the result.
                EXPECT_EQ(layer.r.colorImage, nullptr);
                EXPECT_EQ(layer.r.transparencyImage, nullptr);
              }),
              0)
        << c.what;
  }
  // Rows of 200 at PackBits' best, two runs each, are read.
  std::string rows;
  for (int y = 0; y < 200; ++y) rows += B({0, 4});
  // 0xB9 is -71 as a signed byte, which means 1 + 71 = 72 copies.
  for (int y = 0; y < 200; ++y) rows += B({0x81, 5, 0xB9, 5});  // 128 + 72 fives
  EXPECT_EQ(WithDocument(layerOf(200, {{0, rows, 1}}), [](QvPSD& psd) {
              Layer layer;
              psd.ReadLayer(0, layer.r);
              ASSERT_NE(layer.r.colorImage, nullptr);
              EXPECT_EQ(layer.r.colorImage->GetWidth(), 200u);
            }),
            0);
}

TEST_F(QvPSDTest, EmptyLayerGivesEmptyImages) {
  LayerSpec empty;
  // A zero-sized layer still yields images, zero wide.
  empty.bottom = 0, empty.right = 0;
  empty.channels = {{0, ""}, {-1, ""}};
  EXPECT_EQ(WithDocument(MakeDoc({8, 3, "", Section({empty})}), [](QvPSD& psd) {
              Layer l;
              psd.ReadLayer(0, l.r);
              ASSERT_NE(l.r.colorImage, nullptr);
              EXPECT_EQ(l.r.colorImage->GetWidth(), 0u);
              ASSERT_NE(l.r.transparencyImage, nullptr);
            }),
            0);
}

TEST_F(QvPSDTest, EveryTruncationFailsCleanly) {
  LayerSpec layer;
  // Packed, raw and transparency channels plus a mask, written twice, so each kind of field is cut
  // somewhere.
  layer.channels = {{0, B({0, 2, 0xFF, 7}), 1}, {1, B({1, 2})}, {-1, B({3, 4})}};
  Bytes mask;
  I32(I32(I32(I32(mask, 0), 0), 1), 2).u8v(0).u8v(0).fill(2, 0);
  layer.mask = mask.data;
  const std::string doc = MakeDoc({8, 3, "", Section({layer, layer})});
  // Every prefix stops before the composite's eight bytes, from the empty file up. ReadLayerCode
  // catches layer errors and drops them, so a non-zero code here comes from ReadFile or
  // GetLayerCount.
  for (size_t n = 0; n < doc.size() - 8; ++n) {
    const long code = WithDocument(doc.substr(0, n), [](QvPSD& psd) {
      for (u16 i = 0; i < psd.GetLayerCount(); ++i) ReadLayerCode(psd, i);
    });
    EXPECT_NE(code, 0) << "prefix of " << n;
  }
}

TEST_F(QvPSDTest, MergedImageAsIndexes) {
  // A palette whose entry i is (i, 255 - i, 7).
  std::string palette;
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < 256; ++i) palette.push_back(char(plane == 0 ? i : plane == 1 ? 255 - i : 7));
  struct Case {
    const char* what;
    DocSpec doc;
    long code;
    std::vector<u8> indexes;
    QvRGBColor colour;  // of the first pixel's entry
  } const cases[] = {
      {"indexed, raw", {8, 2, palette, "", B({0, 0, 3, 200}), 1}, 0, {3, 200}, {3, 252, 7}},
      // Counts for all three channels come first; the first channel's row is one run.
      {"RGB, PackBits: a grey ramp", {8, 3, "", "", B({0, 1, 0, 2, 0, 2, 0, 2, 0xFF, 9, 0xFF, 1, 0xFF, 2})},
       0, {9, 9}, {9, 9, 9}},
      {"grey, raw", {8, 1, "", "", B({0, 0, 0, 255}), 1}, 0, {0, 255}, {0, 0, 0}},
      {"bitmap, 10 pixels a row", {1, 0, "", "", B({0, 0, 0xA0, 0x40}), 1, 1, 10}, 0,
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0}},
      {"16 bits", {16, 3, "", "", B({0, 0, 0, 1, 0, 2}), 1}, kQvErrLayerDepth, {}, {}},
      {"grey at 1 bit", {1, 1, "", "", B({0, 0, 0x80}), 1}, kQvErrLayerDepth, {}, {}},
      {"compression 2", {8, 3, "", "", B({0, 2, 1, 2}), 1}, kQvErrData, {}, {}},
      {"a PackBits run short of its row", {8, 1, "", "", B({0, 1, 0, 1, 0x01, 9}), 1}, kQvErrData, {}, {}},
      {"rows cut short", {8, 1, "", "", B({0, 0, 5}), 1}, kQvErrEndOfFile, {}, {}},
      {"no compression field", {8, 1, "", "", "", 1}, kQvErrEndOfFile, {}, {}},
      {"no pixels", {8, 1, "", "", B({0, 0}), 1, 0, 2}, kQvErrData, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long code = WithDocument(MakeDoc(c.doc), [&](QvPSD& psd) {
      // Each accepted mode gives an indexed image. For RGB the indexes are the first channel's
      // plane, here the two 9s.
      const std::unique_ptr<QvImage> image(psd.ReadMergedImage());
      const auto* indexed = dynamic_cast<const QvIndexedImage*>(image.get());
      ASSERT_TRUE(indexed);
      EXPECT_EQ(IndexesOf(*indexed), c.indexes);
      const QvColorTable* table = indexed->GetColorTablePtr();
      ASSERT_TRUE(table);
      // A 1-bit document gets a two-entry table; every other document gets 256 entries.
      EXPECT_EQ(table->GetTableSize(), c.doc.depth == 1 ? 2u : 256u);
      const QvRGBColor colour = table->GetTableColor(c.indexes[0]);
      EXPECT_EQ(std::vector<int>({colour.red, colour.green, colour.blue}),
                std::vector<int>({c.colour.red, c.colour.green, c.colour.blue}));
    });
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(QvPSDTest, CorpusDocuments) {
  // Under CI this fails if the corpus is missing; elsewhere it skips.
  KINO_REQUIRE_CORPUS("psd");
  const auto pillow = corpus::Folder("psd/pillow");
  const auto oiio = corpus::Folder("psd/oiio");
  struct Case {
    std::filesystem::path path;
    int layers;
    const char* firstName;
  } const cases[] = {
      {pillow / "hopper.psd", 2, "Background"},
      {pillow / "hopper_merged.psd", 1, "Background"},
      {pillow / "negative_layer_count.psd", 2, "Background"},
      {oiio / "psd_123.psd", 3, "1"},
      {oiio / "psd_123_nomaxcompat.psd", 3, "1"},
      {oiio / "psd_rgba_8.psd", 1, "Layer 1"},
      {oiio / "psd_rgb_8.psd", 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithPath(c.path, [&](QvPSD& psd) {
                ASSERT_EQ(psd.GetLayerCount(), c.layers) << c.path;
                for (u16 i = 0; i < psd.GetLayerCount(); ++i) {
                  Layer l;
                  psd.ReadLayer(i, l.r);
                  // Each layer image is as wide and tall as its rectangle.
                  EXPECT_EQ(l.r.colorImage->GetWidth(), u32(l.r.right - l.r.left)) << c.path;
                  EXPECT_EQ(l.r.colorImage->GetHeight(), u32(l.r.bottom - l.r.top)) << c.path;
                  if (i == 0) {
                    EXPECT_STREQ(l.r.name, c.firstName) << c.path;
                  }
                }
              }),
              0)
        << c.path;
  }

  EXPECT_EQ(WithPath(pillow / "negative_top_left_layer.psd", [](QvPSD& psd) {
              Layer l;
              psd.ReadLayer(0, l.r);
              // Negative offsets are kept as stored.
              EXPECT_EQ(std::vector<int>({l.r.left, l.r.top, l.r.right, l.r.bottom}),
                        std::vector<int>({-50, -50, 50, 50}));
            }),
            0);

  // The merged image's first channel is the composite's red plane.
  {
    QvReadPSD composite;
    composite.SetLocation(LocationOfPath((pillow / "hopper.psd").string()));
    const std::unique_ptr<QvImage> rgb(composite.ReadSingleImageFile());
    const std::vector<u8> rgbBytes = Flatten(*rgb).rgb;
    std::vector<u8> red;
    // Every third byte of the interleaved composite is its red plane.
    for (size_t i = 0; i < rgbBytes.size(); i += 3) red.push_back(rgbBytes[i]);
    EXPECT_EQ(WithPath(pillow / "hopper.psd", [&](QvPSD& psd) {
                const std::unique_ptr<QvImage> merged(psd.ReadMergedImage());
                EXPECT_EQ(IndexesOf(*merged), red);
              }),
              0);
  }

  // The hopper layer is the composite picture itself.
  EXPECT_EQ(WithPath(pillow / "hopper.psd", [](QvPSD& psd) {
              Layer l;
              psd.ReadLayer(0, l.r);
              // The layer may differ slightly from the reference; the mean difference is held
              // below 4.8.
              EXPECT_LT(MeanDifference(Flatten(*l.r.colorImage), ReadPPM(corpus::Folder("psd/pillow/reference") /
                                                                        "hopper.ppm")),
                        4.8);
            }),
            0);

  // ZIP channels: the layer of rgba.psd, laid over white by its transparency, is the composite's
  // picture (imagedraw_square.png, opaque only where the layer is).
  EXPECT_EQ(WithPath(pillow / "rgba.psd", [](QvPSD& psd) {
              Layer l;
              psd.ReadLayer(0, l.r);
              ASSERT_NE(l.r.transparencyImage, nullptr);
              const RGBPixels colour = Flatten(*l.r.colorImage);
              const std::vector<int> alpha = GrayPixels(l.r.transparencyImage);
              RGBPixels reference = ReadPNG(corpus::Folder("psd/pillow/reference") / "imagedraw_square.png");
              ASSERT_EQ(reference.rgb.size(), colour.rgb.size());
              RGBPixels over = colour;
              for (size_t i = 0; i < over.rgb.size(); ++i)
                over.rgb[i] = u8((over.rgb[i] * alpha[i / 3] + 255 * (255 - alpha[i / 3]) + 127) / 255);
              for (size_t i = 0; i < reference.rgb.size(); ++i)
                reference.rgb[i] = u8((reference.rgb[i] * reference.alpha[i / 3] + 255 * (255 - reference.alpha[i / 3]) + 127) / 255);
              reference.alpha.clear();
              EXPECT_LE(MeanDifference(over, reference), 1.0);
            }),
            0);

  // Hostile files: an error when opened or when their layers are read, never a crash or a hang.
  for (const char* name : {"combined_larger_than_size.psd", "psd-oob-write.psd", "psd-oob-write-x.psd",
                           "psd-oob-write-y.psd", "psd-oob-write-overflow.psd",
                           "timeout-1ee28a249896e05b83840ae8140622de8e648ba9.psd",
                           "timeout-598843abc37fc080ec36a2699ebbd44f795d3a6f.psd"}) {
    long layerCode = 0;
    const long openCode = WithPath(pillow / name, [&](QvPSD& psd) {
      // layerCode keeps only the last layer's code.
      for (u16 i = 0; i < psd.GetLayerCount(); ++i) layerCode = ReadLayerCode(psd, i);
    });
    // Each hostile file must fail when opened or when a layer is read.
    EXPECT_TRUE(openCode != 0 || layerCode != 0) << name;
  }
}
