#pragma once
// Holds the desktop to the screen's pace while work runs inside one event and reports as it goes
// (a long read or export with its progress dialog): while an StPacedPresents lives, a present that
// comes sooner than 1/perSecond after the last one shows nothing, and the next one that is let
// through shows everything drawn in between. The work is never slowed down by presenting.

class StPacedPresents {
 public:
  explicit StPacedPresents(double perSecond = 30);
  ~StPacedPresents();
  StPacedPresents(const StPacedPresents&) = delete;
  StPacedPresents& operator=(const StPacedPresents&) = delete;
};
