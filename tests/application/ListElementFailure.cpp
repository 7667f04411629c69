#include "ListElementFailure.h"

#include <cstddef>
#include <new>

#include "qvcode2/base/QvList.h"

namespace {

// 0: nothing armed; otherwise how many list elements are still to be given before the refusal.
u32 sCountdown = 0;
bool sRefused = false;

}  // namespace

FailListElement::FailListElement(u32 nth) {
  sCountdown = nth;
  sRefused = false;
}

FailListElement::~FailListElement() { sCountdown = 0; }

bool FailListElement::Refused() { return sRefused; }

// The lists allocate their elements without exceptions; the program's own replacement of that form
// lets a test refuse one. The memory comes from the ordinary form, so the ordinary delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (sCountdown > 0 && size == sizeof(QvElement) && --sCountdown == 0) {
    sRefused = true;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
