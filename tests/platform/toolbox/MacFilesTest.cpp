/*
 * Tests a layer that offers classic-style file calls (parameter blocks, reference numbers,
 * directory ids, length-prefixed names) over an ordinary folder on disk. The MacFiles fixture
 * extends FileTestFolder, which, going by its use here, gives each test its own folder (mPath,
 * with id mDirID) and the helpers PathOf, WriteFile and ReadFile. The fixture's own helpers fill
 * in a parameter block, defaulting to kRootVolume and the fixture folder, so tests can pass plain
 * std::string names. A typical test makes a call, checks its error code and output fields, then
 * checks the real folder with std::filesystem, stat or getxattr to confirm what happened on disk.
 */
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/toolbox/FileTestFolder.h"
#include "platform/toolbox/MacFiles.h"

namespace {

// Helpers that build a zeroed parameter block per call, so no field from an earlier call leaks
// into the next; names go through PName, which converts to the pointer stored in the block.
class MacFiles : public FileTestFolder {
 protected:
  OSErr Open(const std::string& name, SInt8 permission, SInt16* refNum, SInt32 dirID = 0) {
    PName pname(name);
    HParamBlockRec pb{};
    pb.ioParam.ioVRefNum = kRootVolume;
    // A dirID of 0 means the fixture folder, so a test cannot ask this helper for directory id 0
    // itself.
    pb.fileParam.ioDirID = dirID != 0 ? dirID : mDirID;
    pb.ioParam.ioNamePtr = pname;
    pb.ioParam.ioPermssn = permission;
    const OSErr err = PBHOpenDFSync(&pb);
    // The block's ioResult has to agree with the returned code on success and on failure alike.
    EXPECT_EQ(pb.ioParam.ioResult, err);
    *refNum = pb.ioParam.ioRefNum;
    return err;
  }
  // Uses EXPECT, not ASSERT: a failed open is recorded with the name, and the test goes on with
  // whatever reference number came back.
  SInt16 OpenOrFail(const std::string& name, SInt8 permission) {
    SInt16 ref = 0;
    EXPECT_EQ(Open(name, permission, &ref), noErr) << name;
    return ref;
  }
  static OSErr SetPos(SInt16 ref, SInt16 mode, SInt32 offset) {
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = ref;
    pb.ioParam.ioPosMode = mode;
    pb.ioParam.ioPosOffset = offset;
    return PBSetFPosSync(&pb);
  }
  // The current mark is read back from ioPosOffset after PBGetFPosSync.
  static SInt32 Mark(SInt16 ref) {
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = ref;
    EXPECT_EQ(PBGetFPosSync(&pb), noErr);
    return pb.ioParam.ioPosOffset;
  }
  // The logical end of file comes back in ioMisc, not in ioPosOffset.
  static SInt32 EndOfFile(SInt16 ref) {
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = ref;
    EXPECT_EQ(PBGetEOFSync(&pb), noErr);
    return pb.ioParam.ioMisc;
  }
  // Defaults let most tests create a file without choosing a creator and type.
  OSErr Create(const std::string& name, OSType creator = FourCC("vUda"), OSType type = FourCC("GIFf")) {
    PName pname(name);
    return HCreate(kRootVolume, mDirID, pname, creator, type);
  }
  OSErr GetInfo(const std::string& name, FInfo* info) {
    PName pname(name);
    return HGetFInfo(kRootVolume, mDirID, pname, info);
  }
};

// The 2-byte field before parID puts it at offset 2, name follows at 6, and the 64-byte
// length-prefixed name brings the total to 70, so there can be no padding anywhere in the struct.
TEST(MacFileTypes, FSSpecIsSeventyPackedBytes) {
  EXPECT_EQ(sizeof(FSSpec), 70u);
  EXPECT_EQ(offsetof(FSSpec, parID), 2u);
  EXPECT_EQ(offsetof(FSSpec, name), 6u);
}

TEST_F(MacFiles, NamesThatAreNotPlainNamesAreRefused) {
  std::filesystem::create_directory(PathOf("sub"));
  WriteFile("sub/inner", "x");
  // Empty, containing a slash, containing a NUL, ".", "..", 64 bytes (one past the 63 a name can
  // hold), and a path into a subfolder; each is refused by open, create, get-info and delete
  // alike.
  const std::string cases[] = {"", "a/b", std::string("a\0b", 3), ".", "..", std::string(64, 'n'), "sub/inner"};
  for (const std::string& name : cases) {
    SCOPED_TRACE(testing::PrintToString(name));
    SInt16 ref = 0;
    EXPECT_EQ(Open(name, fsRdPerm, &ref), bdNamErr);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(Create(name), bdNamErr);
    PName pname(name);
    FInfo info;
    EXPECT_EQ(HGetFInfo(kRootVolume, mDirID, pname, &info), bdNamErr);
    EXPECT_EQ(HDelete(kRootVolume, mDirID, pname), bdNamErr);
  }
  // The refused delete of "sub/inner" must not have reached the nested file.
  EXPECT_TRUE(std::filesystem::exists(PathOf("sub/inner")));
  // The longest name that fits is fine.
  EXPECT_EQ(Create(std::string(63, 'n')), noErr);
}

TEST_F(MacFiles, ErrorNumbersOfOpenCreateAndDelete) {
  WriteFile("present", "data");
  SInt16 ref = 0;
  EXPECT_EQ(Open("missing", fsRdPerm, &ref), fnfErr);
  // 999999 is not a directory id the layer has handed out, so the folder, not the file, is
  // reported missing.
  EXPECT_EQ(Open("present", fsRdPerm, &ref, 999999), dirNFErr);
  // Permission 7 is outside the accepted permission values.
  EXPECT_EQ(Open("present", 7, &ref), paramErr);
  std::filesystem::create_directory(PathOf("folder"));
  // A folder opened as a data file is reported as not found, not as a different error.
  EXPECT_EQ(Open("folder", fsRdPerm, &ref), fnfErr);

  PName present("present");
  HParamBlockRec pb{};
  // Volume 5 is not a known volume, so the open fails before the name is looked at.
  pb.ioParam.ioVRefNum = 5;
  pb.fileParam.ioDirID = mDirID;
  pb.ioParam.ioNamePtr = present;
  EXPECT_EQ(PBHOpenDFSync(&pb), nsvErr);

  // Creating over an existing file fails, and the next line shows the old contents survive.
  EXPECT_EQ(Create("present"), dupFNErr);
  EXPECT_EQ(ReadFile("present"), "data");
  PName missing("missing");
  EXPECT_EQ(HDelete(kRootVolume, mDirID, missing), fnfErr);

  // A file open here cannot be deleted; once closed it can.
  const SInt16 open = OpenOrFail("present", fsRdPerm);
  EXPECT_EQ(HDelete(kRootVolume, mDirID, present), fBsyErr);
  EXPECT_EQ(FSClose(open), noErr);
  EXPECT_EQ(HDelete(kRootVolume, mDirID, present), noErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf("present")));

