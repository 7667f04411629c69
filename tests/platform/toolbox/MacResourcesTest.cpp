/*
 * Tests the resource manager on its container files, and the resource compiler that produces them.
 * The tests open compiled fixtures and check lookups by type, id and name, the errors ResError
 * reports, handle sharing, release and detach, the search order of open files, and GetIndString.
 * Edits made through a writable overlay must not reach the disk. Hand-built containers from
 * Container, along with truncated and bit-flipped copies, check that damaged files are refused or
 * read within bounds. The compiler is run as a separate program; its messages are checked, and its
 * output is parsed with Entries and compared with bytes spelled out using Stream.
 */
#include "platform/toolbox/MacResources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/toolbox/ResourceFormat.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<UInt8>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the stream buffer reports end at
  // once.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads a Pascal string: byte 0 is the length.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Spells a type code starting from its high byte, so FourCC("STR#") prints as "STR#".
std::string FourCC4(UInt32 type) { return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)}; }

// The length comes from the handle's size and not from a terminator, so zero bytes inside the data
// are kept.
std::string HandleText(Handle h) { return std::string(*h, std::size_t(GetHandleSize(h))); }

// A length-prefixed copy of a C string, for the calls that take one.
struct PStr {
  explicit PStr(const char* s) {
    // The length byte is taken from strlen.
    bytes[0] = UInt8(std::strlen(s));
    std::memcpy(bytes + 1, s, bytes[0]);
  }
  // Lets a PStr temporary be passed where a ConstStr255Param is expected; the temporary lives
  // until the call's full expression ends.
  operator ConstStr255Param() const { return bytes; }
  Str255 bytes;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kinoloop-res-XXXXXX").string();
    // mkdtemp fills in XXXXXX in place, and the destructor removes the whole tree.
    mPath = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(mPath); }
  fs::path operator/(const char* name) const { return mPath / name; }

 private:
  fs::path mPath;
};

// Closes the file when the test ends, however it ends.
struct OpenFile {
  // A failed open gives -1, which is why the destructor closes only positive reference numbers.
  explicit OpenFile(const std::string& path) : refNum(OpenResFileAtPath(path.c_str())) {}
  ~OpenFile() {
    if (refNum > 0) CloseResFile(refNum);
  }
  SInt16 refNum;
};

// Big-endian container bytes, built field by field.
struct Container {
  Container& U8(UInt8 v) { return bytes.push_back(v), *this; }
  // Big-endian: U32(0x01020304) pushes 01 02 03 04.
  Container& U16(UInt16 v) { return U8(UInt8(v >> 8)).U8(UInt8(v)); }
  Container& U32(UInt32 v) { return U16(UInt16(v >> 16)).U16(UInt16(v)); }
  Container& Str(const char* s) {
    U8(UInt8(std::strlen(s)));
    bytes.insert(bytes.end(), s, s + std::strlen(s));
    return *this;
  }
  // Header layout: magic, version, then a 32-bit entry count.
  Container& Header(UInt32 count) { return U32(kResFileMagic).U16(kResFileVersion).U32(count); }
  Container& Entry(const char (&type)[5], SInt16 id, const char* name, const char* data) {
    // Entry layout: type, 16-bit id, Pascal name, 32-bit data length, data. The data is measured
    // with strlen, so an empty string produces a zero-length resource.
    return U32(FourCC(type)).U16(UInt16(id)).Str(name).U32(UInt32(std::strlen(data))).Raw(data);
  }
  // Appends bytes with no length prefix, for building deliberately broken entries.
  Container& Raw(const char* s) {
    bytes.insert(bytes.end(), s, s + std::strlen(s));
    return *this;
  }
  Bytes bytes;
};

}  // namespace

TEST(MacResources, CompiledFixtureLoadsWithTheLayoutsBytes) {
  // KINO_TEST_RSRC is the compiled fixture. Opening it also makes it the current resource file.
  OpenFile file(KINO_TEST_RSRC);
  ASSERT_GT(file.refNum, 0) << "ResError " << ResError();
  EXPECT_EQ(CurResFile(), file.refNum);

  Handle list = GetResource(FourCC("STR#"), 128);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ResError(), noErr);
  // u16 count, then each string as a length byte and its UTF-8 bytes.
  const std::string expected = std::string("\x00\x04", 2) + "\x03one" + std::string(1, '\0') + "\x05tr\xC3\xA8s" +
                               "\xFF" + std::string(255, 'x');
  EXPECT_EQ(HandleText(list), expected);

  Handle single = GetResource(FourCC("STR "), -5);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(HandleText(single), "\x05Hello");

  Handle empty = GetResource(FourCC("STR#"), 129);
  ASSERT_NE(empty, nullptr);
  // An empty list is simply a zero count.
  EXPECT_EQ(HandleText(empty), std::string(2, '\0'));

  SInt16 id = 0;
  ResType type = 0;
  Str255 name;
  GetResInfo(list, &id, &type, name);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(id, 128);
  EXPECT_EQ(type, FourCC("STR#"));
  EXPECT_EQ(Text(name), "Greetings");
  // GetResInfo accepts null for any output it should skip, and an unnamed resource gives an empty
  // name.
  GetResInfo(empty, nullptr, nullptr, name);
  EXPECT_EQ(Text(name), "");

  EXPECT_EQ(GetNamedResource(FourCC("STR "), PStr("Lone")), single);
  // Name lookups compare exactly, as the lowercase "greetings" case in the next test shows.
  EXPECT_EQ(Get1NamedResource(FourCC("STR#"), PStr("Greetings")), list);
  // The fixture holds two lists, 128 and 129, and a single STR.
  EXPECT_EQ(CountResources(FourCC("STR#")), 2);
  EXPECT_EQ(CountResources(FourCC("STR ")), 1);
}

