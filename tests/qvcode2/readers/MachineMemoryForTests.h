#pragma once
// The machine's memory as the reading budget sees it, while it lives (0: the machine's own); after,
// the machine's own again and a refusal's message naming the default limit.

#include "qvcode2/base/QvTooLargeLimit.h"
#include "qvcode2/readers/QvReaderGuards.h"

inline constexpr u64 kGiB = u64(1) << 30;

class StMachineMemory {
 public:
  explicit StMachineMemory(u64 bytes = 0) { QvSetMachineMemory(bytes); }
  ~StMachineMemory() {
    QvSetMachineMemory(0);
    QvSetTooLargeLimit(kQvMaxReaderBytes);
  }
  StMachineMemory(const StMachineMemory&) = delete;
  StMachineMemory& operator=(const StMachineMemory&) = delete;
};
