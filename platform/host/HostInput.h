#pragma once
// Backend-neutral pieces of input translation.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

inline constexpr uint8_t kKeyCodeCommand = 55;  // Ctrl here
inline constexpr uint8_t kKeyCodeShift = 56;
inline constexpr uint8_t kKeyCodeCapsLock = 57;
inline constexpr uint8_t kKeyCodeOption = 58;   // Alt here
inline constexpr uint8_t kKeyCodeControl = 59;  // the Meta key here

// Virtual key codes carried in the second byte of a key event's message: the positions of the
// keys on the US keyboard the toolbox's codes describe.
// The code of the key that types c without Shift (letters either case); 0xFF when none does.
uint8_t VirtualKeyForChar(char c);

// The files of a drop as a file manager describes them (one URI or path a line, "file://" URIs
// percent-encoded) as absolute paths. Lines naming anything but a local absolute path are dropped.
std::vector<std::string> PathsFromDropText(const std::string& text);

// The end of the pipe InterruptWait writes to, for a backend's wait to watch beside the display
// (made on first use; -1 when no pipe could be made). ClearInterrupts empties it.
int InterruptWaitFd();
void ClearInterrupts();

}  // namespace host
