#include "platform/host/HostInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host {

uint8_t VirtualKeyForChar(char c) {
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  // Index = key code; each character is the one the key types unshifted. '\x01' marks codes with
  // no character key.
  static const char kLayout[] =
      "asdfhgzxcv\x01" "bqweryt123465=97-80]ou[ip\x01lj'k;\\,/nm.\x01 `";
  if (c == '\x01' || c == '\0') return 0xFF;
  const char* hit = std::strchr(kLayout, c);
  if (!hit) {
    if (c == '\r') return 36;
    if (c == '\t') return 48;
    if (c == '\b') return 51;
    if (c == 27) return 53;
    return 0xFF;
  }
  return uint8_t(hit - kLayout);
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::vector<std::string> PathsFromDropText(const std::string& text) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("file://", 0) == 0) {
      line.erase(0, 7);
      if (line.rfind("localhost/", 0) == 0) line.erase(0, 9);
      std::string decoded;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 2 < line.size() && HexValue(line[i + 1]) >= 0 && HexValue(line[i + 2]) >= 0) {
          decoded.push_back(char(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2])));
          i += 2;
        } else {
          decoded.push_back(line[i]);
        }
      }
      line = std::move(decoded);
    } else if (line.find("://") != std::string::npos) {
      continue;
    }
    // A NUL inside a name would silently cut it short later: such a line names no file.
    if (!line.empty() && line[0] == '/' && line.find('\0') == std::string::npos) paths.push_back(line);
  }
  return paths;
}

namespace {

// The pipe is made once and kept for the life of the process, so a signal handler never writes to
// a descriptor that was closed under it.
std::atomic<int> gInterruptRead{-1};
std::atomic<int> gInterruptWrite{-1};

}  // namespace

int InterruptWaitFd() {
  if (gInterruptRead.load() < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    gInterruptRead.store(fds[0]);
    gInterruptWrite.store(fds[1]);
  }
  return gInterruptRead.load();
}

void ClearInterrupts() {
  const int fd = gInterruptRead.load();
  if (fd < 0) return;
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

void InterruptWait() {
  const int fd = gInterruptWrite.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

}  // namespace host
