#pragma once
// While a scope of this class lives, the idlers and repeaters of every loop (the main loop, modal
// dialogs, choosers) call only the periodicals it names; the others keep their membership and run
// again when the scope ends. A long operation that pumps events from inside one event (a progress
// report) uses it so that no periodical reads the data the operation is half-way through changing.
//
// Scopes nest: a periodical runs only when every live scope names it.

#include <initializer_list>
#include <vector>

class LPeriodical;

class StSuspendPeriodicals {
 public:
  explicit StSuspendPeriodicals(std::initializer_list<const LPeriodical*> allowed);
  explicit StSuspendPeriodicals(std::vector<const LPeriodical*> allowed);
  ~StSuspendPeriodicals();
  StSuspendPeriodicals(const StSuspendPeriodicals&) = delete;
  StSuspendPeriodicals& operator=(const StSuspendPeriodicals&) = delete;

  // Whether the periodical may be called now.
  static bool Allows(const LPeriodical* periodical);

 private:
  std::vector<const LPeriodical*> mAllowed;
  StSuspendPeriodicals* mOuter;

  static StSuspendPeriodicals* sInnermost;
};