TEST(MacResources, MissingResourcesAnswerNullAndResNotFound) {
  OpenFile file(KINO_TEST_RSRC);
  ASSERT_GT(file.refNum, 0);
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer.
    Handle (*get)();
  };
  const Case cases[] = {
      {"unknown id", [] { return GetResource(FourCC("STR#"), 130); }},
      {"unknown type", [] { return GetResource(FourCC("ZZZZ"), 128); }},
      {"id of another type", [] { return Get1Resource(FourCC("STR "), 128); }},
      {"unknown name", [] { return GetNamedResource(FourCC("STR#"), PStr("greetings")); }},
      {"name of another type", [] { return Get1NamedResource(FourCC("STR#"), PStr("Lone")); }},
  };
  for (const Case& c : cases) {
    // A successful lookup resets ResError, so the resNotFound checked next must come from the
    // case's own call.
    ASSERT_NE(GetResource(FourCC("STR#"), 128), nullptr);  // ResError is 0 before each case
    EXPECT_EQ(c.get(), nullptr) << c.what;
    EXPECT_EQ(ResError(), resNotFound) << c.what;
  }
  EXPECT_EQ(CountResources(FourCC("ZZZZ")), 0);

  // Calls on a handle that is not a resource leave it alone.
  Handle plain = NewHandle(4);
  // A handle that is not a resource makes each call report resNotFound and leaves the handle and
  // every output untouched, as the size and id checks show.
  ReleaseResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(GetHandleSize(plain), 4);
  SInt16 id = 77;
  GetResInfo(plain, &id, nullptr, nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(id, 77);
  LoadResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  LoadResource(nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  DisposeHandle(plain);
}

TEST(MacResources, HandlesAreSharedUntilReleasedOrDetached) {
  OpenFile file(KINO_TEST_RSRC);
  ASSERT_GT(file.refNum, 0);
  const ResType str = FourCC("STR ");

  Handle first = GetResource(str, -5);
  ASSERT_NE(first, nullptr);
  // Both lookups return the same handle while the resource stays loaded.
  EXPECT_EQ(Get1Resource(str, -5), first);
  LoadResource(first);
  EXPECT_EQ(ResError(), noErr);

  // A change that is not written goes with the released handle.
  (*first)[1] = 'J';
  ReleaseResource(first);
  EXPECT_EQ(ResError(), noErr);
  Handle second = GetResource(str, -5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(HandleText(second), "\x05Hello");

  // After detaching, the handle no longer counts as a resource. The next lookup loads a new handle
  // with the same bytes, and disposing of the detached one falls to the test.
  DetachResource(second);
  EXPECT_EQ(ResError(), noErr);
  GetResInfo(second, nullptr, nullptr, nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  Handle third = GetResource(str, -5);
  EXPECT_NE(third, second);
  EXPECT_EQ(HandleText(second), HandleText(third));
  DisposeHandle(second);  // the caller's now
}

TEST(MacResources, SearchChainAndCurrentFile) {
  OpenFile app(KINO_APP_RSRC);
  ASSERT_GT(app.refNum, 0) << "ResError " << ResError();
  Str255 text;
  // STR# 150 exists only in the application file, which is the current file at this point.
  GetIndString(text, 150, 1);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Text(text), "Can't Undo");

  {
    OpenFile fixture(KINO_TEST_RSRC);
    ASSERT_GT(fixture.refNum, 0);
    EXPECT_NE(fixture.refNum, app.refNum);
    EXPECT_EQ(CurResFile(), fixture.refNum);
    // The newer file is searched first, then the one opened before it.
    EXPECT_EQ(Get1Resource(FourCC("STR#"), 150), nullptr);
    EXPECT_NE(GetResource(FourCC("STR#"), 150), nullptr);
    const SInt16 bothFiles = CountResources(FourCC("STR#"));

    UseResFile(app.refNum);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), app.refNum);
    // Searching starts at the current file and goes only to older ones, so with the application
    // current the fixture's lists are out of reach. Its two STR# lists drop out of the count.
    EXPECT_EQ(GetResource(FourCC("STR#"), 128), nullptr);  // the fixture is newer: not searched
    EXPECT_EQ(CountResources(FourCC("STR#")), bothFiles - 2);

    // An unknown reference number is refused and leaves the current file as it was.
    UseResFile(12345);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), app.refNum);
    // The fixture is made current again before its OpenFile closes it at the end of the block,
    // which sets up the check below.
    UseResFile(fixture.refNum);
  }
  // Closing the current file makes the one opened before it current.
  EXPECT_EQ(CurResFile(), app.refNum);
  CloseResFile(app.refNum);
  // Zeroed so that OpenFile's destructor does not close it a second time.
  app.refNum = 0;
  EXPECT_EQ(CurResFile(), 0);
  EXPECT_EQ(GetResource(FourCC("STR#"), 150), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  CloseResFile(999);
  EXPECT_EQ(ResError(), resFNotFound);
}

