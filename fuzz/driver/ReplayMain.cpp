// Runs one of the fuzz entry points over files and folders named on the command line, once each, so
// that the entry points build with any compiler and every seed and every kept crash runs in the
// ordinary test suite (and under the sanitizers in the sanitizer build).
//   fuzz_replay <entry point> <file or folder>...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Each entry point is compiled under a name of its own (see fuzz/CMakeLists.txt).
#define KINO_FUZZ_ENTRY(name) extern "C" int KinoFuzzEntry_##name(const uint8_t* data, size_t size);
#include "FuzzEntries.inc"
#undef KINO_FUZZ_ENTRY

namespace {

using Entry = int (*)(const uint8_t*, size_t);

struct NamedEntry {
  const char* name;
  Entry entry;
};

constexpr NamedEntry kEntries[] = {
#define KINO_FUZZ_ENTRY(name) {#name, &KinoFuzzEntry_##name},
#include "FuzzEntries.inc"
#undef KINO_FUZZ_ENTRY
};

int RunFile(Entry entry, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  entry(bytes.data(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Entry entry = nullptr;
  for (const NamedEntry& e : kEntries) {
    if (argc > 1 && std::strcmp(argv[1], e.name) == 0) entry = e.entry;
  }
  if (!entry) {
    std::fprintf(stderr, "usage: fuzz_replay <entry point> [file or folder]...\nentry points:");
    for (const NamedEntry& e : kEntries) std::fprintf(stderr, " %s", e.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  int failures = 0;
  int runs = 0;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& found : std::filesystem::recursive_directory_iterator(arg)) {
        if (found.is_regular_file()) {
          failures += RunFile(entry, found.path());
          ++runs;
        }
      }
    } else {
      failures += RunFile(entry, arg);
      ++runs;
    }
  }
  // The empty input is always worth a run.
  entry(nullptr, 0);
  std::printf("%d inputs replayed\n", runs + 1);
  return failures ? 1 : 0;
}
