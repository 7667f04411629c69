/*
 * Tests conversion between palette data (three bytes per entry, up to 768 bytes) and QvColorTable
 * objects, working through handles, resources and files. The handle tests set the rules the others
 * reuse. Input of at least 768 bytes yields a 256-entry table made from the first 768 bytes,
 * shorter input throws kQvErrEndOfFile, and writing pads unused entries with 0xFF while keeping
 * any bytes past 768. The LUTTResources fixture builds and opens a two-resource file for
 * LoadResource and WriteResource. LUTTFiles writes raw files into a test folder for LoadFile and
 * WriteFile.
 */
#include "qvcode2/image/QvLUTTUtil.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolbox/FileTestFolder.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/ResourceFormat.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/FileLocationTestSupport.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvColorTable.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

// n bytes where byte i is (i * 7 + seed) mod 256.
Bytes Pattern(size_t n, u8 seed = 0) {
  Bytes b(n);
  // The u8 cast wraps the value mod 256, so Pattern(3, 9) is 9, 16, 23.
  for (size_t i = 0; i < n; ++i) b[i] = u8(i * 7 + seed);
  return b;
}

struct OwnedHandle {
  explicit OwnedHandle(const Bytes& bytes) : h(NewHandle(Size(bytes.size()))) {
    // An empty vector's data() may be null, and memcpy from a null pointer is undefined even for
    // zero bytes, so the copy is skipped.
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  }
  ~OwnedHandle() { DisposeHandle(h); }
  // Reads the handle's current size, so any growth done by the code under test shows up.
  Bytes Contents() const { return Bytes(*h, *h + GetHandleSize(h)); }
  Handle h;
};

// Returns 0 when call finishes normally and the thrown QvErrorCode's code otherwise; other
// exception types pass through.
u32 CodeOf(auto&& call) {
  try {
    call();
  } catch (const QvErrorCode& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// Three bytes per entry, so a 256-entry table gives 768 bytes.
Bytes TableBytes(const QvColorTable& t) { return Bytes(t.GetTablePtr(), t.GetTablePtr() + t.GetTableSize() * 3); }

}  // namespace

TEST(QvLUTTUtil, HandleToTable) {
  struct Case {
    size_t size;
    u32 code;
  };
  // 768 and 1000 bytes succeed, with the extra 232 bytes ignored; 767 and 0 bytes both fail as too
  // short.
  for (const Case c : {Case{768, 0}, Case{1000, 0}, Case{767, kQvErrEndOfFile}, Case{0, kQvErrEndOfFile}}) {
    OwnedHandle data(Pattern(c.size));
    std::unique_ptr<QvColorTable> table;
    EXPECT_EQ(CodeOf([&] { table.reset(QvLUTTUtil::QvLUTTToColorTable(data.h)); }), c.code) << c.size;
    if (c.code) continue;
    ASSERT_EQ(table->GetTableSize(), 256u);
    // The 1000-byte input shares its first 768 bytes with Pattern(768), which is why both cases
    // compare against it.
    EXPECT_EQ(TableBytes(*table), Pattern(768)) << c.size;
    EXPECT_EQ(HGetState(data.h) & kHandleLockedBit, 0) << "the handle is unlocked again";
  }
  // A null handle is reported as kQvErrInternal rather than as short data.
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::QvLUTTToColorTable(nullptr); }), kQvErrInternal);
}

