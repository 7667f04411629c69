/*
 * Puts an action's saved frames back and, on the first run, selects them; a failed selection cuts
 * them again before the error goes on.
 */
#include "application/actions/KLInsertSavedFrames.h"

#include "application/actions/CQvKLAction.h"
#include "qvcode2/gif/QvAnimation.h"

void KLInsertSavedFrames(CQvKLAction& action, u32 first, bool firstRun) {
  const u32 n = action.GetSaveCount();
  if (n == 0) return;
  action.RestoreCutFrames();
  if (!firstRun) return;
  try {
    QvAnimation* animation = action.GetAnimPtr();
    animation->DeselectAll();
    // With 3 saved frames and first 4, frames 4 to 6 are selected.
    animation->SelectRangeOfFrames(first, first + n - 1);
  } catch (...) {
    action.RecutFrames();
    throw;
  }
}
