/*
 * Tests of QvFile, QvFileLocation and QvFileLocator, each run in a fresh test folder from
 * FileTestFolder. Raised turns a thrown QvErrorCode into its code pair, so expected errors are
 * compared as plain values. LocationOf gives every test file the same creator and type. Opening a
 * file object needs a location unless it counts or adopts a file number. Create and Delete are
 * refused while the object is open. The tests cover counting mode, byte orders, positioning, the
 * error table, adopted numbers, a close that fails, and catalogue queries on locations.
 */
#include <cstring>
#include <functional>
#include <string>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/FileLocationTestSupport.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"

namespace {

// Runs action and answers the error it raised ({0, 0} for none).
std::pair<u32, i32> Raised(const std::function<void()>& action) {
  // Only QvErrorCode is caught; any other exception leaves Raised and fails the test on its own.
  try {
    action();
  } catch (const QvErrorCode& error) {
    return {error.GetErrorCode(), error.GetPlatformCode()};
  }
  // An action that returns normally gives {0, 0}, a pair that no case here expects as an error.
  return {0, 0};
}

class QvFileTest : public FileTestFolder {
 protected:
  QvFileLocation LocationOf(const std::string& name) {
    return LocationInFolder(mDirID, name, FourCC("vUda"), FourCC("GIFf"));
  }
};

// Counting mode only adds up sizes: 10 bytes of text, 4 of the long and 1 byte make 15. SetLength
// sets the count directly, no file number is held, and nothing is written to the folder.
TEST_F(QvFileTest, CountingModeMeasuresWithoutAFile) {
  QvFile counter;
  counter.Open(QvFile::kCount, 1, 0);  // no location needed
  EXPECT_TRUE(counter.IsOpen());
  counter.Write("0123456789", 10);
  counter.WriteLongBE(0x01020304);
  counter.WriteByte(7);
  EXPECT_EQ(counter.GetLength(), 15u);
  counter.SetLength(3);
  EXPECT_EQ(counter.GetLength(), 3u);
  EXPECT_EQ(counter.GetFileRef(), 0);

  // Opening again while counting is refused and leaves the run alone.
  EXPECT_EQ(Raised([&] { counter.Open(QvFile::kCount, 1, 0); }), std::make_pair(u32(kQvErrFileOpen), 0));
  EXPECT_EQ(counter.GetLength(), 3u);

  counter.Close();
  EXPECT_FALSE(counter.IsOpen());
  EXPECT_EQ(counter.GetLength(), 3u);  // the last run's count
  EXPECT_TRUE(std::filesystem::is_empty(mPath));

  // With a second argument of 0, a new count still starts at zero.
  counter.Open(QvFile::kCount, 0, 0);
  EXPECT_EQ(counter.GetLength(), 0u);
  counter.Close();
}

// Expected bytes: AB; 0x1234 as 12 34 (BE) and 34 12 (LE); 0x11223344 as 11 22 33 44 and 44 33 22
// 11; 1+2+2+4+4 = 13.
TEST_F(QvFileTest, BothByteOrdersWriteAndReadBack) {
  QvFile file(LocationOf("orders"));
  file.Create();
  file.Open(QvFile::kWrite, 1, 0);
  file.WriteByte(0xAB);
  file.WriteWordBE(0x1234);
  file.WriteWordLE(0x1234);
  file.WriteLongBE(0x11223344);
  file.WriteLongLE(0x11223344);
  EXPECT_EQ(file.GetLength(), 13u);
  file.Close();
  EXPECT_EQ(ReadFile("orders"), std::string("\xAB\x12\x34\x34\x12\x11\x22\x33\x44\x44\x33\x22\x11", 13));

  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(file.ReadByte(), 0xAB);
  // Going back to byte 1 reads the same 12 34 both ways: 0x1234 big-endian, 0x3412 little-endian.
  file.SetPosition(0, 1);
  EXPECT_EQ(file.ReadWordBE(), 0x1234);
  file.SetPosition(0, 1);
  EXPECT_EQ(file.ReadWordLE(), 0x3412);
  // Offset 5 is where the big-endian long starts; reading both longs leaves the mark at 13.
  file.SetPosition(0, 5);
  EXPECT_EQ(file.ReadLongBE(), 0x11223344u);
  EXPECT_EQ(file.ReadLongLE(), 0x11223344u);
  EXPECT_EQ(file.GetPosition(), 13);
  file.Close();
}

TEST_F(QvFileTest, PositionModesAndTheirErrors) {
  WriteFile("digits", "0123456789");
  QvFile file(LocationOf("digits"));
  file.Open(QvFile::kRead, 1, 0);
  struct Case {
    i16 mode;
    i32 offset;
    i32 position;
  };
  // Mode 0 counts from the start, 1 from the mark, 2 from the end of the 10 bytes: 3 gives 3, then
  // +2 gives 5, -5 gives 0, end-1 gives 9, end+0 gives 10.
  const Case moves[] = {{0, 3, 3}, {1, 2, 5}, {1, -5, 0}, {2, -1, 9}, {2, 0, 10}};
  for (const Case& move : moves) {
    file.SetPosition(move.mode, move.offset);
    EXPECT_EQ(file.GetPosition(), move.position) << move.mode << " " << move.offset;
  }
  // A place past the end raises eofErr and leaves the mark at the end, 10. A place before the
  // start raises posErr. Mode 5 gives kQvErrParam with no platform code.
  EXPECT_EQ(Raised([&] { file.SetPosition(0, 11); }), std::make_pair(u32(kQvErrEndOfFile), i32(eofErr)));
  EXPECT_EQ(file.GetPosition(), 10);
  EXPECT_EQ(Raised([&] { file.SetPosition(0, -1); }), std::make_pair(u32(kQvErrPosition), i32(posErr)));
  EXPECT_EQ(Raised([&] { file.SetPosition(5, 0); }), std::make_pair(u32(kQvErrParam), 0));

  // A read at a place moves and raises as positioning and then reading would.
  char bytes[4] = {};
  // The mark ends just after the bytes read: 6 + 3 = 9.
  file.ReadDataAt(6, bytes, 3);
  EXPECT_EQ(std::string(bytes, 3), "678");
  EXPECT_EQ(file.GetPosition(), 9);
  // From 8 only 2 of the 3 bytes remain, so the read raises end of file and the mark stops at 10.
  EXPECT_EQ(Raised([&] { file.ReadDataAt(8, bytes, 3); }), std::make_pair(u32(kQvErrEndOfFile), i32(eofErr)));
  EXPECT_EQ(file.GetPosition(), 10);
  file.SetPosition(0, 2);
  // An offset past the end fails at the positioning step, and the mark still goes to the end.
  EXPECT_EQ(Raised([&] { file.ReadDataAt(11, bytes, 1); }), std::make_pair(u32(kQvErrEndOfFile), i32(eofErr)));
  EXPECT_EQ(file.GetPosition(), 10);
  file.SetPosition(0, 2);
  // A negative offset fails before anything moves, so the mark stays at 2.
  EXPECT_EQ(Raised([&] { file.ReadDataAt(-1, bytes, 1); }), std::make_pair(u32(kQvErrPosition), i32(posErr)));
  EXPECT_EQ(file.GetPosition(), 2);
  file.Close();
  // Once closed, kQvErrNotOpen is raised even for mode 5, which open would refuse as kQvErrParam.
  EXPECT_EQ(Raised([&] { file.SetPosition(5, 0); }), std::make_pair(u32(kQvErrNotOpen), 0));
  EXPECT_EQ(Raised([&] { file.ReadDataAt(0, bytes, 1); }), std::make_pair(u32(kQvErrNotOpen), 0));
}

// Four objects share the cases below: one with no location, one whose file is absent, and two on a
// file holding "abc". Only reader is opened, and it is read-only.
TEST_F(QvFileTest, ErrorCodesWithTheirPlatformCodes) {
  WriteFile("present", "abc");
  QvFile unspecified;
  QvFile missing(LocationOf("missing"));
  QvFile present(LocationOf("present"));
  QvFile reader(LocationOf("present"));
  reader.Open(QvFile::kRead, 1, 0);
  u8 buffer[8];

  struct Case {
    const char* what;
    std::function<void()> action;
    u32 code;
    i32 platformCode;
  };
  // The cases run in order on the shared objects, so reader stays open throughout. A platform code
  // appears only where the file system answered; refusals made by the object itself carry 0. A
  // write on the read-only reader gives code 12.
  const Case cases[] = {
      {"open missing file", [&] { missing.Open(QvFile::kRead, 1, 0); }, kQvErrFileNotFound, fnfErr},
      {"create existing file", [&] { present.Create(); }, kQvErrDuplicateName, dupFNErr},
      {"delete missing file", [&] { missing.Delete(); }, kQvErrFileNotFound, fnfErr},
      {"read past the end", [&] { reader.Read(buffer, 8); }, kQvErrEndOfFile, eofErr},
      {"write without permission", [&] { reader.WriteByte(1); }, 12, 0},
      {"bad position mode", [&] { reader.SetPosition(3, 0); }, kQvErrParam, 0},
      {"open while open", [&] { reader.Open(QvFile::kRead, 1, 0); }, kQvErrFileOpen, 0},
      {"create while open", [&] { reader.Create(); }, kQvErrFileOpen, 0},
      {"delete while open", [&] { reader.Delete(); }, kQvErrFileOpen, 0},
      {"open without location", [&] { unspecified.Open(QvFile::kRead, 1, 0); }, kQvErrNoFileSpec, 0},
      {"create without location", [&] { unspecified.Create(); }, kQvErrNoFileSpec, 0},
      {"delete without location", [&] { unspecified.Delete(); }, kQvErrNoFileSpec, 0},
      {"close when closed", [&] { present.Close(); }, kQvErrNotOpen, 0},
      {"read when closed", [&] { present.ReadData(buffer, 1); }, kQvErrNotOpen, 0},
      {"write when closed", [&] { present.WriteData(buffer, 1); }, kQvErrNotOpen, 0},
      {"set length when closed", [&] { present.SetLength(0); }, kQvErrNotOpen, 0},
      {"position when closed", [&] { present.GetPosition(); }, kQvErrNotOpen, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Raised(c.action), std::make_pair(c.code, c.platformCode)) << c.what;
  }
  // The failed open left missing closed, and none of the refused actions changed reader's length.
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(reader.GetLength(), 3u);
  reader.Close();
  // The refused write counted nothing.
  EXPECT_EQ(reader.GetLength(), 0u);
  // The refused write and the failed create left the file's bytes as they were.
  EXPECT_EQ(ReadFile("present"), "abc");

  // Only file-system errors keep their own code in the file object's table.
  EXPECT_EQ(QvFile::TranslateMacErr(fnfErr), u32(kQvErrFileNotFound));
  // Codes from outside the file system, such as memFullErr and userCanceledErr, fall to
  // kQvErrUnknown.
  EXPECT_EQ(QvFile::TranslateMacErr(memFullErr), u32(kQvErrUnknown));
  EXPECT_EQ(QvFile::TranslateMacErr(userCanceledErr), u32(kQvErrUnknown));
}

// Create stamps the location's creator and type on the new file, as HGetFInfo shows.
TEST_F(QvFileTest, WriteReadAndLength) {
  QvFile file(LocationOf("data"));
  file.Create();
  FInfo info{};
  PName name("data");
  ASSERT_EQ(HGetFInfo(kRootVolume, mDirID, name, &info), noErr);
  EXPECT_EQ(info.fdCreator, FourCC("vUda"));
  EXPECT_EQ(info.fdType, FourCC("GIFf"));

  file.Open(QvFile::kReadWrite, 1, 0);
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetLength(), 11u);
  // SetLength(5) cuts "hello world" to "hello"; the mark must go back to 0 before the read.
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  file.SetPosition(0, 0);
  char text[5];
  file.Read(text, 5);
  EXPECT_EQ(std::string(text, 5), "hello");
  file.Close();
  EXPECT_EQ(file.GetFileRef(), 0);
  // Delete works only on a closed object; here it removes the file from the folder.
  file.Delete();
  EXPECT_FALSE(std::filesystem::exists(PathOf("data")));
}

