// A flush that fails is hard to provoke on a real disk, so this test program brings its own
// fdatasync, which fails on request and otherwise does the real thing.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"

namespace {
int sFlushFailure = 0;
}  // namespace

extern "C" int fdatasync(int fd) {
  if (sFlushFailure != 0) {
    errno = sFlushFailure;
    return -1;
  }
  return int(::syscall(SYS_fdatasync, fd));
}

namespace {

class QvFileFlushFailure : public FileTestFolder {
 protected:
  void TearDown() override {
    sFlushFailure = 0;
    FileTestFolder::TearDown();
  }
};

TEST_F(QvFileFlushFailure, CloseStillClosesAndReportsTheFlushError) {
  PName name("out");
  ASSERT_EQ(HCreate(kRootVolume, mDirID, name, FourCC("vUda"), FourCC("GIFf")), noErr);
  FSSpec spec{};
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, name, &spec), noErr);
  QvFile file(QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation());
  file.Open(QvFile::kWrite, 1, 0);
  file.Write("data", 4);
  const i16 ref = file.GetFileRef();

  sFlushFailure = EIO;
  u32 code = 0;
  i32 platformCode = 0;
  try {
    file.Close();
  } catch (const QvErrorCode& error) {
    code = error.GetErrorCode();
    platformCode = error.GetPlatformCode();
  }
  sFlushFailure = 0;
  EXPECT_EQ(code, u32(kQvErrIO));
  EXPECT_EQ(platformCode, ioErr);
  // The close went through: the object is closed and holds no number that could name another file.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetFileRef(), 0);
  EXPECT_EQ(FSClose(ref), rfNumErr);
  // And it can be opened again.
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(file.GetLength(), 4u);
  file.Close();
}

TEST_F(QvFileFlushFailure, ReadOnlyCloseDoesNotFlush) {
  PName name("in");
  ASSERT_EQ(HCreate(kRootVolume, mDirID, name, FourCC("vUda"), FourCC("GIFf")), noErr);
  FSSpec spec{};
  ASSERT_EQ(FSMakeFSSpec(kRootVolume, mDirID, name, &spec), noErr);
  QvFile file(QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation());
  file.Open(QvFile::kRead, 1, 0);
  sFlushFailure = EIO;
  EXPECT_NO_THROW(file.Close());
  sFlushFailure = 0;
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