TEST(QvLUTTUtil, TableToHandlePadsWithFF) {
  QvColorTable two(2);
  two.SetTableColor(0, 1, 2, 3);
  two.SetTableColor(1, 4, 5, 6);
  OwnedHandle data(Pattern(768, 9));
  // Every byte of the seed-9 pattern is overwritten: entries 0 and 1 give six bytes, and the
  // remaining 254 entries become 0xFF.
  QvLUTTUtil::QvColorTableToLUTT(data.h, &two);
  Bytes expected(768, 0xFF);
  for (u8 i = 0; i < 6; ++i) expected[i] = u8(i + 1);
  EXPECT_EQ(data.Contents(), expected);

  // More than 256 entries: only the first 256 fit; a short handle grows to hold them.
  QvColorTable big(300);
  // 300 entries fill 900 bytes, but only the first 768 are expected in the handle.
  std::memcpy(big.GetTablePtr(), Pattern(900).data(), 900);
  OwnedHandle small(Bytes(10, 0));
  QvLUTTUtil::QvColorTableToLUTT(small.h, &big);
  EXPECT_EQ(small.Contents(), Pattern(768));

  // A longer handle keeps its bytes past 768.
  OwnedHandle longer(Bytes(770, 0x11));
  const QvColorTable empty;
  // An empty table writes 768 bytes of 0xFF. The handle keeps its 770-byte size, and the last two
  // bytes stay 0x11.
  QvLUTTUtil::QvColorTableToLUTT(longer.h, &empty);
  Bytes ff(768, 0xFF);
  ff.push_back(0x11);
  ff.push_back(0x11);
  EXPECT_EQ(longer.Contents(), ff);

  // Written and read back.
  std::unique_ptr<QvColorTable> back(QvLUTTUtil::QvLUTTToColorTable(data.h));
  // Entry 1 blue comes from the written 6, and entry 2 red from the 0xFF padding.
  EXPECT_EQ(back->GetTableColor(1).blue, 6);
  EXPECT_EQ(back->GetTableColor(2).red, 0xFF);
}

namespace {

// A resource file with 'LUTT' 128 "Ramp" (768 bytes) and 'LUTT' 129 "Short" (767 bytes), open and
// current for the test's life.
class LUTTResources : public testing::Test {
 protected:
  // Writes big-endian fields in this order: the magic, the version, and a count of 2. Then each
  // entry gives the type, the id, a length-prefixed name, a 32-bit size and the data.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kinoloop-lutt-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable string buffer and
    // gives each test its own folder.
    mDir = ::mkdtemp(pattern.data());
    Bytes file;
    auto u8_ = [&](u8 v) { file.push_back(v); };
    // The high byte goes first, so every multi-byte field is big-endian.
    auto u16_ = [&](u16 v) { u8_(u8(v >> 8)), u8_(u8(v)); };
    auto u32_ = [&](u32 v) { u16_(u16(v >> 16)), u16_(u16(v)); };
    auto entry = [&](i16 id, const char* name, const Bytes& data) {
      u32_(FourCC("LUTT"));
      u16_(u16(id));
      u8_(u8(std::strlen(name)));
      file.insert(file.end(), name, name + std::strlen(name));
      u32_(u32(data.size()));
      file.insert(file.end(), data.begin(), data.end());
    };
    u32_(kResFileMagic);
    u16_(kResFileVersion);
    u32_(2);
    entry(128, "Ramp", Pattern(768, 1));
    entry(129, "Short", Pattern(767, 2));
    const fs::path path = mDir / "Palettes.rsrc";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The test stops in SetUp if the file cannot be opened, so the tests can rely on a positive
    // mRefNum.
    mRefNum = OpenResFileAtPath(path.c_str());
    ASSERT_GT(mRefNum, 0);
  }
  void TearDown() override {
    // The check avoids a second close when a test has already closed the file and zeroed mRefNum.
    if (mRefNum > 0) CloseResFile(mRefNum);
    fs::remove_all(mDir);
  }

  static Bytes ResourceBytes(i16 id) {
    Handle h = Get1Resource(FourCC("LUTT"), id);
    // A missing resource gives an empty vector, which differs from any 768-byte expectation.
    if (!h) return {};
    Bytes b(*h, *h + GetHandleSize(h));
    ReleaseResource(h);
    return b;
  }

  fs::path mDir;
  SInt16 mRefNum = 0;
};

// Pascal strings: the first byte is the length, e.g. 4 for "Ramp".
const u8 kRamp[] = "\x04Ramp";
const u8 kShort[] = "\x05Short";
const u8 kNone[] = "\x04None";
const u8 kNew[] = "\x03New";
const u8 kRenamed[] = "\x07Renamed";

}  // namespace

