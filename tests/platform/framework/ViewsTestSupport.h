#pragma once
// Shared pieces of the pane, view, scroller and window tests: panes that paint their user constant
// as a colour and log their clicks, a view that paints its image as a grid, the window of view
// resource 310 built with them, and an application whose dispatch the tests drive event by event.

#include <string>

#include "FrameworkTestSupport.h"
#include "platform/framework/LApplication.h"
#include "platform/framework/LEraseAttachment.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/URegistrar.h"
#include "platform/toolbox/EventsInternal.h"
#include "support/Screenshot.h"

inline RGBColor ColorOf(UInt32 rgb) {
  return RGBColor{UInt16(((rgb >> 16) & 0xFF) * 257), UInt16(((rgb >> 8) & 0xFF) * 257), UInt16((rgb & 0xFF) * 257)};
}

// Paints its frame in the colour of its user constant (0xRRGGBB); logs clicks with the local point.
class ColorPane : public LPane {
 public:
  explicit ColorPane(LStream* stream) : LPane(stream) {}
  ColorPane(const SPaneInfo& info, Log* log) : LPane(info), mLog(log) {}
  static Log* sLog;

 protected:
  void DrawSelf() override {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor color = ColorOf(UInt32(mUserCon));
    RGBForeColor(&color);
    PaintRect(&frame);
  }
  void ClickSelf(const SMouseDownEvent& event) override {
    Log* log = mLog ? mLog : sLog;
    if (log) {
      log->push_back("click " + std::to_string(mPaneID) + " at " + std::to_string(event.whereLocal.h) + "," +
                     std::to_string(event.whereLocal.v));
    }
  }

 private:
  Log* mLog = nullptr;
};
inline Log* ColorPane::sLog = nullptr;

// Paints its image: white, with a grey square on every other 100-pixel block and a dark line at
// every multiple of 50, so a picture of it shows where the image is scrolled to.
class GridView : public LView {
 public:
  explicit GridView(LStream* stream) : LView(stream) {}
  GridView(const SPaneInfo& pane, const SViewInfo& view) : LView(pane, view) {}
  static constexpr UInt32 kGrey = 0xC0C0C0;
  static constexpr UInt32 kLine = 0x204080;

 protected:
  void DrawSelf() override {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor white = ColorOf(0xFFFFFF), grey = ColorOf(kGrey), line = ColorOf(kLine);
    RGBForeColor(&white);
    PaintRect(&frame);
    RGBForeColor(&grey);
    for (SInt32 by = 0; by < mImageSize.height; by += 100) {
      for (SInt32 bx = 0; bx < mImageSize.width; bx += 100) {
        if (((bx + by) / 100) % 2 == 0) continue;
        const Rect block{SInt16(by), SInt16(bx), SInt16(by + 100), SInt16(bx + 100)};
        PaintRect(&block);
      }
    }
    RGBForeColor(&line);
    for (SInt32 x = 50; x < mImageSize.width; x += 50) {
      MoveTo(SInt16(x), 0);
      LineTo(SInt16(x), SInt16(mImageSize.height - 1));
    }
    for (SInt32 y = 50; y < mImageSize.height; y += 50) {
      MoveTo(0, SInt16(y));
      LineTo(SInt16(mImageSize.width - 1), SInt16(y));
    }
  }
};

class ViewsApp : public LApplication {};

class ViewsTest : public FrameworkTest {
 public:
  void SetUp() override {
    FrameworkTest::SetUp();
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<ColorPane>(LPane::class_ID);
    URegistrar::RegisterClass_<GridView>(LView::class_ID);
    URegistrar::RegisterClass_<LScroller>();
    URegistrar::RegisterClass_<LActiveScroller>();
    URegistrar::RegisterClass_<LEraseAttachment>();
    ColorPane::sLog = &mLog;
    mApp = new ViewsApp;
  }
  void TearDown() override {
    ColorPane::sLog = nullptr;
    delete mApp;
    for (ClassIDT id :
         {ClassIDT(LWindow::class_ID), ClassIDT(LPane::class_ID), ClassIDT(LView::class_ID),
          ClassIDT(LScroller::class_ID), ClassIDT(LActiveScroller::class_ID), ClassIDT(LEraseAttachment::class_ID)}) {
      URegistrar::UnregisterClass(id);
    }
    FrameworkTest::TearDown();
  }

  // Hands every queued event to the application, as its loop would.
  void Pump() {
    EventRecord event;
    for (int guard = 0; guard < 200 && GetNextEvent(everyEvent, &event); ++guard) mApp->DispatchEvent(event);
  }

  LWindow* BuildWindow() {
    LWindow* window = LWindow::CreateWindow(310, mApp);
    if (window) Pump();
    return window;
  }

  // A port point of a window in global coordinates.
  static Point Global(LWindow* window, SInt16 h, SInt16 v) {
    Point p = Pt(h, v);
    window->PortToGlobalPoint(p);
    return p;
  }
  void ClickAt(LWindow* window, SInt16 h, SInt16 v, uint32_t modifiers = 0) {
    const Point g = Global(window, h, v);
    Click(g.h, g.v, modifiers);
    Pump();
  }

  // A press at a global point, moves down by each offset, and the release at the last.
  void PostDragPath(Point start, std::initializer_list<SInt16> offsets) {
    mHost->PostMouseDown(start.h, start.v);
    SInt16 last = 0;
    for (SInt16 d : offsets) {
      mHost->PostMouseMove(start.h, SInt16(start.v + d));
      last = d;
    }
    mHost->PostMouseUp(start.h, SInt16(start.v + last));
  }

  // The composited pixel at a port point of a window, 0xRRGGBB.
  // What a framework window's body shows where no pane draws: the theme's background.
  static constexpr UInt32 kWindowBody = 0xE6E6E6u;
  UInt32 Pixel(LWindow* window, SInt16 h, SInt16 v) {
    const Point g = Global(window, h, v);
    desk::Present();
    const host::Framebuffer fb = mHost->Screen();
    const UInt8* p = fb.base + SInt64(g.v) * fb.rowBytes + SInt64(g.h) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }

  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }

  Log mLog;
  ViewsApp* mApp = nullptr;
};