  // Folders: only an empty one is deleted.
  WriteFile("folder/child", "");
  PName folder("folder");
  // A folder that still holds an entry is refused with the same busy code as an open file.
  EXPECT_EQ(HDelete(kRootVolume, mDirID, folder), fBsyErr);
  std::filesystem::remove(PathOf("folder/child"));
  EXPECT_EQ(HDelete(kRootVolume, mDirID, folder), noErr);
}

// Renaming moves the item itself, whatever it is, and never replaces another.
TEST_F(MacFiles, RenamingNeverReplacesAndNeverFollowsALink) {
  WriteFile("file", "data");
  WriteFile("taken", "other");
  // The link points at a path that does not exist, so any call that followed it would fail or
  // create "nowhere".
  std::filesystem::create_symlink(PathOf("nowhere"), PathOf("link"));
  PName file("file"), taken("taken"), link("link"), moved("moved"), missing("missing"), bad("a/b");
  // The target name already exists, so the rename fails and "taken" keeps its contents.
  EXPECT_EQ(HRename(kRootVolume, mDirID, file, taken), dupFNErr);
  EXPECT_EQ(ReadFile("taken"), "other");
  EXPECT_EQ(HRename(kRootVolume, mDirID, missing, moved), fnfErr);
  EXPECT_EQ(HRename(kRootVolume, mDirID, file, bad), bdNamErr);
  // The dangling link itself is moved; following it would have found nothing, and "nowhere" is
  // never created.
  EXPECT_EQ(HRename(kRootVolume, mDirID, link, moved), noErr);
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("moved")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("nowhere")));
  // Once the link has moved away, "link" is a free name and the plain file can take it.
  EXPECT_EQ(HRename(kRootVolume, mDirID, file, link), noErr);
  EXPECT_EQ(ReadFile("link"), "data");
}

TEST_F(MacFiles, BadReferenceNumbersAnswerRfNumErr) {
  WriteFile("f", "abc");
  const SInt16 ref = OpenOrFail("f", fsRdPerm);
  ASSERT_EQ(FSClose(ref), noErr);
  // Zero, a just-closed number, a negative one and a large unused one; each call must answer
  // rfNumErr, and FSRead must also set the count to 0.
  for (SInt16 bad : {SInt16(0), ref, SInt16(-3), SInt16(32000)}) {
    SCOPED_TRACE(bad);
    char buffer[4];
    SInt32 count = 1;
    EXPECT_EQ(FSRead(bad, &count, buffer), rfNumErr);
    EXPECT_EQ(count, 0);
    count = 1;
    EXPECT_EQ(FSWrite(bad, &count, "x"), rfNumErr);
    EXPECT_EQ(SetPos(bad, fsFromStart, 0), rfNumErr);
    EXPECT_EQ(SetEOF(bad, 0), rfNumErr);
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = bad;
    EXPECT_EQ(PBGetFPosSync(&pb), rfNumErr);
    EXPECT_EQ(PBGetEOFSync(&pb), rfNumErr);
    EXPECT_EQ(PBFlushFileSync(&pb), rfNumErr);
    EXPECT_EQ(PBCloseSync(&pb), rfNumErr);
    FCBPBRec fcb{};
    fcb.ioRefNum = bad;
    EXPECT_EQ(PBGetFCBInfoSync(&fcb), rfNumErr);
  }
}

// After closing, the next open gets a larger number, so a stale number (first) stays invalid
// instead of reaching the new file.
TEST_F(MacFiles, ReferenceNumbersIncreaseAndAreNotReusedAtOnce) {
  WriteFile("f", "abc");
  const SInt16 first = OpenOrFail("f", fsRdPerm);
  ASSERT_EQ(FSClose(first), noErr);
  const SInt16 second = OpenOrFail("f", fsRdPerm);
  EXPECT_GT(second, first);
  SInt32 count = 1;
  char byte;
  EXPECT_EQ(FSRead(first, &count, &byte), rfNumErr);
  EXPECT_EQ(FSClose(second), noErr);
}

