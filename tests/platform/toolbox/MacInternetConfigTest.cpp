/*
 * Tests the URL launcher, where ICLaunchURL hands a selected web or mail address to an external
 * opener program. The fixture swaps that program for a shell script that records its arguments.
 * Each test starts a headless host and clears the test opener afterwards. Tests call
 * ICWaitForOpenersForTesting before reading the record, because the opener may still be running.
 * The checks cover shell metacharacters passed verbatim, refusal of other schemes and of bad
 * selections, a missing or non-executable opener, descriptors not reaching the child, and the
 * headless desktop keeping addresses instead of running anything.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileTestFolder.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacInternetConfig.h"

namespace {

namespace fs = std::filesystem;

// Runs one ICStart, ICLaunchURL, ICStop cycle with the selection spanning the whole string (start
// 0, end 10 for a ten-character address) and returns only the launch result.
OSStatus Launch(const std::string& url) {
  ICInstance instance = nullptr;
  EXPECT_EQ(ICStart(&instance, FourCC("????")), noErr);
  SInt32 start = 0, end = SInt32(url.size());
  const unsigned char hint[] = {0};
  const OSStatus result = ICLaunchURL(instance, hint, url.data(), SInt32(url.size()), &start, &end);
  EXPECT_EQ(ICStop(instance), noErr);
  return result;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MacInternetConfig : public FileTestFolder {
 protected:
  void SetUp() override {
    FileTestFolder::SetUp();
    host::StartHeadless(64, 48);
  }
  void TearDown() override {
    ICSetURLOpenerForTesting(nullptr);
    host::StopHost();
    FileTestFolder::TearDown();
  }

  // A stand-in opener: a shell script whose standard output goes to the record file. By default
  // it writes each argument it gets, NUL-terminated.
  fs::path StandIn(const std::string& body = "for a in \"$@\"; do printf '%s\\0' \"$a\"; done") {
    const fs::path script = PathOf("opener");
    // The braces make the redirect to the record file cover every command in the body, and the
    // record path is single-quoted for the shell.
    std::ofstream(script) << "#!/bin/sh\n{ " << body << "; } > '" << Record().string() << "'\n";
    // owner_all includes execute permission, without which the opener counts as absent, as the
    // plain-file case below shows.
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  fs::path Record() const { return PathOf("arguments"); }
};

}  // namespace

TEST_F(MacInternetConfig, TheAddressReachesTheOpenerAsOneUnchangedArgument) {
  const fs::path opener = StandIn();
  ICSetURLOpenerForTesting(opener.c_str());
  const std::string urls[] = {
      "https://example.org/a b;rm -rf ~;echo 'x' \"y\" $(id) `id` |&>*?",
      "mailto:someone@example.org?subject=Hello%20there",
      "HTTP://EXAMPLE.ORG/",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Removing the record first keeps a file left by the previous address from passing the check.
    fs::remove(Record());
    ASSERT_EQ(Launch(url), noErr);
    ICWaitForOpenersForTesting();
    EXPECT_EQ(ReadAll(Record()), url + std::string(1, '\0'));
  }
}

TEST_F(MacInternetConfig, OnlyWebAndMailAddressesAreOpened) {
  const fs::path opener = StandIn();
  ICSetURLOpenerForTesting(opener.c_str());
  // Each of these is refused with paramErr: other schemes, a scheme with nothing after it, text
  // that looks like an option or a path, and addresses holding a newline or a DEL byte.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-e", "", "http:", "ftp://example.org/",
                          "/usr/bin/xterm", "https://example.org/\nsecond line", "http://a\x7F"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Launch(url), paramErr);
  }
  ICWaitForOpenersForTesting();
  // No opener ran for any refused address, so the record file was never created.
  EXPECT_FALSE(fs::exists(Record()));

  // The selection chooses the address within the text, and must lie inside it.
  ICInstance instance = nullptr;
  ASSERT_EQ(ICStart(&instance, FourCC("????")), noErr);
  const std::string text = "see http://example.org/ now";
  SInt32 start = 4, end = 23;
  EXPECT_EQ(ICLaunchURL(instance, nullptr, text.data(), SInt32(text.size()), &start, &end), noErr);
  ICWaitForOpenersForTesting();
  EXPECT_EQ(ReadAll(Record()), std::string("http://example.org/") + '\0');
  // An end past the text's 27 characters, or a start after the end, is a paramErr, as is a null
  // instance.
  start = 4, end = 40;
  EXPECT_EQ(ICLaunchURL(instance, nullptr, text.data(), SInt32(text.size()), &start, &end), paramErr);
  start = 10, end = 4;
  EXPECT_EQ(ICLaunchURL(instance, nullptr, text.data(), SInt32(text.size()), &start, &end), paramErr);
  EXPECT_EQ(ICLaunchURL(nullptr, nullptr, text.data(), SInt32(text.size()), &start, &end), paramErr);
  EXPECT_EQ(ICStop(instance), noErr);
  EXPECT_EQ(ICStart(nullptr, 0), paramErr);
}

TEST_F(MacInternetConfig, WithoutAnOpenerNothingRunsAndTheFileIsNotFound) {
  ICSetURLOpenerForTesting("");
  EXPECT_FALSE(ICURLOpenerPresent());
  EXPECT_EQ(Launch("https://example.org/"), fnfErr);
  ICSetURLOpenerForTesting(PathOf("missing").c_str());
  EXPECT_FALSE(ICURLOpenerPresent());
  EXPECT_EQ(Launch("https://example.org/"), fnfErr);
  // A file that cannot be run is no opener either.
  const fs::path plain = PathOf("plain");
  std::ofstream(plain) << "text";
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  ICSetURLOpenerForTesting(plain.c_str());
  EXPECT_FALSE(ICURLOpenerPresent());
  EXPECT_EQ(Launch("https://example.org/"), fnfErr);
}

TEST_F(MacInternetConfig, TheOpenerInheritsNoneOfTheProgramsFiles) {
  WriteFile("document", "private");
  const int fd = ::open(PathOf("document").c_str(), O_RDONLY);  // inheritable: no close-on-exec
  ASSERT_GE(fd, 3);
  // The opener prints what the inherited descriptor number refers to in its own process. "|| true"
  // keeps a closed descriptor from failing the script, so the record is still written.
  const fs::path opener = StandIn("readlink /proc/$$/fd/" + std::to_string(fd) + " || true");
  ICSetURLOpenerForTesting(opener.c_str());
  ASSERT_EQ(Launch("https://example.org/"), noErr);
  ICWaitForOpenersForTesting();
  ::close(fd);
  ASSERT_TRUE(fs::exists(Record()));
  EXPECT_EQ(ReadAll(Record()).find("document"), std::string::npos);
}

// With no test opener installed, the headless host acts as the opener and appends each accepted
// address to a list instead of running anything. Refused addresses are not added.
TEST_F(MacInternetConfig, AHeadlessDesktopKeepsTheAddressesInstead) {
  EXPECT_TRUE(ICURLOpenerPresent());
  const size_t before = ICLaunchedURLsForTesting().size();
  EXPECT_EQ(Launch("https://example.org/kept"), noErr);
  EXPECT_EQ(Launch("file:///etc/passwd"), paramErr);
  ASSERT_EQ(ICLaunchedURLsForTesting().size(), before + 1);
  EXPECT_EQ(ICLaunchedURLsForTesting().back(), "https://example.org/kept");
}