TEST(MacResources, GetIndStringEdges) {
  OpenFile file(KINO_TEST_RSRC);
  ASSERT_GT(file.refNum, 0);
  struct Case {
    SInt16 list, index;
    std::string text;
    OSErr err;
  };
  // Indices start at 1. Index 0, negative indices, indices past the count, an empty list and a
  // missing list all give resNotFound and an empty string, while an empty item is still found.
  const Case cases[] = {
      {128, 1, "one", noErr},
      {128, 2, "", noErr},  // an empty item is still an item
      {128, 3, "tr\xC3\xA8s", noErr},
      {128, 4, std::string(255, 'x'), noErr},
      {128, 0, "", resNotFound},
      {128, 5, "", resNotFound},
      {128, -1, "", resNotFound},
      {128, 32767, "", resNotFound},
      {129, 1, "", resNotFound},  // an empty list
      {131, 1, "", resNotFound},  // no such list
  };
  for (const Case& c : cases) {
    Str255 out;
    // Output is filled with 0x55 beforehand. Reading it back as "" on a failure therefore proves
    // the length byte was set to 0 and not left at 85.
    std::memset(out, 0x55, sizeof out);
    GetIndString(out, c.list, c.index);
    EXPECT_EQ(ResError(), c.err) << c.list << "/" << c.index;
    EXPECT_EQ(Text(out), c.text) << c.list << "/" << c.index;
  }
}

