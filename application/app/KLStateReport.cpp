/*
 * Builds one line describing the program's state and writes it to the file named by
 * KINOLOOP_STATE_FILE whenever the line changes. StStateReport makes a Writer only when the
 * variable is set and hooks its Note into the desktop's present; the destructor unhooks it. Note
 * gathers document counts and menu openings, then appends the window, document, view and palette
 * figures in that order, and the front window's title last. The document, view and palette helpers
 * add their fields only when what they report on exists.
 */
#include "application/app/KLStateReport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/MenusInternal.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// The visible windows, and those reaching past the area windows may take without their title bar's
// corner in view, or past it where they would fit.
void AddWindows(std::string& line) {
  Rect room{};
  GetAvailableWindowPositioningBounds(nullptr, &room);
  int out = 0, windows = 0;
  for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    if (!IsWindowVisible(w)) continue;
    ++windows;
    Rect r{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    // A window only has to end inside the room along a dimension it fits in: with room 1024 wide,
    // a 1200-wide window at left 10 counts as in, while a 400-wide one at left 700 ends at 1100
    // and is out.
    const bool fitsWidth = r.right - r.left <= room.right - room.left;
    const bool fitsHeight = r.bottom - r.top <= room.bottom - room.top;
    const bool cornerIn = r.left >= room.left && r.top >= room.top && r.left < room.right && r.top < room.bottom;
    const bool whole = (!fitsWidth || r.right <= room.right) && (!fitsHeight || r.bottom <= room.bottom);
    if (!cornerIn || !whole) ++out;
  }
  line += " screen=" + std::to_string(qd.screenBits.bounds.right) + "x" + std::to_string(qd.screenBits.bounds.bottom) +
          " windows=" + std::to_string(windows) + " out=" + std::to_string(out);
}

void AddFirstDocument(std::string& line) {
  for (LDocument* doc : LDocument::GetDocumentList()) {
    auto* gif = dynamic_cast<CGIFDoc*>(doc);
    QvAnimation* anim = gif ? gif->GetAnimPtr() : nullptr;
    // Documents that are not a CGIFDoc or have no frames are passed over; the return below reports
    // only the first one found.
    if (!anim || anim->GetCount() == 0) continue;
    auto* first = dynamic_cast<QvGIFFrame*>(anim->GetFrame(0));
    auto* record = first ? dynamic_cast<QvGIFFrameInfo*>(first->GetFormatInfo()) : nullptr;
    line += " frames=" + std::to_string(anim->GetCount()) + " selected=" + std::to_string(anim->CountSelectedFrames()) +
            " playing=" + std::to_string(int(gif->IsPlaying())) +
            " delay=" + std::to_string(record ? int(record->mDelay) : -1);
    return;
  }
}

// " <name>x=… <name>y=… <name>scrolled=…": the middle of the view on the desktop, and its scroll.
std::string Place(const std::string& name, LView& view) {
  Rect frame{}, content{};
  view.CalcPortFrameRect(frame);
  GetWindowBounds(view.GetMacPort(), kWindowContentRgn, &content);
  SPoint32 at{};
  view.GetScrollPosition(at);
  // The frame is in port coordinates; adding the content's left and top makes it global:
  // content.left 100 and a frame from 20 to 60 give x = 140. Only the vertical scroll is reported.
  return " " + name + "x=" + std::to_string(content.left + (frame.left + frame.right) / 2) + " " + name +
         "y=" + std::to_string(content.top + (frame.top + frame.bottom) / 2) + " " + name +
         "scrolled=" + std::to_string(at.v);
}

// The frames list's rows and place, and the first document's canvas: its height and place.
void AddViews(std::string& line) {
  CFramesWindow* window = nullptr;
  // Asking for the frames window may raise a QvErrorCode; it then reads as no window and the list
  // fields are left out.
  try {
    window = CKinoloopApp::GetFramesWindow();
  } catch (const QvErrorCode&) {
  }
  if (window != nullptr && window->GetFrameList() != nullptr) {
    CQvFrameList* list = window->GetFrameList();
    line += " rows=" + std::to_string(list->CountSubPanes()) + Place("list", *list);
  }
  // Only the front of the document list is looked at here, and only when it is a CGIFDoc, whereas
  // AddFirstDocument searches past other documents.
  auto* doc =
      LDocument::GetDocumentList().empty() ? nullptr : dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().front());
  if (doc != nullptr && doc->GetFrameViewPtr() != nullptr) {
    SDimension16 size{};
    doc->GetFrameViewPtr()->GetFrameSize(size);
    line += " height=" + std::to_string(size.height) + Place("canvas", *doc->GetFrameViewPtr());
  }
}