// Both fsWrPerm and fsRdWrPerm count as writers, and a failed second writer leaves ref at 0.
// Readers may open beside the writer, and once the writer closes a new writer may open while the
// reader stays open.
TEST_F(MacFiles, OnlyOneWriterPerFile) {
  WriteFile("f", "abc");
  const SInt16 writer = OpenOrFail("f", fsRdWrPerm);
  SInt16 ref = 0;
  EXPECT_EQ(Open("f", fsWrPerm, &ref), opWrErr);
  EXPECT_EQ(Open("f", fsRdWrPerm, &ref), opWrErr);
  EXPECT_EQ(ref, 0);
  const SInt16 reader = OpenOrFail("f", fsRdPerm);  // readers are welcome
  EXPECT_EQ(FSClose(writer), noErr);
  const SInt16 nextWriter = OpenOrFail("f", fsWrPerm);
  EXPECT_EQ(FSClose(nextWriter), noErr);
  EXPECT_EQ(FSClose(reader), noErr);
}

TEST_F(MacFiles, ReadsPastTheEndGiveThePartialCount) {
  WriteFile("f", "abcdef");
  const SInt16 ref = OpenOrFail("f", fsRdPerm);
  EXPECT_EQ(Mark(ref), 0);
  char buffer[8] = {};
  struct Step {
    SInt32 asked;
    OSErr err;
    SInt32 got;
    SInt32 markAfter;
  };
  // Traced on the 6-byte file: read 4 gets 4, mark 4; read 4 finds 2 left, so eofErr with count 2
  // and mark 6; read 4 again gets 0 with eofErr; a read of 0 at the end gives noErr.
  const Step steps[] = {{4, noErr, 4, 4}, {4, eofErr, 2, 6}, {4, eofErr, 0, 6}, {0, noErr, 0, 6}};
  std::string seen;
  for (const Step& step : steps) {
    SInt32 count = step.asked;
    EXPECT_EQ(FSRead(ref, &count, buffer), step.err);
    EXPECT_EQ(count, step.got);
    EXPECT_EQ(Mark(ref), step.markAfter);
    // Only the reported count is appended, so leftover bytes in the buffer from earlier steps
    // never show up.
    seen.append(buffer, size_t(count));
  }
  EXPECT_EQ(seen, "abcdef");

  // The parameter-block form reports the mark too, and reads from a position it is given.
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = ref;
  pb.ioParam.ioBuffer = buffer;
  pb.ioParam.ioReqCount = 3;
  pb.ioParam.ioPosMode = fsFromStart;
  pb.ioParam.ioPosOffset = 1;
  // Reading 3 from offset 1 of "abcdef" gives "bcd", and ioPosOffset comes back as the new mark, 1
  // + 3 = 4.
  EXPECT_EQ(PBReadSync(&pb), noErr);
  EXPECT_EQ(std::string(buffer, 3), "bcd");
  EXPECT_EQ(pb.ioParam.ioPosOffset, 4);

  SInt32 count = 1;
  // A read-only reference number refuses writes and length changes with wrPermErr, reports 0 bytes
  // written, and leaves the file as it was.
  EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SetEOF(ref, 0), wrPermErr);
  EXPECT_EQ(ReadFile("f"), "abcdef");
  EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(MacFiles, PositioningFollowsThePlatformRules) {
  WriteFile("f", "0123456789");
  const SInt16 ref = OpenOrFail("f", fsRdPerm);
  struct Case {
    SInt32 markBefore;
    SInt16 mode;
    SInt32 offset;
    OSErr err;
    SInt32 markAfter;
  };
  // On the 10-byte file: from start 11 clamps the mark to 10 with eofErr; a negative position
  // gives posErr and leaves the mark alone; from the end -2 gives 8; from mark 5, -5 gives 0 but
  // -6 gives posErr; fsAtMark ignores its offset.
  const Case cases[] = {
      {0, fsFromStart, 3, noErr, 3},   {0, fsFromStart, 10, noErr, 10}, {4, fsFromStart, 11, eofErr, 10},
      {4, fsFromStart, -1, posErr, 4}, {0, fsFromLEOF, -2, noErr, 8},   {0, fsFromLEOF, 0, noErr, 10},
      {3, fsFromLEOF, 1, eofErr, 10},  {3, fsFromLEOF, -11, posErr, 3}, {5, fsFromMark, 2, noErr, 7},
      {5, fsFromMark, -5, noErr, 0},   {5, fsFromMark, -6, posErr, 5},  {5, fsFromMark, 6, eofErr, 10},
      {5, fsAtMark, 1234, noErr, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset);
    // Each case first sets its own starting mark, so the outcome does not depend on the case
    // before it.
    ASSERT_EQ(SetPos(ref, fsFromStart, c.markBefore), noErr);
    EXPECT_EQ(SetPos(ref, c.mode, c.offset), c.err);
    EXPECT_EQ(Mark(ref), c.markAfter);
  }
  EXPECT_EQ(FSClose(ref), noErr);
}