TEST(MacResources, WritableOverlayLeavesTheFileAlone) {
  TempDir dir;
  const fs::path copy = dir / "Copy.rsrc";
  // The edits below go to a copy, so the shared fixture is never at risk. The copy's bytes are
  // kept so they can be compared once the file is closed.
  fs::copy_file(KINO_TEST_RSRC, copy);
  const Bytes onDisk = ReadFile(copy);
  const ResType lutt = FourCC("LUTT");
  {
    OpenFile file(copy.string());
    ASSERT_GT(file.refNum, 0);

    // Once added, the handle itself becomes the resource, and both name and id lookups return it.
    Handle table = NewHandleClear(768);
    AddResource(table, lutt, 1, PStr("Mine"));
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1NamedResource(lutt, PStr("Mine")), table);
    EXPECT_EQ(Get1Resource(lutt, 1), table);

    // Refused: the same handle again, the same type and id, no handle at all.
    Handle other = NewHandle(3);
    // A handle that is already a resource, a type and id already in use, and a null handle are
    // each refused with addResFailed.
    AddResource(table, lutt, 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(other, lutt, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(nullptr, lutt, 3, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(other);

    (*table)[0] = 'A';
    ChangedResource(table);
    EXPECT_EQ(ResError(), noErr);
    WriteResource(table);
    EXPECT_EQ(ResError(), noErr);
    SetResInfo(table, 1, PStr("Renamed"));
    EXPECT_EQ(ResError(), noErr);
    // Unlike an unwritten edit, this one has been changed and written, so the renamed resource
    // reloads with 'A' at the front and its full 768 bytes. The old name no longer finds it.
    ReleaseResource(table);

    Handle again = Get1NamedResource(lutt, PStr("Renamed"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((*again)[0], 'A');
    EXPECT_EQ(GetHandleSize(again), 768);
    EXPECT_EQ(Get1NamedResource(lutt, PStr("Mine")), nullptr);

    // A null name keeps the name; an id that another resource has is refused.
    SetResInfo(again, 7, nullptr);
    EXPECT_EQ(ResError(), noErr);
    SInt16 id = 0;
    Str255 name;
    GetResInfo(again, &id, nullptr, name);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(Text(name), "Renamed");
    Handle second = NewHandle(1);
    AddResource(second, lutt, 8, nullptr);
    ASSERT_EQ(ResError(), noErr);
    // Taking id 7 from another LUTT is refused with paramErr, and id 7 still leads to the first
    // handle.
    SetResInfo(second, 7, nullptr);
    EXPECT_EQ(ResError(), paramErr);
    EXPECT_EQ(Get1Resource(lutt, 7), again);
  }
  // The writes stay in memory: the file on disk is byte for byte the same, and reopening it finds
  // no LUTT 7.
  EXPECT_EQ(ReadFile(copy), onDisk);
  OpenFile reopened(copy.string());
  ASSERT_GT(reopened.refNum, 0);
  EXPECT_EQ(GetResource(lutt, 7), nullptr);
}

TEST(MacResources, AddResourceNeedsAnOpenFile) {
  // Holds only when earlier tests left no file open, which OpenFile's destructors take care of.
  ASSERT_EQ(CurResFile(), 0);
  Handle h = NewHandle(1);
  AddResource(h, FourCC("LUTT"), 1, nullptr);
  EXPECT_EQ(ResError(), resFNotFound);
  DisposeHandle(h);
}

TEST(MacResources, GetIndStringChecksAListThatLiesAboutItsCount) {
  TempDir dir;
  const fs::path path = dir / "Lying.rsrc";
  // The list claims three strings but holds one, and its one string claims more bytes than follow.
  Container c;
  // Entry 1 is 5 bytes: count 3, then one "hi" (length byte and two letters). Entry 2 is 4 bytes:
  // count 1, then a string claiming 200 bytes with only 'a' after it. GetIndString must check both
  // the item count and the bytes available.
  c.Header(2).U32(FourCC("STR#")).U16(1).Str("").U32(5).U16(3).Str("hi");
  c.U32(FourCC("STR#")).U16(2).Str("").U32(4).U16(1).U8(200).U8('a');
  WriteFile(path, c.bytes);
  OpenFile file(path.string());
  ASSERT_GT(file.refNum, 0) << "ResError " << ResError();

  Str255 out;
  GetIndString(out, 1, 1);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Text(out), "hi");
  GetIndString(out, 1, 2);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Text(out), "");
  GetIndString(out, 2, 1);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Text(out), "");
}

TEST(MacResources, BrokenContainersAreRefused) {
  TempDir dir;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Every case must be refused with mapReadErr. The last two show that ids must be unique and
  // appear in ascending order within a type.
  const Case cases[] = {
      {"empty file", {}},
      {"wrong magic", Container().U32(FourCC("KRsd")).U16(kResFileVersion).U32(0).bytes},
      {"unknown version", Container().U32(kResFileMagic).U16(kResFileVersion + 1).U32(0).bytes},
      {"count larger than the file", Container().Header(0xFFFFFFFF).Entry("STR ", 1, "", "\x01x").bytes},
      {"data length past the end", Container().Header(1).U32(FourCC("STR ")).U16(1).Str("").U32(0xFFFFFFFF).bytes},
      {"name past the end", Container().Header(1).U32(FourCC("STR ")).U16(1).U8(9).Raw("ab").bytes},
      {"trailing bytes", Container().Header(1).Entry("STR ", 1, "", "\x01x").U8(0).bytes},
      {"duplicate id", Container().Header(2).Entry("STR ", 1, "", "").Entry("STR ", 1, "", "").bytes},
      {"unsorted", Container().Header(2).Entry("STR ", 2, "", "").Entry("STR ", 1, "", "").bytes},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / "Broken.rsrc";
    WriteFile(path, c.bytes);
    EXPECT_EQ(OpenResFileAtPath(path.c_str()), -1) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
  }
  EXPECT_EQ(OpenResFileAtPath((dir / "Missing.rsrc").c_str()), -1);
  EXPECT_EQ(ResError(), fnfErr);
  // Opening a directory is reported as ioErr, unlike a missing file, which gives fnfErr.
  EXPECT_EQ(OpenResFileAtPath(fs::temp_directory_path().c_str()), -1);
  EXPECT_EQ(ResError(), ioErr);
  // No open succeeded, so there is still no current file.
  EXPECT_EQ(CurResFile(), 0);

  // The smallest valid file: no resources at all.
  WriteFile(dir / "Empty.rsrc", Container().Header(0).bytes);
  OpenFile empty((dir / "Empty.rsrc").string());
  EXPECT_GT(empty.refNum, 0);
}

// Every truncation of a valid file is refused; every single-byte corruption is either refused or
// opens into something every reading call can walk without reading outside the data.
TEST(MacResources, TruncatedAndCorruptedFilesNeverCrash) {
  TempDir dir;
  const fs::path path = dir / "Damaged.rsrc";
  const Bytes valid = ReadFile(KINO_TEST_RSRC);
  ASSERT_GT(valid.size(), kResFileHeaderSize);

  // Each cut shorter than the whole file is refused, including a cut right after the header,
  // because the count then promises entries that are missing.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    WriteFile(path, Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(n)));
    ASSERT_EQ(OpenResFileAtPath(path.c_str()), -1) << "cut at " << n;
    ASSERT_EQ(ResError(), mapReadErr) << "cut at " << n;
  }

  // Each byte is flipped by 0x01, 0x80 and 0xFF. A file that still opens is read through every
  // call, using indices 0 to 5 on both lists to hit both bounds. OpenFile closes it before the
  // next try.
  for (std::size_t i = 0; i < valid.size(); ++i) {
    for (UInt8 flip : {UInt8(0x01), UInt8(0x80), UInt8(0xFF)}) {
      Bytes damaged = valid;
      damaged[i] ^= flip;
      WriteFile(path, damaged);
      OpenFile file(path.string());
      if (file.refNum < 0) {
        ASSERT_EQ(ResError(), mapReadErr);
        continue;
      }
      Str255 out;
      for (SInt16 list : {SInt16(128), SInt16(129)}) {
        for (SInt16 index = 0; index < 6; ++index) GetIndString(out, list, index);
      }
      GetResource(FourCC("STR "), -5);
      CountResources(FourCC("STR#"));
    }
  }
}