// A second argument of 0 adopts the number without taking it over. The location is filled in from
// the open file: parent folder, name, stored creator and type, and -1 for the last value.
TEST_F(QvFileTest, AdoptedFileIsDescribedAndLeftOpenForItsOwner) {
  WriteFile("owned.gif", "GIF89a");
  PName name("owned.gif");
  FInfo stored{};
  stored.fdType = FourCC("GIFf");
  stored.fdCreator = FourCC("abcd");
  ASSERT_EQ(HSetFInfo(kRootVolume, mDirID, name, &stored), noErr);
  FSSpec spec{};
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, name, &spec), noErr);
  SInt16 ref = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);

  QvFile adopted;
  adopted.Open(QvFile::kRead, 0, ref);
  ASSERT_TRUE(adopted.IsSpecified());
  FSSpec got{};
  u32 creator = 0;
  u32 type = 0;
  i16 extra = 0;
  adopted.Get(got, creator, type, extra);
  EXPECT_EQ(SInt32(got.parID), mDirID);
  // The name is a Pascal string, so the length byte and that many bytes after it are compared.
  EXPECT_EQ(std::memcmp(got.name, name.bytes, size_t(name.bytes[0]) + 1), 0);
  EXPECT_EQ(creator, FourCC("abcd"));
  EXPECT_EQ(type, FourCC("GIFf"));
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(adopted.ReadLongBE(), 0x47494638u);  // "GIF8"

  adopted.Close();
  EXPECT_FALSE(adopted.IsOpen());
  // The number survives Close because the object does not own it. FSRead goes on from byte 4,
  // where the object's read stopped.
  EXPECT_EQ(adopted.GetFileRef(), ref);
  SInt32 count = 2;
  char rest[2];
  EXPECT_EQ(FSRead(ref, &count, rest), noErr);  // still open, mark where the object left it
  EXPECT_EQ(std::string(rest, 2), "9a");
  EXPECT_EQ(FSClose(ref), noErr);

  // Adopted with close-on-close, the object closes it.
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
  QvFile closer;
  // With a second argument of 1, Close closes the number too, so a later FSClose gets rfNumErr.
  closer.Open(QvFile::kRead, 1, ref);
  closer.Close();
  EXPECT_EQ(closer.GetFileRef(), 0);
  EXPECT_EQ(FSClose(ref), rfNumErr);
}