// A read given its own place follows the same rules as positioning and then reading: a place past
// the end leaves the mark at the end, one before the start leaves it where it was.
TEST_F(MacFiles, ReadsAtAGivenPlaceFollowThePositioningRules) {
  WriteFile("f", "0123456789");
  const SInt16 ref = OpenOrFail("f", fsRdPerm);
  struct Case {
    SInt32 markBefore;
    SInt16 mode;
    SInt32 offset;
    SInt32 asked;
    OSErr err;
    const char* got;
    SInt32 markAfter;
  };
  // For example, mark 0, from start 8, asking 4 reads "89" with eofErr and ends at 10; at mark 9,
  // fsAtMark asking 3 gets only "9". The last case asks for 0 bytes past the end and still gets
  // eofErr, unlike the 0-byte read exactly at the end in the earlier test.
  const Case cases[] = {
      {0, fsFromStart, 3, 2, noErr, "34", 5},  {0, fsFromStart, 8, 4, eofErr, "89", 10},
      {0, fsFromStart, 10, 1, eofErr, "", 10}, {4, fsFromStart, 11, 1, eofErr, "", 10},
      {4, fsFromStart, -1, 1, posErr, "", 4},  {5, fsFromMark, 2, 2, noErr, "78", 9},
      {5, fsFromMark, 6, 1, eofErr, "", 10},   {5, fsFromMark, -6, 1, posErr, "", 5},
      {0, fsFromLEOF, -3, 2, noErr, "78", 9},  {3, fsFromLEOF, 1, 1, eofErr, "", 10},
      {6, fsAtMark, 0, 2, noErr, "67", 8},     {9, fsAtMark, 0, 3, eofErr, "9", 10},
      {7, fsFromStart, 12, 0, eofErr, "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset << " asked " << c.asked);
    ASSERT_EQ(SetPos(ref, fsFromStart, c.markBefore), noErr);
    char buffer[8] = {};
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = ref;
    pb.ioParam.ioBuffer = buffer;
    pb.ioParam.ioReqCount = c.asked;
    pb.ioParam.ioPosMode = c.mode;
    pb.ioParam.ioPosOffset = c.offset;
    EXPECT_EQ(PBReadSync(&pb), c.err);
    // ioActCount bounds the bytes compared, so unread buffer bytes are ignored.
    EXPECT_EQ(std::string(buffer, size_t(pb.ioParam.ioActCount)), c.got);
    EXPECT_EQ(Mark(ref), c.markAfter);
    // The block reports the new mark in every case, failures included.
    EXPECT_EQ(pb.ioParam.ioPosOffset, c.markAfter);
  }

  // Shortened behind the reference number's back: a read at the old mark finds the new end and
  // leaves the mark there.
  ASSERT_EQ(SetPos(ref, fsFromStart, 8), noErr);
  // Cutting the file to 5 bytes leaves the mark at 8, past the new end; the read then gets 0 bytes
  // with eofErr and moves the mark to 5.
  std::filesystem::resize_file(PathOf("f"), 5);
  char buffer[4];
  SInt32 count = 2;
  EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Mark(ref), 5);
  EXPECT_EQ(FSClose(ref), noErr);
}

// The folder of a known directory id may be gone or replaced by a file by the time a file in it is
// opened.
TEST_F(MacFiles, OpeningInAFolderThatIsGoneAnswersDirNFErr) {
  std::filesystem::create_directory(PathOf("sub"));
  WriteFile("sub/f", "x");
  SInt32 subID = 0;
  // The folder's id is taken while it exists and kept after the folder is removed.
  ASSERT_EQ(DirIDFromPath(PathOf("sub").c_str(), &subID), noErr);
  SInt16 ref = 0;
  // While the folder exists, a missing file in it is reported as fnfErr, not dirNFErr.
  EXPECT_EQ(Open("missing", fsRdPerm, &ref, subID), fnfErr);
  ASSERT_EQ(Open("f", fsRdPerm, &ref, subID), noErr);
  ASSERT_EQ(FSClose(ref), noErr);

  std::filesystem::remove_all(PathOf("sub"));
  // After removal, every name, missing ones and one containing '#' included, reports the folder as
  // missing, whatever the permission, and leaves ref at 0.
  for (const char* name : {"f", "missing", "sub#ABCD"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name, fsRdPerm, &ref, subID), dirNFErr);
    EXPECT_EQ(Open(name, fsCurPerm, &ref, subID), dirNFErr);
    EXPECT_EQ(ref, 0);
  }
  // A file now holding the folder's name does not bring the old id back to life.
  WriteFile("sub", "now a file");
  EXPECT_EQ(Open("f", fsRdPerm, &ref, subID), dirNFErr);
  EXPECT_EQ(Open("f", fsRdWrPerm, &ref, subID), dirNFErr);
}

TEST_F(MacFiles, WritingAndChangingTheLength) {
  ASSERT_EQ(Create("f"), noErr);
  const SInt16 ref = OpenOrFail("f", fsRdWrPerm);
  SInt32 count = 6;
  // Writing 6 bytes from mark 0 moves the mark to 6.
  EXPECT_EQ(FSWrite(ref, &count, "abcdef"), noErr);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(Mark(ref), 6);
  ASSERT_EQ(SetPos(ref, fsFromStart, 2), noErr);
  count = 2;
  // Overwriting 2 bytes at position 2 replaces them in place without changing the length.
  EXPECT_EQ(FSWrite(ref, &count, "XY"), noErr);
  EXPECT_EQ(ReadFile("f"), "abXYef");

  // Shrinking pulls the mark back; growing adds zero bytes.
  ASSERT_EQ(SetPos(ref, fsFromLEOF, 0), noErr);
  // The mark sat at 6 (the end); shrinking to 3 pulls it back to 3.
  EXPECT_EQ(SetEOF(ref, 3), noErr);
  EXPECT_EQ(EndOfFile(ref), 3);
  EXPECT_EQ(Mark(ref), 3);
  EXPECT_EQ(SetEOF(ref, 5), noErr);
  EXPECT_EQ(ReadFile("f"), std::string("abX\0\0", 5));
  // A negative length is refused with paramErr.
  EXPECT_EQ(SetEOF(ref, -1), paramErr);

  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = ref;
  EXPECT_EQ(PBFlushFileSync(&pb), noErr);
  // Closing through the block also fills ioResult, which must match.
  EXPECT_EQ(PBCloseSync(&pb), noErr);
  EXPECT_EQ(pb.ioParam.ioResult, noErr);
}