// A resource is read from the file when it is first loaded: one cut short after the file was
// opened fails to load, with an error, and the others load as they were.
TEST(MacResources, AResourceCutOffAfterTheFileOpenedFailsToLoad) {
  TempDir dir;
  const fs::path path = dir / "Cut.rsrc";
  // Two entries whose data start with a length byte: "second" takes 7 bytes, so dropping 3 cuts
  // into its text.
  const Bytes whole = Container().Header(2).Entry("STR ", 1, "", "\x05" "first").Entry("STR ", 2, "", "\x06" "second").bytes;
  WriteFile(path, whole);
  OpenFile file(path.string());
  ASSERT_GT(file.refNum, 0);
  // Rewritten in place, shorter: the second resource's last bytes are gone.
  WriteFile(path, Bytes(whole.begin(), whole.end() - 3));
  EXPECT_EQ(GetResource(FourCC("STR "), 2), nullptr);
  EXPECT_EQ(ResError(), mapReadErr);
  Handle first = GetResource(FourCC("STR "), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(HandleText(first), "\x05" "first");
  EXPECT_EQ(ResError(), noErr);
}

TEST(MacResources, CompilerRefusesBrokenSources) {
  TempDir dir;
  const fs::path output = dir / "Out.rsrc";
  struct Case {
    const char* what;
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"string of 256 bytes", "- {type: 'STR ', id: 1, text: \"" + std::string(256, 'y') + "\"}", "at most 255"},
      {"id out of range", "- {type: 'STR ', id: 32768, text: a}", "id"},
      {"id not a number", "- {type: 'STR ', id: one, text: a}", "id"},
      {"type of three characters", "- {type: STR, id: 1, text: a}", "four"},
      {"type without layout", "- {type: 'ZZZZ', id: 1, text: a}", "no layout"},
      {"missing field", "- {type: 'STR#', id: 1}", "strings"},
      {"unknown field", "- {type: 'STR ', id: 1, text: a, txet: b}", "txet"},
      {"field given twice", "- {type: 'STR ', id: 1, text: a, text: b}", "twice"},
      {"list where text belongs", "- {type: 'STR ', id: 1, text: [a]}", "text"},
      {"text where a list belongs", "- {type: 'STR#', id: 1, strings: a}", "list"},
      {"missing item", "- {type: 'STR#', id: 1, strings: [a, ~]}", "strings[2]"},
      {"same type and id twice", "- {type: 'STR ', id: 1, text: a}\n- {type: 'STR ', id: 1, text: b}", "twice"},
      {"same name twice", "- {type: 'STR ', id: 1, name: n, text: a}\n- {type: 'STR ', id: 2, name: n, text: b}",
       "twice"},
      {"view class without layout", "- {type: 'PPob', id: 1, objects: [{class: 'CZZZ'}]}", "base"},
      {"framework class given a base", "- {type: 'PPob', id: 1, objects: [{class: 'pane', base: 'view'}]}", "no base"},
      {"view field missing", "- {type: 'PPob', id: 1, objects: [{class: 'pane', height: 5}]}", "width"},
      {"application class given a base", "- {type: 'PPob', id: 1, objects: [{class: 'CPal', base: 'pane'}]}",
       "no base"},
      {"application class missing a base field", "- {type: 'PPob', id: 1, objects: [{class: 'DocW'}]}", "bounds"},
      {"application class given another class's field",
       "- {type: 'PPob', id: 1, objects: [{class: 'CPal', width: 9, height: 9, title: a}]}", "'title'"},
      {"view field of another class", "- {type: 'PPob', id: 1, objects: [{class: 'atch', message: 1, executeHost: true, id: 3}]}",
       "'id'"},
      {"flag not true or false", "- {type: 'PPob', id: 1, objects: [{class: 'atch', message: 1, executeHost: 1}]}",
       "true or false"},
      {"unknown extra kind", "- {type: 'PPob', id: 1, objects: [{class: 'atch', message: 1, executeHost: true, extra: [{f64: 1}]}]}",
       "f64"},
      {"no objects", "- {type: 'PPob', id: 1, objects: []}", "objects"},
      {"not a list", "type: 'STR '\n", "list of resources"},
      {"dialog item of an unknown kind", "- {type: 'DITL', id: 1, items: [{kind: slider, rect: [0, 0, 1, 1]}]}",
       "slider"},
      {"button without text", "- {type: 'DITL', id: 1, items: [{kind: button, rect: [0, 0, 1, 1]}]}", "text"},
      {"picture given a text", "- {type: 'DITL', id: 1, items: [{kind: picture, rect: [0, 0, 1, 1], text: a}]}",
       "not a field of a picture item"},
      {"rectangle of three numbers", "- {type: 'DITL', id: 1, items: [{kind: user, rect: [0, 0, 1]}]}", "rect"},
      {"rectangle turned inside out", "- {type: 'CNTL', id: 1, rect: [10, 0, 5, 5], value: 0, visible: true, "
                                      "maximum: 1, minimum: 0, procID: 0, refCon: 0, title: a}",
       "bottom"},
      {"flag that is not true or false", "- {type: 'CNTL', id: 1, rect: [0, 0, 5, 5], value: 0, visible: yes, "
                                         "maximum: 1, minimum: 0, procID: 0, refCon: 0, title: a}",
       "true or false"},
      {"text traits colour not RRGGBB", "- {type: 'Txtr', id: 1, size: 9, style: 0, justification: 0, mode: 1, "
                                        "color: 12345G, fontNumber: 0, fontName: ''}",
       "RRGGBB"},
      {"syntax error", "- {type: 'STR ', id: 1, text: [\n", ""},
  };
  for (const Case& c : cases) {
    const fs::path source = dir / "broken.yaml";
    std::ofstream(source) << c.source << "\n";
    // Writing a 3-byte file first lets the test check that a failed compile removes the output and
    // does not leave the old file behind.
    WriteFile(output, Bytes{1, 2, 3});  // a stale output must not survive a failed compile
    const fs::path errors = dir / "errors.txt";
    // Paths are quoted with single quotes for the shell, and stderr goes to a file so the message
    // can be searched.
    const std::string command =
        std::string("'") + KINO_RESCOMP + "' -o '" + output.string() + "' '" + source.string() + "' 2>'" +
        errors.string() + "'";
    EXPECT_NE(std::system(command.c_str()), 0) << c.what;
    EXPECT_FALSE(fs::exists(output)) << c.what;
    const Bytes message = ReadFile(errors);
    const std::string text(message.begin(), message.end());
    // Every message must start by naming the source file. The syntax-error case expects "", which
    // always matches, so only the file name is checked for it.
    EXPECT_NE(text.find("broken.yaml:"), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  }
}

namespace {

using EntryKey = std::pair<ResType, SInt16>;

// The resources of a container, by type and id (the container's layout is the one above).
std::map<EntryKey, Bytes> Entries(const Bytes& file) {
  std::map<EntryKey, Bytes> entries;
  std::size_t at = kResFileHeaderSize;
  const auto u32 = [&file](std::size_t i) {
    return (UInt32(file[i]) << 24) | (UInt32(file[i + 1]) << 16) | (UInt32(file[i + 2]) << 8) | file[i + 3];
  };
  while (at + kResEntryMinSize <= file.size()) {
    const ResType type = u32(at);
    const SInt16 id = SInt16((file[at + 4] << 8) | file[at + 5]);
    at += 6 + 1 + file[at + 6];
    const UInt32 length = u32(at);
    at += 4;
    if (at + length > file.size()) break;
    entries[{type, id}] = Bytes(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + length));
    at += length;
  }
  return entries;
}

// Compiles sources into `output`; the compiler's messages go to the test's output.
bool Compile(const fs::path& output, const std::vector<fs::path>& sources) {
  std::string command = std::string("'") + KINO_RESCOMP + "' -o '" + output.string() + "'";
  for (const fs::path& source : sources) command += " '" + source.string() + "'";
  // Success means the compiler exited with status 0. Its stderr is not redirected.
  return std::system(command.c_str()) == 0;
}

Bytes CompileViews(const TempDir& dir, const std::string& objects) {
  const fs::path source = dir / "views.yaml";
  // The caller supplies the object lines already indented under `objects:`.
  std::ofstream(source) << "- type: 'PPob'\n  id: 1\n  objects:\n" << objects;
  const fs::path output = dir / "views.rsrc";
  // An empty result means the compile failed. operator[] on the temporary map also gives empty
  // bytes when there is no PPob 1.
  if (!Compile(output, {source})) return {};
  // Every call reuses views.yaml and views.rsrc, so each compile overwrites the last.
  return Entries(ReadFile(output))[{FourCC("PPob"), 1}];
}

// Big-endian words of a view stream, for spelling expected bytes.
struct Stream {
  Stream& U8(UInt8 v) { return bytes.push_back(v), *this; }
  Stream& U16(UInt16 v) { return U8(UInt8(v >> 8)).U8(UInt8(v)); }
  Stream& U32(UInt32 v) { return U16(UInt16(v >> 16)).U16(UInt16(v)); }
  Stream& Tag(const char (&tag)[5]) { return U32(FourCC(tag)); }
  // A pane of the given size with every other field at its default.
  Stream& Pane(SInt16 width, SInt16 height) {
    // 26 bytes in all: a zero word, width, height, two 1 bytes and four 0 bytes, then three zero
    // words.
    U32(0).U16(UInt16(width)).U16(UInt16(height)).U8(1).U8(1).U8(0).U8(0).U8(0).U8(0);
    return U32(0).U32(0).U32(0);
  }
  Stream& Object(const char (&classID)[5], const Stream& data) {
    // The record length covers the class tag and the data, so a 26-byte pane gives a length of 30.
    Tag("objd").U32(UInt32(4 + data.bytes.size())).Tag(classID);
    bytes.insert(bytes.end(), data.bytes.begin(), data.bytes.end());
    return *this;
  }
  Bytes bytes;
};

}  // namespace

