#pragma once
// Running out of memory for one list element: while a FailListElement lives, the nth element any
// QvList asks for from then on is refused, as a full heap would refuse it. Every other allocation
// goes through.

#include "qvcode2/base/QvTypes.h"

class FailListElement {
 public:
  // nth counts from 1, the next element asked for.
  explicit FailListElement(u32 nth);
  ~FailListElement();
  FailListElement(const FailListElement&) = delete;
  FailListElement& operator=(const FailListElement&) = delete;

  // Whether the refusal happened.
  static bool Refused();
};
