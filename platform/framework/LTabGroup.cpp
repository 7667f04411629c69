/*
 * Moves the target among a view's edit fields on Tab. CollectEditFields walks the pane tree
 * depth-first and gathers the visible, enabled fields. NextEditField picks the one after or before
 * the current target, wrapping around. HandleKeyPress then switches the target to it and selects
 * its text.
 */
#include "platform/framework/LTabGroup.h"

#include "platform/framework/LEditField.h"

namespace {
enum : UInt16 { kTabKey = 9 };
}  // namespace

void CollectEditFields(const LView* view, std::vector<LEditField*>& outFields) {
  for (LPane* sub : view->GetSubPanes()) {
    auto* field = dynamic_cast<LEditField*>(sub);
    if (field && field->IsVisible() && field->IsEnabled()) outFields.push_back(field);
    if (auto* subView = dynamic_cast<const LView*>(sub)) CollectEditFields(subView, outFields);
  }
}

LTabGroup::LTabGroup(const SPaneInfo& paneInfo, LCommander* super) : LView(paneInfo, SViewInfo{}), LCommander(super) {}

LTabGroup::LTabGroup(LStream* stream) : LView(stream), LCommander(GetDefaultCommander()) {}

LEditField* NextEditField(const LView* view, Boolean backwards) {
  std::vector<LEditField*> fields;
  CollectEditFields(view, fields);
  if (fields.empty()) return nullptr;
  const std::size_t n = fields.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Example with three fields and the second as target: forward gives index (1+1)%3 = 2,
    // backward (1+3−1)%3 = 0. Adding n before subtracting keeps the unsigned index from wrapping
    // below zero.
    if (fields[i]->IsTarget()) return fields[backwards ? (i + n - 1) % n : (i + 1) % n];
  }
  return backwards ? fields.back() : fields.front();
}

Boolean LTabGroup::HandleKeyPress(const EventRecord& keyEvent) {
  if ((keyEvent.message & charCodeMask) == kTabKey && !(keyEvent.modifiers & cmdKey)) {
    LEditField* field = NextEditField(this, (keyEvent.modifiers & shiftKey) != 0);
    if (field && !field->IsTarget() && SwitchTarget(field)) field->SelectAll();
    // Tab is consumed even when there is no field to move to, so it never reaches the super
    // commander.
    return true;
  }
  return LCommander::HandleKeyPress(keyEvent);
}
