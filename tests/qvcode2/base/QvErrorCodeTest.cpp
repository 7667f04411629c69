/*
 * Checks the error value thrown across the image code: its code, platform code, file name (kept
 * both as a Pascal and a C string) and line; how throwing and rethrowing set its place; which
 * constructions call the notify hook; and the tables that turn codes into messages and platform
 * errors into codes and back. The notify and assert hooks are process-wide, so each test that
 * installs one removes it again before it ends.
 */
#include "qvcode2/base/QvErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mccode2/McErrors.h"

namespace {

// Every error the notify hook reported since the last guard was made, in order.
std::vector<QvErrorCode> gNotified;
void Record(const QvErrorCode& e) { gNotified.push_back(e); }

// Installs the recorder for one test's scope; the destructor also runs when a failed ASSERT
// returns early, so the hook cannot stay set for later tests.
struct NotifyGuard {
  NotifyGuard() {
    gNotified.clear();
    QvErrorCode::SetNotifyProc(Record);
  }
  ~NotifyGuard() { QvErrorCode::SetNotifyProc(nullptr); }
};

std::string Message(u32 code) {
  char text[kQvMaxErrorStringLength + 1];
  QvGetErrorString(QvErrorCode(code, "", 0), text);
  return text;
}

}  // namespace

TEST(QvErrorCode, StoresCodePathAndLineInBothViews) {
  QvErrorCode e(2, "ab.cp", 10);
  EXPECT_EQ(e.GetErrorCode(), 2u);
  EXPECT_EQ(static_cast<unsigned long>(e), 2ul);
  EXPECT_EQ(e.GetPlatformCode(), 0);
  // Byte 0 of the Pascal view is the length: "ab.cp" gives 5.
  EXPECT_EQ(e.GetFileNamePStr()[0], 5);
  EXPECT_EQ(std::memcmp(e.GetFileNamePStr() + 1, "ab.cp", 5), 0);
  EXPECT_STREQ(e.GetFileName(), "ab.cp");
  EXPECT_EQ(e.GetLineNo(), 10u);

  // This form adds a platform code; the form above leaves it 0.
  QvErrorCode os(10, -43, "f", 3);
  EXPECT_EQ(os.GetErrorCode(), 10u);
  EXPECT_EQ(os.GetPlatformCode(), -43);
}

TEST(QvErrorCode, LongPathIsCutAt255AndNullPathIsEmpty) {
  std::string longName(300, 'x');
  QvErrorCode e(1, longName.c_str(), 1);
  // 300 bytes are cut to the 255 a Pascal length byte can hold, and the C view is cut to match.
  EXPECT_EQ(e.GetFileNamePStr()[0], 255);
  EXPECT_EQ(std::strlen(e.GetFileName()), 255u);

  // A null path is stored as an empty name rather than raising.
  QvErrorCode none(1, static_cast<const char*>(nullptr), 1);
  EXPECT_EQ(none.GetFileNamePStr()[0], 0);
  EXPECT_STREQ(none.GetFileName(), "");

  const unsigned char pascal[] = {3, 'a', 'b', 'c', 'z'};
  // Only the length byte's count is copied, so the 'z' past length 3 is dropped.
  none.StoreFileName(pascal);
  EXPECT_STREQ(none.GetFileName(), "abc");
}

TEST(QvErrorCode, ThrowSiteCarriesRelativeSourcePath) {
  try {
    QV_THROW(kQvErrData);
    FAIL() << "no error";
  } catch (const QvErrorCode& e) {
    // kQvErrData is code 28.
    EXPECT_EQ(e.GetErrorCode(), 28u);
    // The build maps the tree's root away, so the path starts at the layer's folder.
    EXPECT_EQ(std::string(e.GetFileName()), "tests/qvcode2/base/QvErrorCodeTest.cpp");
    EXPECT_GT(e.GetLineNo(), 0u);
  }
}

TEST(QvErrorCode, RethrowKeepsFirstRaisersPlace) {
  u32 firstLine = 0;
  try {
    try {
      // __LINE__ + 1 names the QV_THROW_OS line, so the two lines must stay adjacent.
      firstLine = __LINE__ + 1;
      QV_THROW_OS(kQvErrFileNotFound, fnfErr);
      FAIL() << "no error";
    } catch (const QvErrorCode& e) {
      // The copy-with-place constructor is given a new file and line, yet the caught value must
      // still show the first raiser's place and platform code.
      throw QvErrorCode(e, "elsewhere.cp", 999);
    }
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 10u);
    EXPECT_EQ(e.GetPlatformCode(), -43);
    EXPECT_EQ(e.GetLineNo(), firstLine);
    EXPECT_STRNE(e.GetFileName(), "elsewhere.cp");
  }
}

