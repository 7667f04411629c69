#include "platform/host/LargePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace host {

namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

}  // namespace

bool UseLargePagesForHeap() {
  // Each time the heap grows it takes the step besides what was asked for, and a free keeps the
  // step at its top instead of handing it back at once.
  if (mallopt(M_TOP_PAD, int(kHeapStep)) == 0) return false;
  // The heap goes on just under a large page's boundary: the stretch below the boundary could only
  // take small pages, one fault each, and the probe below and the allocator's marks after it are
  // written there, before the advice, where they would keep the first advised large page from
  // being one. The addresses passed over cost nothing; the allocator takes them for another's and
  // keeps what it had below.
  auto* const start = static_cast<char*>(sbrk(0));
  if (start == reinterpret_cast<char*>(-1)) return false;
  constexpr uintptr_t kProbeRoom = uintptr_t(128) << 10;
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  const uintptr_t target = ((at + kProbeRoom + kLargePage - 1) & ~(kLargePage - 1)) - kProbeRoom;
  if (target != at && sbrk(intptr_t(target - at)) == reinterpret_cast<void*>(-1)) return false;
  // The heap grows when an allocation does not fit its free top: blocks under the size that would
  // be mapped on its own take whatever the top has left (at the start of the program, little).
  auto* const before = static_cast<char*>(sbrk(0));
  constexpr size_t kProbe = size_t(120) << 10;
  static_assert(kProbe + 4096 <= kProbeRoom, "the probe that grows the heap, and the marks around it, stay below the boundary");
  constexpr int kMostProbes = 64;
  void* probes[kMostProbes] = {};
  for (void*& probe : probes) {
    if (static_cast<char*>(sbrk(0)) != before) break;
    probe = std::malloc(kProbe);
  }
  for (void* probe : probes) std::free(probe);
  // Read after the frees: freeing the probes trims the top back to the step, and advice past the
  // trimmed top would fail for the part no longer mapped.
  auto* const after = static_cast<char*>(sbrk(0));
  if (before == reinterpret_cast<char*>(-1) || after <= before) return false;
  // The whole large pages of the stretch just added.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(before) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(after) & ~(kLargePage - 1);
  if (last <= first) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
}

}  // namespace host
