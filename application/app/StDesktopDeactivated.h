#pragma once
// The other windows show as inactive while a long piece of work (writing a file, reading dropped
// files) runs, on every way out.

#include "platform/framework/LView.h"
#include "platform/framework/UDesktop.h"

class StDesktopDeactivated {
 public:
  StDesktopDeactivated() {
    UDesktop::Deactivate();
    LView::OutOfFocus(nullptr);
  }
  ~StDesktopDeactivated() { UDesktop::Activate(); }
  StDesktopDeactivated(const StDesktopDeactivated&) = delete;
  StDesktopDeactivated& operator=(const StDesktopDeactivated&) = delete;
};