// Every resource the test fixtures held before fields had defaults and the application's classes
// had layouts still compiles to the same bytes (golden files written by the compiler of that time).
// Resources added to the fixtures since are not compared.
TEST(MacResources, FixturesCompileToTheBytesTheyAlwaysHad) {
  TempDir dir;
  const fs::path data = fs::path(KINO_TEST_DATA) / "resources";
  struct Set {
    const char* golden;
    std::vector<const char*> sources;
  };
  const Set sets[] = {{"Fixture.rsrc", {"fixture.yaml", "menus.yaml", "dialogs.yaml"}},
                      {"Framework.rsrc", {"framework.yaml", "controls.yaml"}}};
  for (const Set& set : sets) {
    std::vector<fs::path> sources;
    for (const char* source : set.sources) sources.push_back(data / source);
    const fs::path output = dir / set.golden;
    ASSERT_TRUE(Compile(output, sources)) << set.golden;
    // Only keys found in the golden file are compared, so resources added to the sources later are
    // ignored.
    const auto golden = Entries(ReadFile(data / "golden" / set.golden));
    const auto compiled = Entries(ReadFile(output));
    // A missing or unreadable golden file parses to no entries, and this check stops that from
    // passing without comparing anything.
    ASSERT_FALSE(golden.empty()) << set.golden;
    for (const auto& [key, bytes] : golden) {
      const auto hit = compiled.find(key);
      ASSERT_NE(hit, compiled.end()) << set.golden << " lost '" << FourCC4(key.first) << "' " << key.second;
      EXPECT_EQ(hit->second, bytes) << set.golden << ": '" << FourCC4(key.first) << "' " << key.second;
    }
  }
}

