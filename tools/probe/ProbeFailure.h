#pragma once
// How the probes report a failure: on standard error, naming the file that was being read or written
// when it came, as "TOOL: PATH: error CODE: message" (or without the path when no file was involved),
// and exit status 1.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"

namespace probe {

// An error raised while working on one file. The innermost file named wins.
struct FileFailure {
  std::string path;
  u32 code;
};

// Runs work on behalf of the file at path: an error it raises is reported with that path.
template <class Work>
decltype(auto) OnFile(const std::filesystem::path& path, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const FileFailure&) {
    throw;
  } catch (const QvErrorCode& e) {
    throw FileFailure{path.string(), e.GetErrorCode()};
  }
}

// Call from a catch block: reports the exception being handled and answers the exit status.
inline int ReportFailure(const char* tool) {
  // What was printed so far comes before the report.
  std::fflush(stdout);
  try {
    throw;
  } catch (const FileFailure& f) {
    std::fprintf(stderr, "%s: %s: error %u: %s\n", tool, f.path.c_str(), f.code, QvErrorString(f.code));
  } catch (const QvErrorCode& e) {
    std::fprintf(stderr, "%s: error %u: %s\n", tool, e.GetErrorCode(), QvErrorString(e.GetErrorCode()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown failure\n", tool);
  }
  return 1;
}

}  // namespace probe
