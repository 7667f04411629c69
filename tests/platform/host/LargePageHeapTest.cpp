#include "platform/host/LargePageHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flags of the mapping holding `address`, from the kernel's list of this process's mappings.
std::string FlagsOfMappingAt(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      inside = address >= from && address < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

bool KernelHasLargePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

}  // namespace

TEST(LargePageHeap, TheHeapGrowsAStepInLargePagesAndKeepsItThroughAllocationsAndFrees) {
  if (!KernelHasLargePages()) GTEST_SKIP() << "the kernel has no large pages";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps a heap of its own";
#endif
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  ASSERT_TRUE(host::UseLargePagesForHeap());
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // The step, less what the top had free before.
  ASSERT_GE(after - before, host::kHeapStep - (size_t(1) << 20));
  // A large page inside the stretch is advised.
  const uintptr_t inside = ((before + (uintptr_t(2) << 20) - 1) & ~((uintptr_t(2) << 20) - 1)) + 4096;
  EXPECT_NE(FlagsOfMappingAt(inside).find(" hg"), std::string::npos) << FlagsOfMappingAt(inside);

  // The heap works as before in it: blocks of every size are written and freed, and the freed top
  // does not go back (a trim would take the advised stretch with it).
  std::vector<void*> blocks;
  for (size_t size = 16; size <= (size_t(100) << 10); size = size * 3 + 7) {
    for (int i = 0; i < 20; ++i) {
      void* block = std::malloc(size);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0x5A, size);
      blocks.push_back(block);
    }
  }
  for (void* block : blocks) std::free(block);
  EXPECT_GE(reinterpret_cast<uintptr_t>(sbrk(0)), after);
  EXPECT_NE(FlagsOfMappingAt(inside).find(" hg"), std::string::npos);
}