TEST_F(MacFiles, ControlBlockAndCatalogueDescribeTheFile) {
  std::filesystem::create_directory(PathOf("inner"));
  SInt32 innerID = 0;
  ASSERT_EQ(DirIDFromPath(PathOf("inner").c_str(), &innerID), noErr);
  WriteFile("inner/f", "12345");
  SInt16 open = 0;
  ASSERT_EQ(Open("f", fsRdWrPerm, &open, innerID), noErr);
  ASSERT_EQ(SetPos(open, fsFromStart, 2), noErr);

  // Zeroed buffer that receives the file's name as a length byte followed by the bytes.
  Str63 name = {};
  FCBPBRec fcb{};
  fcb.ioRefNum = open;
  fcb.ioNamePtr = name;
  ASSERT_EQ(PBGetFCBInfoSync(&fcb), noErr);
  EXPECT_EQ(fcb.ioVRefNum, kRootVolume);
  // The file was opened by name inside "inner", so its control block names inner's id as the
  // parent.
  EXPECT_EQ(fcb.ioFCBParID, innerID);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "f");
  EXPECT_EQ(fcb.ioFCBEOF, 5);
  // ioFCBCrPs reports the mark set to 2 above.
  EXPECT_EQ(fcb.ioFCBCrPs, 2);
  EXPECT_EQ(FSClose(open), noErr);

  // By name: a folder has the folder bit and its own id; a file its length.
  CInfoPBRec cat{};
  PName innerName("inner");
  cat.hFileInfo.ioNamePtr = innerName;
  cat.hFileInfo.ioVRefNum = kRootVolume;
  cat.hFileInfo.ioDirID = mDirID;
  ASSERT_EQ(PBGetCatInfoSync(&cat), noErr);
  // A folder's record is read through the dirInfo view of the same block, which gives its own id
  // and its parent's.
  EXPECT_TRUE(cat.hFileInfo.ioFlAttrib & kioFlAttribDirMask);
  EXPECT_EQ(cat.dirInfo.ioDrDirID, innerID);
  EXPECT_EQ(cat.dirInfo.ioDrParID, mDirID);

  CInfoPBRec file{};
  PName fileName("f");
  file.hFileInfo.ioNamePtr = fileName;
  // ioVRefNum is left zeroed in this block and the lookup still succeeds.
  file.hFileInfo.ioDirID = innerID;
  ASSERT_EQ(PBGetCatInfoSync(&file), noErr);
  EXPECT_FALSE(file.hFileInfo.ioFlAttrib & kioFlAttribDirMask);
  EXPECT_EQ(file.hFileInfo.ioFlLgLen, 5);
  EXPECT_EQ(file.hFileInfo.ioFlParID, innerID);

  PName gone("gone");
  // Reusing the filled block with a missing name gives fnfErr.
  file.hFileInfo.ioNamePtr = gone;
  EXPECT_EQ(PBGetCatInfoSync(&file), fnfErr);

  // Index -1: the folder itself, named as its parent shows it.
  CInfoPBRec self{};
  Str63 selfName = {};
  self.dirInfo.ioNamePtr = selfName;
  // With index -1, the id in ioDrDirID chooses the folder, and the name buffer receives the
  // folder's name in its parent.
  self.dirInfo.ioFDirIndex = -1;
  self.dirInfo.ioDrDirID = innerID;
  ASSERT_EQ(PBGetCatInfoSync(&self), noErr);
  EXPECT_EQ(self.dirInfo.ioDrParID, mDirID);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(selfName + 1), selfName[0]), "inner");
  EXPECT_TRUE(self.dirInfo.ioFlAttrib & kioFlAttribDirMask);
}

TEST_F(MacFiles, MakeFSSpecFillsTheSpecEvenForAMissingFile) {
  FSSpec spec{};
  PName name("later.gif");
  // The spec is filled even though the file does not exist yet, so FSpCreate can create it from
  // that spec.
  EXPECT_EQ(FSMakeFSSpec(kRootVolume, mDirID, name, &spec), fnfErr);
  EXPECT_EQ(SInt32(spec.parID), mDirID);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "later.gif");
  EXPECT_EQ(FSpCreate(&spec, FourCC("vUda"), FourCC("GIFf"), 0), noErr);
  EXPECT_EQ(FSMakeFSSpec(kRootVolume, mDirID, name, &spec), noErr);
  std::string path;
  ASSERT_EQ(FSSpecToPath(&spec, &path), noErr);
  EXPECT_EQ(path, PathOf("later.gif"));

  // An empty name names the folder itself.
  FSSpec folder{};
  // A null name gives a spec for the fixture folder itself, named by the last part of mPath.
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, nullptr, &folder), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(folder.name + 1), folder.name[0]),
            std::filesystem::path(mPath).filename().string());
  // An unknown directory id gives dirNFErr instead of a spec.
  EXPECT_EQ(FSMakeFSSpec(kRootVolume, 999999, name, &spec), dirNFErr);
}