TEST(QvErrorCode, NotifiesOnlyNonZeroErrorsAtConstruction) {
  NotifyGuard guard;
  QvErrorCode quiet(0, "f", 1);
  EXPECT_TRUE(gNotified.empty());
  // Code 0 with platform code -39 still notifies: a non-zero platform code is enough.
  QvErrorCode eof(0, -39, "f", 2);
  ASSERT_EQ(gNotified.size(), 1u);
  EXPECT_EQ(gNotified[0].GetPlatformCode(), -39);
  QvErrorCode copy(eof);
  QvErrorCode rethrown(eof, "g", 3);
  copy = rethrown;
  EXPECT_EQ(gNotified.size(), 1u);  // copies never notify
  // A fresh construction with a non-zero code notifies again, which shows the hook was still live
  // through the copies.
  QvErrorCode data(28, "f", 4);
  EXPECT_EQ(gNotified.size(), 2u);
}

TEST(QvErrorCode, MessageTable) {
  EXPECT_EQ(Message(0), "The operation could not be completed because of an unknown error.");
  // Codes 1 and 3 have no text of their own and read as the unknown-error text of code 0.
  EXPECT_EQ(Message(1), Message(0));
  EXPECT_EQ(Message(3), Message(0));
  EXPECT_EQ(Message(2), "The operation could not be completed because there was not enough memory.");
  EXPECT_EQ(Message(12), "The file could not be opened because of a permissions error.");
  EXPECT_EQ(Message(18), "The file operation could not be performed because of an unexpected end of file error.");
  EXPECT_EQ(Message(25), "The file could not be performed because of a duplicate file name.");
  EXPECT_EQ(Message(33),
            "The file operation could not be performed because the file is of an unsupported version of the format.");
  EXPECT_EQ(Message(36), "The operation could not be completed because of drag error.");
  EXPECT_EQ(Message(38), "The operation could not be completed because of an internal error.");
  EXPECT_EQ(Message(kQvErrIsFolder),
            "The file operation could not be completed because a folder by that name already exists.");
  // Messages that say what happened: a save through a link whose file is gone, and a refusal for size.
  EXPECT_EQ(Message(kQvErrLinkLeadsNowhere),
            "The file could not be saved because its name is a link to a file that no longer exists.");
  // Text for the size limit names the limit itself, so a change to the limit must change this text
  // too.
  EXPECT_EQ(Message(kQvErrTooLarge), "The image is too large: reading it would take more than 1 GB of memory.");
  // The library the TIFF reader opens when first needed is missing.
  EXPECT_EQ(Message(39), "The file could not be opened because the TIFF library (libtiff) is not installed.");
  // Slots without a text, and codes past the table, read as code 1.
  for (u32 code : {40u, 41u, 45u, 500u, 0xFFFFFFFFu}) EXPECT_EQ(Message(code), Message(1)) << code;
  // The longest text fits the documented buffer.
  for (u32 code = 0; code < kQvErrorTableSize; ++code) EXPECT_LE(Message(code).size(), kQvMaxErrorStringLength);
}