TEST_F(LUTTResources, Load) {
  std::unique_ptr<QvColorTable> byId(QvLUTTUtil::LoadResource(short(128)));
  EXPECT_EQ(TableBytes(*byId), Pattern(768, 1));
  std::unique_ptr<QvColorTable> byName(QvLUTTUtil::LoadResource(kRamp));
  // Loading by id and loading by name reach the same resource, so the tables compare equal.
  EXPECT_TRUE(*byName == *byId);

  // Missing ids and names give kQvErrInternal, while the 767-byte resource gives kQvErrEndOfFile
  // by either key.
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::LoadResource(short(5)); }), kQvErrInternal);
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::LoadResource(kNone); }), kQvErrInternal);
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::LoadResource(kShort); }), kQvErrEndOfFile);
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::LoadResource(short(129)); }), kQvErrEndOfFile);
}

TEST_F(LUTTResources, Write) {
  QvColorTable two(2);
  two.SetTableColor(0, 1, 2, 3);
  two.SetTableColor(1, 4, 5, 6);
  Bytes expected(768, 0xFF);
  for (u8 i = 0; i < 6; ++i) expected[i] = u8(i + 1);

  // A new resource.
  QvLUTTUtil::WriteResource(&two, 300, kNew);
  // A new id gets the full 768-byte padded palette.
  EXPECT_EQ(ResourceBytes(300), expected);
  std::unique_ptr<QvColorTable> byName(QvLUTTUtil::LoadResource(kNew));
  EXPECT_EQ(TableBytes(*byName), expected);

  // Over the short one: reused, renamed and grown to a whole palette.
  QvLUTTUtil::WriteResource(&two, 129, kRenamed);
  // The 767-byte resource now holds 768 bytes.
  EXPECT_EQ(ResourceBytes(129), expected);
  std::unique_ptr<QvColorTable> renamed(QvLUTTUtil::LoadResource(kRenamed));
  EXPECT_TRUE(*renamed == *byName);
  // The old name no longer resolves after the rename.
  EXPECT_EQ(CodeOf([] { QvLUTTUtil::LoadResource(kShort); }), kQvErrInternal);

  // Without a resource file there is nothing to add the resource to.
  CloseResFile(mRefNum);
  // Zeroed so that TearDown does not close the file again.
  mRefNum = 0;
  try {
    QvLUTTUtil::WriteResource(&two, 301, kNew);
    FAIL();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrResource);
    // The failure carries the platform's own nonzero error alongside kQvErrResource.
    EXPECT_NE(e.GetPlatformCode(), 0);
  }
}

namespace {

class LUTTFiles : public FileTestFolder {
 protected:
  QvFileLocation LocationOf(const std::string& name) {
    return LocationInFolder(mDirID, name, FourCC("????"), FourCC("????"));
  }
  void WriteBytes(const std::string& name, const Bytes& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
};

}  // namespace

TEST_F(LUTTFiles, Load) {
  struct Case {
    size_t size;
    u32 code;
  };
  // The same four cases as the handle test apply to files.
  for (const Case c : {Case{768, 0}, Case{1000, 0}, Case{767, kQvErrEndOfFile}, Case{0, kQvErrEndOfFile}}) {
    const std::string name = "palette" + std::to_string(c.size) + ".lut";
    WriteBytes(name, Pattern(c.size, 3));
    std::unique_ptr<QvColorTable> table;
    EXPECT_EQ(CodeOf([&] { table.reset(QvLUTTUtil::LoadFile(LocationOf(name))); }), c.code) << c.size;
    if (c.code) {
      // The throw happens before reset, so the pointer stays null.
      EXPECT_EQ(table, nullptr);
      continue;
    }
    ASSERT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(TableBytes(*table), Pattern(768, 3)) << c.size;
  }
  // The file is closed again on both paths: an open file could not be deleted.
  for (const char* name : {"palette768.lut", "palette767.lut"}) QvFile(LocationOf(name)).Delete();
  EXPECT_EQ(CodeOf([&] { QvLUTTUtil::LoadFile(LocationOf("missing.lut")); }), kQvErrFileNotFound);
  // A null table is refused with kQvErrNotSupported before any output file is created.
  EXPECT_EQ(CodeOf([&] { QvLUTTUtil::WriteFile(nullptr, LocationOf("out.lut")); }), kQvErrNotSupported);
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.lut")));
}