TEST_F(MacFiles, CreatorAndTypeRoundTrip) {
  ASSERT_EQ(Create("doc", FourCC("vUda"), FourCC("GIFf")), noErr);
  FInfo info{};
  ASSERT_EQ(GetInfo("doc", &info), noErr);
  EXPECT_EQ(info.fdCreator, FourCC("vUda"));
  EXPECT_EQ(info.fdType, FourCC("GIFf"));

  // Stored type, then creator, most significant byte first.
  unsigned char stored[8];
  // Type and creator are kept in an 8-byte extended attribute on the file.
  ASSERT_EQ(::getxattr(PathOf("doc").c_str(), "user.kinoloop.finfo", stored, 8), 8);
  EXPECT_EQ(std::memcmp(stored, "GIFfvUda", 8), 0);

  info.fdCreator = FourCC("abcd");
  info.fdType = FourCC("pref");
  PName doc("doc");
  ASSERT_EQ(HSetFInfo(kRootVolume, mDirID, doc, &info), noErr);
  FInfo again{};
  ASSERT_EQ(GetInfo("doc", &again), noErr);
  EXPECT_EQ(again.fdCreator, FourCC("abcd"));
  EXPECT_EQ(again.fdType, FourCC("pref"));

  FSSpec spec{};
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, doc, &spec), noErr);
  // Reading through an FSSpec gives the same values as reading by folder id and name.
  ASSERT_EQ(FSpGetFInfo(&spec, &again), noErr);
  EXPECT_EQ(again.fdType, FourCC("pref"));
  EXPECT_EQ(GetInfo("missing", &again), fnfErr);
}

// A probe for the test that calls any path ending in ".mov" a movie, so the movie branch can be
// checked without real movie content.
bool ProbeSaysMovie(const char* path) { return std::string(path).ends_with(".mov"); }

TEST_F(MacFiles, TypeIsDerivedFromContentWithoutStoredInfo) {
  struct Case {
    const char* name;
    std::string bytes;
    OSType type;
  };
  const Case cases[] = {
      {"anim", "GIF89a\x01\x00", FourCC("GIFf")},
      {"old", "GIF87a", FourCC("GIFf")},
      {"short", "GIF8", FourCC("????")},
      {"layers", "8BPS\x00\x01", FourCC("8BPS")},
      {"palette.act", "tiny", FourCC("8BCT")},
      {"PALETTE.LUT", "", FourCC("8BCT")},
      {"raw", std::string(768, '\x10'), FourCC("8BCT")},
      {"raw769", std::string(769, '\x10'), FourCC("????")},
      {"clip.mov", "....moov", FourCC("MooV")},
      {"notes.txt", "hello", FourCC("????")},
  };
  // The probe is global; it is cleared at the end so other tests do not see it.
  SetMovieFileProbe(ProbeSaysMovie);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    FInfo info{};
    ASSERT_EQ(GetInfo(c.name, &info), noErr);
    EXPECT_EQ(info.fdType, c.type);
    // A derived type never comes with a creator.
    EXPECT_EQ(info.fdCreator, FourCC("????"));
  }
  SetMovieFileProbe(nullptr);
  FInfo info{};
  ASSERT_EQ(GetInfo("clip.mov", &info), noErr);
  EXPECT_EQ(info.fdType, FourCC("????"));
}

