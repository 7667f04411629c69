#pragma once
// Building the application's view layouts in a test the way the program does: through the
// registrar, with the framework's classes registered. The application's own classes that no code
// registers yet build as their framework base.

#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/LControl.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UControlRegistry.h"
#include "platform/framework/URegistrar.h"

// The framework classes the program registers, for as long as the object lives. The plain pane
// stands in for the swatch's base until the swatch registers itself.
class FrameworkClasses {
 public:
  FrameworkClasses() {
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPane>();
    URegistrar::RegisterClass_<LScroller>();
    URegistrar::RegisterClass_<LActiveScroller>();
    UControlRegistry::RegisterClasses();
  }
  ~FrameworkClasses() {
    for (ClassIDT id : kClasses) URegistrar::UnregisterClass(id);
  }
  FrameworkClasses(const FrameworkClasses&) = delete;
  FrameworkClasses& operator=(const FrameworkClasses&) = delete;

 private:
  static constexpr ClassIDT kClasses[] = {
      FourCC("wind"), FourCC("view"), FourCC("pane"), FourCC("scrl"), FourCC("ascl"), FourCC("ctrl"), FourCC("sctl"),
      FourCC("push"), FourCC("cbox"), FourCC("rbut"), FourCC("popm"), FourCC("popb"), FourCC("slid"), FourCC("pbar"),
      FourCC("butn"), FourCC("tbut"), FourCC("rgrp"), FourCC("capt"), FourCC("stxt"), FourCC("pict"), FourCC("edit"),
      FourCC("dlgb"), FourCC("bevb"), FourCC("gbox"), FourCC("tabg")};
};

// The window of view resource `id`, deleted with the pointer.
inline std::unique_ptr<LWindow> BuildLayout(ResIDT id) {
  return std::unique_ptr<LWindow>(LWindow::CreateWindow(id, nullptr));
}

// Every pane inside `view`, depth first in subpane order.
inline void ForEachSubPane(const LView& view, const std::function<void(LPane&)>& visit) {
  for (LPane* sub : view.GetSubPanes()) {
    visit(*sub);
    if (auto* inner = dynamic_cast<const LView*>(sub)) ForEachSubPane(*inner, visit);
  }
}

// The value messages the controls of a layout send.
inline std::vector<MessageT> ControlMessages(const LView& root) {
  std::vector<MessageT> messages;
  ForEachSubPane(root, [&](LPane& pane) {
    if (auto* control = dynamic_cast<LControl*>(&pane)) messages.push_back(control->GetValueMessage());
  });
  return messages;
}