// The palette window: its frame, whether it is grown, the middle of its grow triangle, how many
// visible windows in front of it stand over it, and how many visible windows' title bars take no click.
void AddPalette(std::string& line) {
  CPaletteWindow* palette = nullptr;
  try {
    palette = CKinoloopApp::GetPaletteWindow();
  } catch (const QvErrorCode&) {
    return;
  }
  LWindow* window = palette;
  LPane* zoom = window ? window->FindPaneByID(CPaletteWindow::pane_ZoomState) : nullptr;
  // A missing zoom-state pane leaves out every palette field, as an error raised while fetching
  // the window does.
  if (zoom == nullptr) return;
  Rect frame{}, content{}, triangle{};
  GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
  GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
  zoom->CalcPortFrameRect(triangle);
  int covered = 0, unreached = 0;
  bool inFront = true;
  for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
    // The flag turns off at the palette itself before the visibility test, so only windows listed
    // before it count as covering it, even when the palette is hidden.
    if (w == window->GetMacWindow()) inFront = false;
    if (!IsWindowVisible(w)) continue;
    Rect r{}, common{}, bar{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    if (inFront && w != window->GetMacWindow() && SectRect(&r, &frame, &common)) ++covered;
    GetWindowBounds(w, kWindowTitleBarRgn, &bar);
    bool reached = false;
    // Probes the middle row of the title bar every 8 pixels, 12 in from each end: a bar from 0 to
    // 100 is probed at 12, 20, … 84, while a bar 24 pixels wide or less gets no probe and counts
    // as unreached.
    for (SInt16 h = SInt16(bar.left + 12); h < bar.right - 12 && !reached; h = SInt16(h + 8)) {
      WindowPtr hit = nullptr;
      reached = FindWindow(Point{SInt16((bar.top + bar.bottom) / 2), h}, &hit) == inDrag && hit == w;
    }
    if (!reached) ++unreached;
  }
  line += " ptop=" + std::to_string(frame.top) + " pleft=" + std::to_string(frame.left) +
          " pbottom=" + std::to_string(frame.bottom) + " zoom=" + std::to_string(zoom->GetValue()) +
          " trix=" + std::to_string(content.left + (triangle.left + triangle.right) / 2) +
          " triy=" + std::to_string(content.top + (triangle.top + triangle.bottom) / 2) +
          " covered=" + std::to_string(covered) + " unreached=" + std::to_string(unreached);
}

}  // namespace

class StStateReport::Writer {
 public:
  explicit Writer(std::string file) : mFile(std::move(file)) {}

  void Note() {
    const bool open = !mnu::OpenMenus().empty();
    // Counts openings, not presents: a menu held open across many presents adds one, and another
    // opening counts only after all menus have closed.
    if (open && !mMenuWasOpen) ++mMenusOpened;
    mMenuWasOpen = open;
    int modified = 0;
    for (LDocument* doc : LDocument::GetDocumentList()) modified += doc->IsModified() ? 1 : 0;
    std::string line = "docs=" + std::to_string(LDocument::GetDocumentList().size()) +
                       " modified=" + std::to_string(modified) + " menus=" + std::to_string(mMenusOpened);
    AddWindows(line);
    AddFirstDocument(line);
    AddViews(line);
    AddPalette(line);
    Str255 title{};
    if (WindowPtr front = FrontNonFloatingWindow()) GetWTitle(front, title);
    line += " front=" + std::string(reinterpret_cast<const char*>(title + 1), title[0]) + "\n";
    // An unchanged line writes nothing; mLast takes the new line before the write is tried.
    if (line == mLast) return;
    mLast = line;
    const std::string partial = mFile + ".new";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << line;
      if (!out) return;
    }
    std::rename(partial.c_str(), mFile.c_str());
  }

 private:
  std::string mFile;
  std::string mLast;
  int mMenusOpened = 0;
  bool mMenuWasOpen = false;
};

StStateReport::StStateReport() {
  const char* file = std::getenv("KINOLOOP_STATE_FILE");
  if (file == nullptr || file[0] == '\0') return;
  mWriter = std::make_unique<Writer>(file);
  // The hook holds the Writer's plain pointer; the destructor body unhooks it before mWriter is
  // destroyed, so the hook never outlives the Writer.
  desk::SetPresentHook([writer = mWriter.get()] {
    // A present can come while a document is still being read (its progress dialog runs the event
    // loop), before it has an animation or a window to report: that report is left out, and nothing
    // it throws may reach the read it interrupted.
    try {
      writer->Note();
    } catch (...) {
    }
  });
}

StStateReport::~StStateReport() {
  if (mWriter) desk::SetPresentHook(nullptr);
}
