#pragma once
// Shared helpers of the Control, Dialog and TextEdit tests: a desktop with the fixture resources
// open, clicks at local points of a window, and screenshots under the build's screens/ folder.

#include <string>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacResources.h"
#include "support/Screenshot.h"

class DialogDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    mRes = OpenResFileAtPath(KINO_TEST_RSRC);
    ASSERT_GT(mRes, 0);
    ClearShownAlerts();
  }
  void TearDown() override {
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    CloseResFile(mRes);
    ClearShownAlerts();
    DesktopTest::TearDown();
  }

  // A local point of a window in global coordinates.
  static Point Global(WindowPtr window, Point local) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Pt(SInt16(local.h + content.left), SInt16(local.v + content.top));
  }
  static Point Centre(const Rect& r) { return Pt(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2)); }

  void PostClick(WindowPtr window, Point local, uint32_t modifiers = 0) {
    const Point g = Global(window, local);
    mHost->PostMouseDown(g.h, g.v, modifiers);
    mHost->PostMouseUp(g.h, g.v, modifiers);
  }

  // The centre of a dialog item, local.
  static Point ItemCentre(DialogRef dialog, DialogItemIndex item) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    return Centre(box);
  }

  static std::string ItemText(DialogRef dialog, DialogItemIndex item) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    Str255 text;
    GetDialogItemText(handle, text);
    return FromPStr(text);
  }

  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }

  // A window pixel at a local point, as 0xRRGGBB, after compositing.
  UInt32 WindowPixel(WindowPtr window, Point local) {
    const Point g = Global(window, local);
    return ScreenPixel(g.h, g.v);
  }

  SInt16 mRes = 0;
};
