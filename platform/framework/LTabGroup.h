#pragma once
// A view that moves the target between the edit fields inside it with Tab (Shift-Tab backwards),
// for windows that are not dialog boxes (those do it themselves). The field it moves to has its
// text selected.

#include <vector>

#include "platform/framework/LCommander.h"
#include "platform/framework/LView.h"

class LEditField;

class LTabGroup : public LView, public LCommander {
 public:
  enum : ClassIDT { class_ID = FourCC("tabg") };

  LTabGroup(const SPaneInfo& paneInfo, LCommander* super);
  explicit LTabGroup(LStream* stream);

  Boolean HandleKeyPress(const EventRecord& keyEvent) override;
};

// The visible, enabled edit fields inside a view, in pane order (depth-first).
void CollectEditFields(const LView* view, std::vector<LEditField*>& outFields);
// Of those, the one after (or before) the target, wrapping; the first (or last) when none of them
// is the target; null when there are none.
LEditField* NextEditField(const LView* view, Boolean backwards);