// Each platform error goes to the same code through four general translators, and through the file
// translator to the same code except where the general one gives 2, 3, 35 or 36, which the file
// table turns into 1. Errors with no entry, such as 32767 and -32768, give 1, while 0 gives 0.
TEST(QvErrorCode, GeneralAndFileTables) {
  struct Case {
    OSErr os;
    u32 general;
    u32 file;
  };
  const Case cases[] = {
      {0, 0, 0},       {1, 35, 1},      {-34, 22, 22},   {-35, 6, 6},     {-36, 7, 7},     {-37, 8, 8},
      {-38, 15, 15},   {-39, 18, 18},   {-40, 19, 19},   {-41, 2, 1},     {-42, 9, 9},     {-43, 10, 10},
      {-44, 23, 23},   {-45, 20, 20},   {-46, 24, 24},   {-47, 1, 1},     {-48, 25, 25},   {-49, 11, 11},
      {-50, 21, 21},   {-51, 16, 16},   {-52, 7, 7},     {-53, 1, 1},     {-54, 5, 5},     {-58, 17, 17},
      {-61, 12, 12},   {-108, 2, 1},    {-112, 1, 1},    {-113, 35, 1},   {-117, 35, 1},   {-118, 1, 1},
      {-120, 13, 13},  {-128, 3, 1},    {-145, 35, 1},   {-146, 1, 1},    {-147, 35, 1},   {-149, 35, 1},
      {-185, 35, 1},   {-186, 35, 1},   {-187, 1, 1},    {-188, 35, 1},   {-190, 35, 1},   {-191, 1, 1},
      {-192, 35, 1},   {-199, 35, 1},   {-200, 1, 1},    {-1849, 1, 1},   {-1850, 36, 1},  {-1857, 36, 1},
      {-1858, 1, 1},   {-5000, 14, 14}, {-5001, 1, 1},   {32767, 1, 1},   {-32768, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvTranslateOSErr(c.os), c.general) << c.os;
    EXPECT_EQ(QvOSErrToErrorCode(c.os), c.general) << c.os;
    EXPECT_EQ(MacErrorToQv(c.os), c.general) << c.os;
    EXPECT_EQ(McMacErrorToQv(c.os), c.general) << c.os;
    EXPECT_EQ(QvTranslateFileOSErr(c.os), c.file) << c.os;
  }
}

// Where several platform errors share a code, one of them comes back: 35 gives -192 and 36 gives
// -1857. Codes with no entry, including 0, 2 and the out-of-range 100, all come back as -108.
TEST(QvErrorCode, ReverseMap) {
  const std::pair<u32, OSErr> cases[] = {
      {3, -128}, {5, -54},  {6, -35},  {7, -36},  {8, -37},  {9, -42},  {10, -43}, {11, -49},
      {12, -61}, {13, -120}, {14, -5000}, {15, -38}, {16, -51}, {17, -58}, {18, -39}, {19, -40},
      {20, -45}, {21, -50}, {22, -34}, {23, -44}, {24, -46}, {25, -48}, {35, -192}, {36, -1857},
      {0, -108}, {1, -108}, {2, -108}, {4, -108}, {27, -108}, {100, -108},
  };
  for (auto [code, os] : cases) EXPECT_EQ(QvTranslateErrorCode(QvErrorCode(code, "", 0)), os) << code;
}

TEST(QvErrorCode, FrameworkExceptionCodes) {
  EXPECT_EQ(QvPPExceptionToErrorCode(ExceptionValue(err_NilPointer)), 27u);
  // Pins the integer the named constant turns into, since the table above is keyed on that value.
  EXPECT_EQ(ExceptionValue(err_NilPointer), 1852402768);
  EXPECT_EQ(QvPPExceptionToErrorCode(ExceptionValue(err_AssertFailed)), 34u);
  EXPECT_EQ(QvPPExceptionToErrorCode(-128), 3u);
  EXPECT_EQ(QvPPExceptionToErrorCode(-43), 10u);
  EXPECT_EQ(QvPPExceptionToErrorCode(1), 35u);
  EXPECT_EQ(QvPPExceptionToErrorCode(0), 1u);  // unlike the OS table, 0 is an error here
  // Values in neither the framework list nor the platform table read as 1, including a
  // four-character code the list lacks.
  EXPECT_EQ(QvPPExceptionToErrorCode(-70000), 1u);
  EXPECT_EQ(QvPPExceptionToErrorCode(int32_t(FourCC("what"))), 1u);
}

TEST(QvErrorCode, AssertNotifyCallsInstalledProcOnly) {
  QvAssertNotify("x", 1);  // nothing installed: nothing happens
  static std::string sFile;
  static u32 sLine = 0;
  // The lambda captures nothing, so it converts to the plain function pointer the setter takes; it
  // writes to static locals because it has no captures.
  QvSetAssertNotify([](const char* file, u32 line) {
    sFile = file;
    sLine = line;
  });
  QvAssertNotify("here.cp", 42);
  // Cleared before the checks so later tests start with no hook.
  QvSetAssertNotify(nullptr);
  EXPECT_EQ(sFile, "here.cp");
  EXPECT_EQ(sLine, 42u);
}