TEST_F(MacFiles, ExchangeReplacesTheTargetAndKeepsItsCatalogueInfo) {
  ASSERT_EQ(Create("doc.gif", FourCC("vUda"), FourCC("GIFf")), noErr);
  WriteFile("doc.gif", "old contents");
  ::chmod(PathOf("doc.gif").c_str(), 0640);
  ASSERT_EQ(Create("doc.tmp", FourCC("????"), FourCC("????")), noErr);
  WriteFile("doc.tmp", "new");

  FSSpec source{};
  FSSpec target{};
  PName sourceName("doc.tmp");
  PName targetName("doc.gif");
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, sourceName, &source), noErr);
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, targetName, &target), noErr);

  // Not while either file is open.
  SInt16 ref = 0;
  // An open reference on either file blocks the exchange with fBsyErr, and the target's contents
  // stay as they were.
  ASSERT_EQ(FSpOpenDF(&target, fsRdPerm, &ref), noErr);
  EXPECT_EQ(FSpExchangeFiles(&source, &target), fBsyErr);
  EXPECT_EQ(ReadFile("doc.gif"), "old contents");
  ASSERT_EQ(FSClose(ref), noErr);

  // After the exchange the target's name holds the new contents, the source's name is gone, and
  // the target keeps its creator, type and mode.
  ASSERT_EQ(FSpExchangeFiles(&source, &target), noErr);
  EXPECT_EQ(ReadFile("doc.gif"), "new");
  EXPECT_FALSE(std::filesystem::exists(PathOf("doc.tmp")));
  FInfo info{};
  ASSERT_EQ(GetInfo("doc.gif", &info), noErr);
  EXPECT_EQ(info.fdCreator, FourCC("vUda"));
  EXPECT_EQ(info.fdType, FourCC("GIFf"));
  struct stat status;
  ASSERT_EQ(::stat(PathOf("doc.gif").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  // The source no longer exists, so a second exchange gives fnfErr; a spec exchanged with itself
  // gives paramErr.
  EXPECT_EQ(FSpExchangeFiles(&source, &target), fnfErr);
  EXPECT_EQ(FSpExchangeFiles(&target, &target), paramErr);
}

// The name keeps what the file was. As root a new file can be given any owner, so a rename keeps them;
// a file with other names is rewritten where it is, so every name shows the new contents.
TEST_F(MacFiles, ExchangeKeepsTheOwnerGroupAndEveryNameOfTheFile) {
  // Setting another owner with chown needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another user's owner needs root";
  struct Case {
    const char* what;
    bool otherName;  // a hard link "other.gif" to the target
  };
  for (const Case c : {Case{"another user's file", false}, Case{"a file with a second name", true}}) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder so the directory listing at the end sees only that
    // case's files.
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directory(mPath);
    ASSERT_EQ(Create("doc.gif", FourCC("ABCD"), FourCC("WXYZ")), noErr);
    WriteFile("doc.gif", "old contents");
    ASSERT_EQ(::chown(PathOf("doc.gif").c_str(), 65534, 1), 0);
    // The mode includes the 02000 bit, so the check below masks with 07777 instead of 0777.
    ASSERT_EQ(::chmod(PathOf("doc.gif").c_str(), 02640), 0);
    if (c.otherName) {
      ASSERT_EQ(::link(PathOf("doc.gif").c_str(), PathOf("other.gif").c_str()), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(PathOf("doc.gif").c_str(), &before), 0);
    ASSERT_EQ(Create("doc.tmp", FourCC("????"), FourCC("????")), noErr);
    WriteFile("doc.tmp", "new");

    FSSpec source{};
    FSSpec target{};
    PName sourceName("doc.tmp");
    PName targetName("doc.gif");
    ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, sourceName, &source), noErr);
    ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, targetName, &target), noErr);
    ASSERT_EQ(FSpExchangeFiles(&source, &target), noErr);

    EXPECT_EQ(ReadFile("doc.gif"), "new");
    struct stat after;
    ASSERT_EQ(::stat(PathOf("doc.gif").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 1u);
    EXPECT_EQ(after.st_mode & 07777, 02640u);
    FInfo info{};
    ASSERT_EQ(GetInfo("doc.gif", &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("ABCD"));
    EXPECT_EQ(info.fdType, FourCC("WXYZ"));
    if (c.otherName) {
      // Same inode and two links mean the file was rewritten in place, so the second name sees the
      // new contents too.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(ReadFile("other.gif"), "new");
    }
    // Nothing is left beside them: neither the new file's name nor a copy of the old contents.
    std::vector<std::string> names;
    // Lists the folder to show that no temporary or backup file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(mPath)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        c.otherName ? std::vector<std::string>{"doc.gif", "other.gif"} : std::vector<std::string>{"doc.gif"};
    EXPECT_EQ(names, expected);
  }
}

TEST_F(MacFiles, ALinkIsResolvedToTheFileItNamesAndNeverExchanged) {
  std::filesystem::create_directory(PathOf("real"));
  WriteFile("real/doc.gif", "contents");
  std::filesystem::create_symlink("real/doc.gif", PathOf("link.gif"));
  std::filesystem::create_symlink("link.gif", PathOf("chain.gif"));
  std::filesystem::create_symlink("real", PathOf("folder link"));
  std::filesystem::create_symlink("missing.gif", PathOf("dangling.gif"));
  WriteFile("plain.gif", "x");
  SInt32 realDir = 0;
  ASSERT_EQ(DirIDFromPath(PathOf("real").c_str(), &realDir), noErr);

  struct Case {
    const char* name;
    OSErr result;
    bool aliased;
    bool folder;
    SInt32 dirID;  // the folder the result names (0: this folder)
    const char* resolvedName;
  };
  // link.gif resolves into "real", and chain.gif through two links; the folder link names "real"
  // in the fixture folder; plain entries are not aliased; a dangling link and a missing name give
  // fnfErr with the spec left as made.
  const Case cases[] = {
      {"link.gif", noErr, true, false, realDir, "doc.gif"},
      {"chain.gif", noErr, true, false, realDir, "doc.gif"},
      {"folder link", noErr, true, true, mDirID, "real"},
      {"plain.gif", noErr, false, false, 0, "plain.gif"},
      {"real", noErr, false, true, 0, "real"},
      {"dangling.gif", fnfErr, false, false, 0, "dangling.gif"},
      {"missing.gif", fnfErr, false, false, 0, "missing.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSSpec spec{};
    PName name(c.name);
    // The result is not checked, since missing names give fnfErr while still filling the spec.
    FSMakeFSSpec(kRootVolume, mDirID, name, &spec);
    // Both outputs start true, so a case expecting false proves the call wrote them.
    Boolean folder = true;
    Boolean aliased = true;
    EXPECT_EQ(ResolveAliasFile(&spec, true, &folder, &aliased), c.result);
    EXPECT_EQ(bool(aliased), c.aliased);
    EXPECT_EQ(bool(folder), c.folder);
    EXPECT_EQ(SInt32(spec.parID), c.dirID != 0 ? c.dirID : mDirID);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), c.resolvedName);
  }

  // The exchange itself takes no link for the file: the caller resolves it first.
  WriteFile("new.tmp", "new");
  FSSpec source{};
  FSSpec link{};
  PName sourceName("new.tmp");
  PName linkName("link.gif");
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, sourceName, &source), noErr);
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, linkName, &link), noErr);
  // A spec naming a link gives fnfErr; the link and the file behind it are left untouched.
  EXPECT_EQ(FSpExchangeFiles(&source, &link), fnfErr);
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.gif")));
  EXPECT_EQ(ReadFile("real/doc.gif"), "contents");
}