// Adopting a number that names no file still opens the object, but clears its location. The first
// read then gets rfNumErr, mapped to kQvErrBadRefNum. Close succeeds because the number is not the
// object's to close.
TEST_F(QvFileTest, AdoptingAnUnknownNumberLeavesNoLocation) {
  QvFile file(LocationOf("stale"));
  ASSERT_TRUE(file.IsSpecified());
  file.Open(QvFile::kRead, 0, 12345);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.IsSpecified());
  u8 byte;
  EXPECT_EQ(Raised([&] { file.ReadData(&byte, 1); }), std::make_pair(u32(kQvErrBadRefNum), i32(rfNumErr)));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

// When the object owns the number and FSClose fails, the error is raised. The object stays open
// and keeps the number, so the close can be tried again.
TEST_F(QvFileTest, CloseThatFailsLeavesTheObjectOpen) {
  QvFile file;
  file.Open(QvFile::kRead, 1, 12345);
  EXPECT_EQ(Raised([&] { file.Close(); }), std::make_pair(u32(kQvErrBadRefNum), i32(rfNumErr)));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetFileRef(), 12345);
}

// A location can name a folder, step into it with FileInside and back out with ParentDirectory.
TEST_F(QvFileTest, LocationNamesAndCatalogueQueries) {
  std::filesystem::create_directory(PathOf("folder"));
  WriteFile("folder/inside", "x");
  QvFileLocation folder = LocationOf("folder");
  EXPECT_TRUE(folder.Exists());
  EXPECT_TRUE(folder.IsDirectory());
  EXPECT_FALSE(LocationOf("absent").Exists());

  QvFileLocation inside = folder.FileInside("inside");
  EXPECT_TRUE(inside.Exists());
  EXPECT_FALSE(inside.IsDirectory());
  QvFileLocation back = inside.ParentDirectory();
  char name[64];
  back.GetFileName(name);
  EXPECT_STREQ(name, "folder");
  EXPECT_TRUE(back.IsDirectory());
  // FileInside on a plain file is refused as a parameter error. IsDirectory on an absent name
  // raises file not found rather than answering false.
  EXPECT_EQ(Raised([&] { inside.FileInside("x"); }), std::make_pair(u32(kQvErrParam), 0));
  EXPECT_EQ(Raised([&] { LocationOf("absent").IsDirectory(); }), std::make_pair(u32(kQvErrFileNotFound), i32(fnfErr)));

  // Names set by callers are cut to 31 bytes.
  QvFileLocation copy = inside;
  // 40 characters become their first 31.
  copy.ChangeFileName("0123456789012345678901234567890123456789");
  copy.GetFileName(name);
  EXPECT_STREQ(name, "0123456789012345678901234567890");
  inside.GetFileName(name);
  EXPECT_STREQ(name, "inside");  // copies are independent
  QvFileLocation named = folder.FileInside("a-name-that-is-longer-than-thirty-one-bytes");
  named.GetFileName(name);
  EXPECT_EQ(std::strlen(name), 31u);

  QvFileLocation fresh;
  QvFileLocator locator;
  EXPECT_FALSE(locator.IsSpecified());
  locator.SetLocation(fresh);
  EXPECT_FALSE(locator.IsSpecified());
  FSSpec spec{};
  u32 creator = 0;
  u32 type = 0;
  i16 extra = 0;
  locator.Get(spec, creator, type, extra);
  EXPECT_EQ(creator, FourCC("????"));
  EXPECT_EQ(type, FourCC("????"));
  fresh.ChangeCreator(FourCC("vUda"));
  locator.SetLocation(fresh);
  locator.Get(spec, creator, type, extra);
  EXPECT_EQ(creator, FourCC("vUda"));
}

}  // namespace