// A layout that names only what differs from the defaults compiles to the same bytes as one that
// names every field with the default's value.
TEST(MacResources, ViewFieldsLeftOutTakeTheirDefaults) {
  TempDir dir;
  const std::string verbose = R"(    - class: 'dlgb'
      title: ''
      layer: 0
      attributes: 0x41F
      bounds: [40, 40, 240, 340]
      minWidth: 0
      minHeight: 0
      maxWidth: 32767
      maxHeight: 32767
      defaultButton: 0
      cancelButton: 0
      attachments:
        - {class: 'atch', message: -2, executeHost: true}
      subpanes:
        - {class: 'push', id: 0, width: 60, height: 20, visible: true, enabled: true, bindLeft: false,
           bindTop: false, bindRight: false, bindBottom: false, left: 0, top: 0, userCon: 0, message: 0,
           value: 0, minimum: 0, maximum: 0, title: ''}
        - {class: 'scrl', id: 2, width: 100, height: 100, visible: true, enabled: true, bindLeft: false,
           bindTop: false, bindRight: false, bindBottom: false, left: 0, top: 0, userCon: 0, imageWidth: 0,
           imageHeight: 0, scrollH: 0, scrollV: 0, unitH: 1, unitV: 1, reconcileOverhang: false,
           horizBarLeftIndent: 0, horizBarRightIndent: 15, vertBarTopIndent: 0, vertBarBottomIndent: 15,
           scrollingViewID: 3}
        - {class: 'popm', width: 80, height: 20, menuID: 5, titleWidth: 0}
        - {class: 'pbar', width: 80, height: 10, indeterminate: false}
        - {class: 'butn', width: 20, height: 20, graphicsType: 'PICT', normalID: 1, pushedID: 2}
        - {class: 'tbut', width: 20, height: 20, graphicsType: 'PICT', onID: 1, onPushedID: 2, offID: 3,
           offPushedID: 4, transitionID: 32767}
        - {class: 'capt', width: 50, height: 12, text: '', textTraits: 0}
        - {class: 'edit', width: 50, height: 16, text: '', textTraits: 0, maxChars: 255, hasBox: true,
           wordWrap: false, keyFilter: 0}
        - {class: 'gbox', width: 50, height: 50, title: '', textTraits: 0}
)";
  const std::string terse = R"(    - class: 'dlgb'
      bounds: [40, 40, 240, 340]
      attachments:
        - {class: 'atch'}
      subpanes:
        - {class: 'push', width: 60, height: 20}
        - {class: 'scrl', id: 2, width: 100, height: 100, scrollingViewID: 3}
        - {class: 'popm', width: 80, height: 20, menuID: 5}
        - {class: 'pbar', width: 80, height: 10}
        - {class: 'butn', width: 20, height: 20, normalID: 1, pushedID: 2}
        - {class: 'tbut', width: 20, height: 20, onID: 1, onPushedID: 2, offID: 3, offPushedID: 4}
        - {class: 'capt', width: 50, height: 12}
        - {class: 'edit', width: 50, height: 16}
        - {class: 'gbox', width: 50, height: 50}
)";
  const Bytes full = CompileViews(dir, verbose);
  ASSERT_FALSE(full.empty());
  // The terse layout leaves out every value that equals a default, so any default that drifts from
  // the verbose values changes these bytes.
  EXPECT_EQ(CompileViews(dir, terse), full);
  // A value given still wins over the default.
  EXPECT_NE(CompileViews(dir, "    - {class: 'pane', width: 5, height: 5, visible: false}\n"),
            CompileViews(dir, "    - {class: 'pane', width: 5, height: 5}\n"));
}