TEST_F(MacFiles, LongNamesGetStandInsThatLeadBackToTheFile) {
  const std::string base(80, 'a');
  const std::string longA = base + "-first.gif";
  const std::string longB = base + "-second.gif";
  // 89 bytes with no extension and a two-byte character starting at byte 57.
  const std::string longNoExt = std::string(57, 'z') + "\xC3\xA9" + std::string(30, 'z');
  WriteFile(longA, "first");
  WriteFile(longB, "second");
  WriteFile(longNoExt, "third");

  std::vector<std::string> shown;
  for (const std::string* linuxName : {&longA, &longB, &longNoExt}) {
    SCOPED_TRACE(*linuxName);
    FSSpec spec{};
    ASSERT_EQ(FSSpecFromPath(PathOf(*linuxName).c_str(), &spec), noErr);
    EXPECT_EQ(SInt32(spec.parID), mDirID);
    const std::string name(reinterpret_cast<char*>(spec.name + 1), spec.name[0]);
    // Each long name is shown as a shorter name of at most 63 bytes that contains '#'.
    EXPECT_LE(name.size(), 63u);
    EXPECT_NE(name.find('#'), std::string::npos);
    shown.push_back(name);

    // Every call that takes the stand-in reaches the long-named file.
    std::string path;
    ASSERT_EQ(FSSpecToPath(&spec, &path), noErr);
    EXPECT_EQ(path, PathOf(*linuxName));
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    char buffer[16] = {};
    SInt32 count = sizeof buffer;
    // The 16-byte request is larger than any of the files, so the read ends with eofErr and the
    // count equals the file's length.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(std::string(buffer, size_t(count)), ReadFile(*linuxName));
    Str63 fcbName = {};
    FCBPBRec fcb{};
    fcb.ioRefNum = ref;
    fcb.ioNamePtr = fcbName;
    ASSERT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    // The control block reports the shorter name, not the long one on disk.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fcbName + 1), fcbName[0]), name);
    EXPECT_EQ(FSClose(ref), noErr);
  }
  // The first name keeps its start and extension, and two names that share an 80-byte start still
  // come out different.
  EXPECT_TRUE(shown[0].ends_with(".gif"));
  EXPECT_TRUE(shown[0].starts_with("aaaa"));
  EXPECT_NE(shown[0], shown[1]);
  // 58 bytes are left for the first part, which would end inside the two-byte character at 57; the
  // cut goes before it instead.
  EXPECT_EQ(shown[2].find('#'), 57u) << shown[2];

  // Asking again gives the same stand-in; deleting by it deletes the long-named file.
  FSSpec again{};
  // The shorter name is the same on every request, and deleting through it removes only the
  // long-named file it came from.
  ASSERT_EQ(FSSpecFromPath(PathOf(longA).c_str(), &again), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(again.name + 1), again.name[0]), shown[0]);
  EXPECT_EQ(FSpDelete(&again), noErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf(longA)));
  EXPECT_TRUE(std::filesystem::exists(PathOf(longB)));
}

TEST_F(MacFiles, LongFolderNamesShowTheirStandIn) {
  const std::string longFolder(70, 'd');
  std::filesystem::create_directory(PathOf(longFolder));
  WriteFile(longFolder + "/f", "x");
  SInt32 folderID = 0;
  ASSERT_EQ(DirIDFromPath(PathOf(longFolder).c_str(), &folderID), noErr);

  CInfoPBRec self{};
  Str63 name = {};
  self.dirInfo.ioNamePtr = name;
  self.dirInfo.ioFDirIndex = -1;
  self.dirInfo.ioDrDirID = folderID;
  // Index -1 gives the long-named folder's shorter name, which fits in 63 bytes.
  ASSERT_EQ(PBGetCatInfoSync(&self), noErr);
  ASSERT_LE(name[0], 63);
  // The folder is found again in its parent under that name.
  CInfoPBRec byName{};
  byName.hFileInfo.ioNamePtr = name;
  byName.hFileInfo.ioDirID = mDirID;
  // That name, looked up in the parent, leads back to the same folder id.
  ASSERT_EQ(PBGetCatInfoSync(&byName), noErr);
  EXPECT_EQ(byName.dirInfo.ioDrDirID, folderID);
}

TEST_F(MacFiles, PathsBridgeToFSSpecs) {
  WriteFile("a.gif", "x");
  FSSpec spec{};
  ASSERT_EQ(FSSpecFromPath(PathOf("a.gif").c_str(), &spec), noErr);
  // A path maps to the root volume and the id of the folder it is in.
  EXPECT_EQ(spec.vRefNum, kRootVolume);
  EXPECT_EQ(SInt32(spec.parID), mDirID);
  // A missing file still fills parID, just as FSMakeFSSpec does.
  EXPECT_EQ(FSSpecFromPath(PathOf("b.gif").c_str(), &spec), fnfErr);
  EXPECT_EQ(SInt32(spec.parID), mDirID);
  // A missing folder in the path gives dirNFErr instead.
  EXPECT_EQ(FSSpecFromPath(PathOf("nofolder/b.gif").c_str(), &spec), dirNFErr);
  // A path through ".." is resolved by the system once, to the real folder.
  std::filesystem::create_directory(PathOf("sub"));
  ASSERT_EQ(FSSpecFromPath(PathOf("sub/../a.gif").c_str(), &spec), noErr);
  // The spec names the fixture folder, not "sub".
  EXPECT_EQ(SInt32(spec.parID), mDirID);
}

}  // namespace
