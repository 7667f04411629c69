// Temporary files beside a file: hidden, private, on the process's list that a signal handler
// empties, and cleared away by the next process once the one that made them has ended.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/toolbox/FileTestFolder.h"
#include "platform/toolbox/MacTemporaryFiles.h"

namespace {

class MacTemporaryFiles : public FileTestFolder {
 protected:
  FSSpec Beside(const std::string& name) {
    FSSpec spec{};
    PName pname(name);
    FSMakeFSSpec(kRootVolume, mDirID, pname, &spec);
    return spec;
  }
  static std::string NameOf(const FSSpec& spec) {
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }
};

// A process id that no longer runs: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(MacTemporaryFiles, AreHiddenPrivateAndGoneWithASignal) {
  const FSSpec target = Beside("doc.gif");
  FSSpec temporary{};
  ASSERT_EQ(FSpCreateTemporary(&target, FourCC("vUda"), FourCC("GIFf"), &temporary), noErr);
  const std::string name = NameOf(temporary);
  EXPECT_EQ(SInt32(temporary.parID), mDirID);
  EXPECT_EQ(name.rfind(".kinoloop-" + std::to_string(getpid()) + "-", 0), 0u) << name;
  struct stat info;
  ASSERT_EQ(::stat(PathOf(name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "nobody else reads a file while it is written";
  FSSpec second{};
  ASSERT_EQ(FSpCreateTemporary(&target, FourCC("vUda"), FourCC("GIFf"), &second), noErr);
  EXPECT_NE(NameOf(second), name);

  // The handler's removal: both go, and a later delete finds them gone.
  RemoveTemporaryFilesForSignal();
  EXPECT_FALSE(Exists(name));
  EXPECT_FALSE(Exists(NameOf(second)));
  EXPECT_EQ(FSpDelete(&temporary), fnfErr);

  // One deleted in the ordinary way is off the list: a file of that name made afterwards by someone
  // else is not the handler's to remove.
  FSSpec third{};
  ASSERT_EQ(FSpCreateTemporary(&target, FourCC("vUda"), FourCC("GIFf"), &third), noErr);
  ASSERT_EQ(FSpDelete(&third), noErr);
  WriteFile(NameOf(third), "someone else's");
  RemoveTemporaryFilesForSignal();
  EXPECT_TRUE(Exists(NameOf(third)));
}

TEST_F(MacTemporaryFiles, LeftoversOfEndedProcessesGoWhenTheNextOneIsMade) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  struct Case {
    std::string name;
    bool stays;
  };
  const Case cases[] = {
      {".kinoloop-" + ended + "-3", false},
      {".kinoloop-" + ended + "-12", false},
      {".kinoloop-" + running + "-3", true},    // its process still runs
      {".kinoloop-" + self + "-999", true},     // this process's own
      {".kinoloop-" + ended + "-4.old", true},  // a copy kept aside: the only one of a file
      {".kinoloop-" + ended + "-", true},       // not a name this program makes
      {".kinoloop-" + ended + "-5x", true},
      {".kinoloop-x-5", true},
      {".kinoloop-0-5", true},
      {".kinoloop-99999999999999999999-5", true},
      {"kinoloop-" + ended + "-3", true},
  };
  for (const Case& c : cases) WriteFile(c.name, "x");
  std::filesystem::create_directory(PathOf(".kinoloop-" + ended + "-7"));

  const FSSpec target = Beside("doc.gif");
  FSSpec temporary{};
  ASSERT_EQ(FSpCreateTemporary(&target, FourCC("vUda"), FourCC("GIFf"), &temporary), noErr);
  for (const Case& c : cases) EXPECT_EQ(Exists(c.name), c.stays) << c.name;
  EXPECT_TRUE(Exists(".kinoloop-" + ended + "-7")) << "only files are removed";
  EXPECT_EQ(FSpDelete(&temporary), noErr);
}

}  // namespace