// An application class is written as its framework base's data followed by its own fields, behind
// a 'user' record naming that framework class; framework classes have no such record.
TEST(MacResources, ApplicationViewClassesCarryTheirBaseAndOwnFields) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string objects;
    Bytes expected;
  };
  Stream pane;
  pane.Pane(40, 30);
  Stream control = pane;
  // A control adds four zero words after the pane's 26 bytes.
  control.U32(0).U32(0).U32(0).U32(0);
  Stream palette = control;
  // The grid fields in order are columns, rows, cellWidth and cellHeight, as the next case spells
  // out with 16, 16, 12 and 12.
  palette.U16(32).U16(8).U16(8).U16(16);  // the grid's defaults
  Stream paletteGiven = control;
  paletteGiven.U16(16).U16(16).U16(12).U16(12);
  Stream edit = pane;
  // The zeros and 255 match the defaults of the edit fields in the verbose layout above: text,
  // textTraits, maxChars 255, hasBox true, wordWrap false and keyFilter.
  edit.U8(0).U16(0).U16(255).U8(1).U8(0).U8(0);
  Stream field = edit;
  // The field's own message (1234) and broadcastText (1) come after the edit data.
  field.U32(1234).U8(1);
  Stream swatch = pane;

  // An application class is written as 'user', its framework base's tag, the object record, then
  // 'end.'. Xpal inherits CPal's base and grid defaults. A framework class has no 'user' record.
  const Case cases[] = {
      {"palette grid with its defaults", "    - {class: 'CPal', width: 40, height: 30}\n",
       Stream().Tag("user").Tag("ctrl").Object("CPal", palette).Tag("end.").bytes},
      {"palette grid with its own sizes",
       "    - {class: 'CPal', width: 40, height: 30, columns: 16, rows: 16, cellWidth: 12, cellHeight: 12}\n",
       Stream().Tag("user").Tag("ctrl").Object("CPal", paletteGiven).Tag("end.").bytes},
      {"broadcasting field", "    - {class: 'QvEF', width: 40, height: 30, message: 1234, broadcastText: true}\n",
       Stream().Tag("user").Tag("edit").Object("QvEF", field).Tag("end.").bytes},
      {"swatch without fields of its own", "    - {class: 'Cswt', width: 40, height: 30}\n",
       Stream().Tag("user").Tag("pane").Object("Cswt", swatch).Tag("end.").bytes},
      {"a class declared nowhere, based on an application class",
       "    - {class: 'Xpal', base: 'CPal', width: 40, height: 30}\n",
       Stream().Tag("user").Tag("ctrl").Object("Xpal", palette).Tag("end.").bytes},
      {"framework class", "    - {class: 'pane', width: 40, height: 30}\n",
       Stream().Object("pane", pane).Tag("end.").bytes},
  };
  for (const Case& c : cases) EXPECT_EQ(CompileViews(dir, c.objects), c.expected) << c.what;

  // Every application class names a framework class to build as, and its own fields come after
  // that class's.
  for (const ViewClassLayout& layout : kAppViewClassLayouts) {
    // Each application class must name a framework class that has a layout. FindAnyViewClassLayout
    // must return that same table entry, not a copy.
    EXPECT_NE(FindViewClassLayout(FrameworkClassOf(layout.classID)), nullptr) << FourCC4(layout.classID);
    EXPECT_EQ(FindAnyViewClassLayout(layout.classID), &layout);
  }
}
