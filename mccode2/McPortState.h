#pragma once
// Saves the current drawing port and makes it current again when the scope ends.

#include "platform/toolbox/Quickdraw.h"

class McPortState {
 public:
  // Makes `port` current when it is not null.
  explicit McPortState(GrafPtr port = nullptr);
  ~McPortState();
  McPortState(const McPortState&) = delete;
  McPortState& operator=(const McPortState&) = delete;

 private:
  GrafPtr mSavedPort = nullptr;
};
