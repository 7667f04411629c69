#pragma once
// The other windows show as inactive while a long piece of work (writing a file, reading dropped
// files) runs, on every way out.

#include "application/app/CKinoloopApp.h"
#include "platform/framework/LView.h"

class StDesktopDeactivated {
 public:
  StDesktopDeactivated() {
    CKinoloopApp::Deactivate();
    LView::OutOfFocus(nullptr);
  }
  ~StDesktopDeactivated() { CKinoloopApp::Activate(); }
  StDesktopDeactivated(const StDesktopDeactivated&) = delete;
  StDesktopDeactivated& operator=(const StDesktopDeactivated&) = delete;
};
