#pragma once
// A headless desktop for a benchmark that builds application windows: a temporary home folder (so
// nothing the run stores reaches the user's) and the application's resource file, all undone when
// it goes.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacResources.h"

class BenchDesktop {
 public:
  BenchDesktop(int32_t width, int32_t height) {
    host::StartHeadless(width, height);
    std::string home = (std::filesystem::temp_directory_path() / "kinoloop-bench-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return;
    mHome = home;
    SetHomeFolderForTesting(mHome.c_str());
    mResources = OpenResFileAtPath(KINO_APP_RSRC);
  }
  ~BenchDesktop() {
    if (!mHome.empty()) {
      CloseResFile(mResources);
      SetHomeFolderForTesting(nullptr);
      std::error_code ignored;
      std::filesystem::remove_all(mHome, ignored);
    }
    host::StopHost();
  }
  BenchDesktop(const BenchDesktop&) = delete;
  BenchDesktop& operator=(const BenchDesktop&) = delete;

  // False when no temporary folder could be made.
  bool Ready() const { return !mHome.empty(); }

 private:
  std::string mHome;
  SInt16 mResources = 0;
};
