// Navigation Services: the choose-file and put-file dialogs, drawn and run by the toolbox.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/toolbox/DialogItemList.h"
#include "platform/toolbox/DialogsInternal.h"
#include "platform/toolbox/HeadlessGiveUp.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/ResourceFormat.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace fs = std::filesystem;

namespace {

// Width of the chooser dialog in pixels; Build places every button, field and the list relative to
// its right edge.
constexpr SInt16 kWidth = 500;
// Height of one listing row. RowAt divides by it, so a change here moves both where rows are drawn
// and how clicks find them.
constexpr SInt16 kRowHeight = 18;
// Rows shown at once. The list's inner height is kVisibleRows × kRowHeight = 216 pixels, and the
// scroll bar's maximum is the entry count minus this.
constexpr SInt16 kVisibleRows = 12;
// Width of the scroll bar to the right of the list. The focus ring and the wheel's hit area are
// widened by it so they cover the bar too.
constexpr SInt16 kScrollWidth = 16;
// Rows the list scrolls for each notch of the mouse wheel.
constexpr SInt32 kWheelRows = 3;
// The loop wakes at least this often so carets blink and the event procedure hears null events.
constexpr UInt32 kSleepTicks = 2;
// When other events keep arriving, Loop makes up a null event for the event procedure once this
// many ticks have passed without one.
constexpr UInt32 kNullEventTicks = 5;
// A pause longer than this between typed characters starts a new type-ahead search instead of
// extending the old one.
constexpr UInt32 kTypeAheadTicks = 60;

// Dialog item numbers. They must follow the order of the items.Add calls in Build. kNameLabel and
// kNameField exist only in a put-file chooser, so Te(kNameField) is null when choosing files.
enum Item : DialogItemIndex {
  kAction = 1,
  kCancel,
  kMessage,
  kPathField,
  kUpButton,
  kList,
  kNameLabel,
  kNameField,
};

// Set by NavSetStartFolderForTesting. StartFolder uses it only when no usable default location or
// last folder is found.
std::string gStartFolderForTesting;
// The folder shown when a chooser last ended with noErr. If it still exists, the next chooser
// opens there.
std::string gLastFolder;

// Follows symbolic links, so a link to a folder counts as a folder. A missing path or a stat
// failure gives false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, so a dangling link or any other file type still counts as existing. Save uses this
// to decide whether to ask about replacing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Byte-wise lowercase. Each char is cast to unsigned char first so tolower is never given a
// negative value.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keeps the root from producing "//": Joined("/", "etc") is "/etc", and Joined("/home", "u") is
// "/home/u".
std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Falls back to the root when the home folder cannot be found or comes back empty, so callers
// always get a path to navigate to.
std::string HomeFolder() {
  std::string home;
  if (GetHomeFolderPath(&home) != noErr || home.empty()) home = "/";
  return home;
}

// One listed item: its name in the folder, whether stat saw a folder, and the FSSpec that ends up
// in the reply.
struct Entry {
  std::string name;
  bool folder = false;
  FSSpec spec{};
};

// The chooser's own alerts (a message, the replace question).
constexpr SInt16 kAlertWidth = 400, kAlertHeight = 120;

// gActive is the chooser whose dialog is running. The static callbacks DrawListItem, ScrollAction
// and ReplaceFilter reach the instance through it.
class Chooser;
Chooser* gActive = nullptr;

// Builds a dialog, lists one folder at a time, and runs its own event loop until an action
// succeeds or the user cancels. The FSSpecs it picks go into mChosen.
class Chooser {
 public:
  Chooser(bool put, const NavDialogOptions& options, NavEventUPP eventProc, NavObjectFilterUPP filter, void* data)
      : mPut(put), mOptions(options), mEventProc(eventProc), mFilter(filter), mData(data) {
    // Several files can be chosen only when choosing (not putting) and only when the caller's
    // options set kNavAllowMultipleFiles. Otherwise Select treats shift and command clicks as
    // plain clicks.
    mMultiple = !put && (options.dialogOptionFlags & kNavAllowMultipleFiles) != 0;
  }

  // Runs the chooser modally and fills `reply` only on noErr. The current port and any outer
  // gActive are restored before it returns, so choosers can nest.
  OSErr Run(const std::string& startFolder, NavReplyRecord* reply) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    if (!Build()) return memFullErr;
    Chooser* outer = gActive;
    gActive = this;
    // Tries the start folder first, then home, then the root. Navigate must succeed once before
    // the listing, the path field and the scroll bar mean anything.
    if (!Navigate(startFolder) && !Navigate(HomeFolder())) Navigate("/");
    if (mPut) {
      const std::string name = PStringToString(mOptions.savedFileName);
      SetFieldText(kNameField, name);
      // The name is proposed without its extension selected, as people expect to retype the stem.
      const size_t dot = name.rfind('.');
      FocusField(kNameField);
      // For "photo.gif" the dot is at 5, so "photo" is selected. For ".profile" (dot at 0) or a
      // name with no dot, the whole name is selected.
      TESetSelect(0, SInt32(dot == std::string::npos || dot == 0 ? name.size() : dot), Te(kNameField));
    } else {
      FocusList();
    }
    DrawAll();
    // kNavCBStart is sent only after the first drawing, and kNavCBTerminate only after Loop
    // returns, while mDialog still exists.
    SendSelector(kNavCBStart, nullptr);
    const OSErr result = Loop();
    SendSelector(kNavCBTerminate, nullptr);
    gActive = outer;
    DisposeDialog(mDialog);
    // Lets the other windows' updates that Loop held back reach the application now that the
    // chooser is gone.
    wm::ReleaseHeldUpdates();
    SetPort(savedPort);
    if (result == noErr) {
      // Only a chooser that ended with a choice moves the folder remembered for the next one.
      gLastFolder = mFolder;
      reply->validRecord = true;
      reply->replacing = mReplacing;
      // The reply's selection lists the chosen FSSpecs in mChosen order. If adding one fails, the
      // list is disposed and validRecord is cleared before the error is returned.
      if (AECreateList(nullptr, 0, false, &reply->selection) != noErr) return memFullErr;
      for (const FSSpec& spec : mChosen) {
        if (OSErr err = AEPutPtr(&reply->selection, 0, typeFSS, &spec, sizeof spec)) {
          AEDisposeDesc(&reply->selection);
          reply->validRecord = false;
          return err;
        }
      }
    }
    return result;
  }

  // The list's user-item procedure. It draws only when the dialog asking is the active chooser's,
  // so a stray call for another dialog does nothing.
  static void DrawListItem(DialogRef dialog, DialogItemIndex) {
    if (gActive && gActive->mDialog == dialog) gActive->DrawList();
  }

 private:
  // --- building ---

  bool Build() {
    // The put-file chooser adds a 28-pixel name row at the top. Choosing: list 66 to 284, dialog
    // height 330. Putting: list 94 to 312, dialog height 358. The +2 in listBottom is the list
    // frame.
    const SInt16 top = mPut ? 28 : 0;
    const SInt16 listTop = SInt16(top + 66), listBottom = SInt16(listTop + kVisibleRows * kRowHeight + 2);
    const SInt16 height = SInt16(listBottom + 46);
    DialogItemList items;
    const std::string action = PStringToString(mOptions.actionButtonLabel);
    const std::string cancel = PStringToString(mOptions.cancelButtonLabel);
    // The action button sits bottom right; an empty label from the options becomes "Save" or
    // "Open".
    items.Add(kDialogItemButton, Rect{SInt16(height - 32), SInt16(kWidth - 96), SInt16(height - 12), SInt16(kWidth - 14)},
            action.empty() ? (mPut ? "Save" : "Open") : action);
    items.Add(kDialogItemButton, Rect{SInt16(height - 32), SInt16(kWidth - 190), SInt16(height - 12), SInt16(kWidth - 108)},
            cancel.empty() ? "Cancel" : cancel);
    items.Add(kDialogItemStaticText | kDialogItemDisabled, Rect{10, 14, 28, SInt16(kWidth - 14)},
            PStringToString(mOptions.message));
    items.Add(kDialogItemEditText, Rect{SInt16(top + 40), 17, SInt16(top + 56), SInt16(kWidth - 84)}, "");
    items.Add(kDialogItemButton, Rect{SInt16(top + 37), SInt16(kWidth - 72), SInt16(top + 59), SInt16(kWidth - 14)}, "Up");
    // The list is a user item; its rectangle stops where the scroll bar begins.
    items.Add(kDialogItemUser, Rect{listTop, 14, listBottom, SInt16(kWidth - 14 - kScrollWidth)});
    if (mPut) {
      items.Add(kDialogItemStaticText | kDialogItemDisabled, Rect{40, 14, 58, 70}, "Name:");
      items.Add(kDialogItemEditText, Rect{40, 77, 56, SInt16(kWidth - 84)}, "");
    }
    std::string title = PStringToString(mOptions.clientName);
    if (title.empty()) title = mPut ? "Save" : "Open";
    const Rect bounds = dlg::Placed(Rect{0, 0, height, kWidth}, kDialogPositionAlert, movableDBoxProc);
    const std::vector<UInt8> bytes = items.Bytes();
    // The dialog starts visible, in front of all windows. Its bytes come from the DialogItemList
    // built above, so item numbers match the Item enum.
    dlg::Dialog* d = dlg::MakeDialog(bounds, title, true, movableDBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0,
                                     bytes.data(), bytes.size());
    if (!d) return false;
    mDialog = d->window;
    SetDialogDefaultItem(mDialog, kAction);
    SetDialogCancelItem(mDialog, kCancel);
    // Installs DrawListItem as the list's procedure, passing the item's own rectangle back in.
    SetDialogItem(mDialog, kList, kUserDialogItem, reinterpret_cast<Handle>(&Chooser::DrawListItem), &ListRect());
    const Rect bar{listTop, SInt16(kWidth - 14 - kScrollWidth), listBottom, SInt16(kWidth - 14)};
    // The scroll bar starts with value, minimum and maximum all 0. Navigate sets its real maximum
    // and view size.
    mScroll = NewControl(mDialog, &bar, nullptr, true, 0, 0, 0, scrollBarProc, 0);
    return mScroll != nullptr;
  }

  // The list item's rectangle in the dialog's local coordinates. Drawing, hit testing and the
  // focus ring all use it.
  const Rect& ListRect() {
    dlg::Item* item = dlg::ItemOf(*dlg::DialogOf(mDialog), kList);
    return item->rect;
  }
  SInt32 RowAt(Point local) {
    const Rect& r = ListRect();
    // Row under a local point; the 1 skips the top frame line. With r.top 66, mTop 0 and v 103:
    // (103 − 66 − 1) / 18 = 2, the third row. The result can lie past the entries, and callers
    // check the range.
    return mTop + (local.v - r.top - 1) / kRowHeight;
  }

  // --- the event procedure ---

  void SendSelector(NavEventCallbackMessage selector, EventRecord* e) {
    // Without an event procedure, no selector is sent. The record passes the chooser as context;
    // the event pointer is null for start and terminate.
    if (!mEventProc) return;
    NavCBRec rec{};
    rec.version = 0;
    rec.context = this;
    rec.window = mDialog;
    rec.eventData.eventDataParms.event = e;
    mEventProc(selector, &rec, mData);
  }

  void SendEvent(EventRecord& e) {
    // Records when the procedure last heard a null event, so Loop knows when to make one up.
    if (e.what == nullEvent) mLastNull = TickCount();
    SendSelector(kNavCBEvent, &e);
  }

  // --- the listing ---

  bool Navigate(const std::string& target) {
    // On failure nothing shown changes, and only mNavigateError records why. SayCannotOpen reads
    // it afterwards.
    if (target.empty()) return false;
    fs::path p = fs::path(target).lexically_normal();
    std::string folder = p.string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    mNavigateError = ec;
    if (ec) return false;
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().string();
      // Names starting with a dot are never listed, and neither is an entry with an empty name.
      if (name.empty() || name[0] == '.') continue;
      const std::string path = Joined(folder, name);
      struct stat st {};
      // stat follows links; anything that is not a folder or regular file after that (devices,
      // sockets, dangling links) is skipped.
      if (::stat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) continue;
      Entry e;
      e.name = name;
      e.folder = S_ISDIR(st.st_mode);
      const OSErr err = FSSpecFromPath(path.c_str(), &e.spec);
      // fnfErr is accepted, so an item still gets listed when FSSpecFromPath reports fnfErr for
      // it.
      if (err != noErr && err != fnfErr) continue;
      if (Shown(e, st)) entries.push_back(std::move(e));
    }
    // Case-insensitive order with byte order breaking ties: "apple", "Readme", "readme".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      const std::string la = Lower(a.name), lb = Lower(b.name);
      return la != lb ? la < lb : a.name < b.name;
    });
    mFolder = folder;
    mEntries = std::move(entries);
    // A new listing forgets the selection, anchor, scroll position, type-ahead text and
    // double-click row, as row numbers now point at other entries.
    mSelection.clear();
    mAnchor = -1;
    mTop = 0;
    mTyped.clear();
    mLastClickRow = -1;
    SetFieldText(kPathField, mFolder);
    // With 30 entries the scroll maximum is 30 − 12 = 18; with 12 or fewer it is 0.
    SetControl32BitMaximum(mScroll, std::max<SInt32>(0, SInt32(mEntries.size()) - kVisibleRows));
    SetControlViewSize(mScroll, kVisibleRows);
    SetControl32BitValue(mScroll, 0);
    DrawList();
    return true;
  }

  // The caller's filter decides about every item, folders included; one that throws hides it.
  bool Shown(const Entry& e, const struct stat& st) {
    if (!mFilter) return true;
    AEDesc desc{};
    // If the descriptor cannot be made, the item is hidden without asking the filter.
    if (AECreateDesc(typeFSS, &e.spec, sizeof e.spec, &desc) != noErr) return false;
    NavFileOrFolderInfo info{};
    info.isFolder = e.folder;
    info.visible = true;
    if (!e.folder) {
      FSpGetFInfo(&e.spec, &info.fileAndFolder.fileInfo.finderInfo);
      // Sizes above 32 bits are capped, so a 5 GiB file reports 0xFFFFFFFF.
      info.fileAndFolder.fileInfo.dataSize = UInt32(std::min<UInt64>(UInt64(st.st_size), 0xFFFFFFFFu));
    }
    bool shown = false;
    try {
      shown = mFilter(&desc, &info, mData, kNavFilteringBrowserList);
    } catch (...) {
      shown = false;
    }
    AEDisposeDesc(&desc);
    return shown;
  }

  // --- drawing ---

  void DrawAll() {
    SetPort(mDialog);
    DrawDialog(mDialog);
    Draw1Control(mScroll);
    DrawFocus();
  }

  // Draws only the rows from mTop onward that fit, clipped to inside the frame. The selection
  // colour depends on whether the list has the keyboard. The old clip region is put back
  // afterwards.
  void DrawList() {
    if (!mDialog) return;
    look::PortState state(mDialog);
    const Rect& frame = ListRect();
    Rect inner = frame;
    InsetRect(&inner, 1, 1);
    look::FillColor(inner, look::kFieldBack);
    look::FrameColor(frame, look::kFieldFrame);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&inner);
    TextFont(look::kControlFont);
    TextSize(look::kControlFontSize);
    TextFace(normal);
    FontInfo fi;
    GetFontInfo(&fi);
    for (SInt32 row = mTop; row < SInt32(mEntries.size()) && row < mTop + kVisibleRows; ++row) {
      const Entry& e = mEntries[size_t(row)];
      const SInt16 y = SInt16(inner.top + (row - mTop) * kRowHeight);
      const Rect line{y, inner.left, SInt16(y + kRowHeight), inner.right};
      const bool selected = IsSelected(row);
      if (selected) look::FillColor(line, mListFocused ? look::kHilite : look::kTextSelectionInactive);
      DrawIcon(e.folder, SInt16(inner.left + 6), SInt16(y + 3), selected && mListFocused);
      RGBForeColor(selected && mListFocused ? &look::kHiliteText : &look::kControlText);
      // Centres the baseline in the row: with ascent 10 and descent 3 it lands at y + (18 + 10 −
      // 3) / 2 = y + 12.
      MoveTo(SInt16(inner.left + 26), SInt16(y + (kRowHeight + fi.ascent - fi.descent) / 2));
      // Folders are marked by a trailing " ▸" after the name.
      const std::string label = e.folder ? e.name + " ▸" : e.name;
      // The length is capped to 0x7FFF because DrawText takes an SInt16 count.
      DrawText(label.data(), 0, SInt16(std::min<size_t>(label.size(), 0x7FFF)));
    }
    SetClip(saved);
    DisposeRgn(saved);
    DrawFocus();
  }

  // A 14×12 folder with a tab, or a 10×13 page. Outlines switch to the highlight text colour on a
  // focused selected row.
  static void DrawIcon(bool folder, SInt16 left, SInt16 top, bool inverse) {
    const RGBColor outline = inverse ? look::kHiliteText : look::kControlFrame;
    if (folder) {
      const RGBColor fill{0x8C8C, 0xB4B4, 0xE0E0};
      const Rect tab{top, left, SInt16(top + 3), SInt16(left + 6)};
      const Rect body{SInt16(top + 2), left, SInt16(top + 12), SInt16(left + 14)};
      look::FillColor(tab, fill);
      look::FillColor(body, fill);
      look::FrameColor(body, outline);
    } else {
      const Rect page{top, SInt16(left + 2), SInt16(top + 13), SInt16(left + 12)};
      look::FillColor(page, look::kFieldBack);
      look::FrameColor(page, outline);
    }
  }

  // A ring around the list while it has the keyboard.
  void DrawFocus() {
    look::PortState state(mDialog);
    Rect ring = ListRect();
    // The ring lies 2 pixels outside the list and also covers the scroll bar. When the list lacks
    // focus it is drawn in the body colour, which erases a ring drawn earlier.
    InsetRect(&ring, -2, -2);
    ring.right = SInt16(ring.right + kScrollWidth);
    PenSize(2, 2);
    look::FrameColor(ring, mListFocused ? look::kDefaultRing : look::kBody);
  }

  // --- selection ---

  bool IsSelected(SInt32 row) const { return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end(); }

  // Clicking outside the rows clears the selection unless shift or command is held; either way the
  // anchor is dropped. Command toggles a row and moves the anchor. Shift selects from the anchor
  // to the row, inclusive, and keeps the anchor.
  void Select(SInt32 row, EventModifiers modifiers) {
    if (row < 0 || row >= SInt32(mEntries.size())) {
      if (!(modifiers & (shiftKey | cmdKey))) mSelection.clear();
      mAnchor = -1;
    } else if (mMultiple && (modifiers & cmdKey)) {
      const auto it = std::find(mSelection.begin(), mSelection.end(), row);
      if (it != mSelection.end()) {
        mSelection.erase(it);
      } else {
        mSelection.push_back(row);
      }
      mAnchor = row;
    } else if (mMultiple && (modifiers & shiftKey) && mAnchor >= 0) {
      mSelection.clear();
      const SInt32 step = row >= mAnchor ? 1 : -1;
      // The range is built walking from the anchor: anchor 5, row 2 gives 5, 4, 3, 2. Since
      // mSelection.back() is then 2, arrow keys continue from the clicked end.
      for (SInt32 r = mAnchor;; r += step) {
        mSelection.push_back(r);
        if (r == row) break;
      }
    } else {
      mSelection.assign(1, row);
      mAnchor = row;
    }
    // When saving, picking a file copies its name into the name field so it can be saved over.
    // Picking a folder leaves the field alone.
    if (mPut && row >= 0 && row < SInt32(mEntries.size()) && !mEntries[size_t(row)].folder) {
      SetFieldText(kNameField, mEntries[size_t(row)].name);
    }
    ScrollTo(row);
    DrawList();
  }

  // Scrolls as little as possible to show the row: with mTop 0, row 15 gives mTop 15 − 12 + 1 = 4.
  // Out-of-range rows leave the view alone.
  void ScrollTo(SInt32 row) {
    if (row < 0 || row >= SInt32(mEntries.size())) return;
    if (row < mTop) mTop = row;
    if (row >= mTop + kVisibleRows) mTop = row - kVisibleRows + 1;
    SetControl32BitValue(mScroll, mTop);
  }

  void TypeAhead(char c) {
    const UInt32 now = TickCount();
    // Ticks are sixtieths of a second, so a pause of more than about one second restarts the
    // search text.
    if (now - mLastTyped > kTypeAheadTicks) mTyped.clear();
    mLastTyped = now;
    mTyped += char(std::tolower(static_cast<unsigned char>(c)));
    // The first item at or after what was typed, in the listing's order.
    for (SInt32 row = 0; row < SInt32(mEntries.size()); ++row) {
      // Matching is by ordering, not exact prefix. With apple, banana, cherry, typing "bz" picks
      // cherry, the first whose lowered two-letter prefix sorts at or after "bz". If nothing does,
      // the last row is picked.
      if (Lower(mEntries[size_t(row)].name).compare(0, mTyped.size(), mTyped) >= 0) {
        Select(row, 0);
        return;
      }
    }
    if (!mEntries.empty()) Select(SInt32(mEntries.size()) - 1, 0);
  }

  // --- focus and fields ---

  TEHandle Te(DialogItemIndex item) {
    // Null when the item does not exist, for example kNameField while choosing, or focus 0. Every
    // field helper then does nothing.
    dlg::Item* i = dlg::ItemOf(*dlg::DialogOf(mDialog), item);
    return i ? i->te : nullptr;
  }

  std::string FieldText(DialogItemIndex item) {
    TEHandle te = Te(item);
    if (!te) return {};
    Handle h = TEGetText(te);
    // Copies exactly teLength bytes from the text handle; the text is not read as a C string.
    return std::string(*h, size_t((**te).teLength));
  }

  void SetFieldText(DialogItemIndex item, const std::string& text) {
    TEHandle te = Te(item);
    if (!te) return;
    look::PortState state(mDialog);
    // Text is cut to kTEMaxLength bytes. The selection is then set at kTEMaxLength, and the item
    // is redrawn at once.
    TESetText(text.data(), SInt32(std::min<size_t>(text.size(), kTEMaxLength)), te);
    TESetSelect(kTEMaxLength, kTEMaxLength, te);
    dlg::DrawItem(*dlg::DialogOf(mDialog), item);
  }

  void FocusList() {
    dlg::Dialog* d = dlg::DialogOf(mDialog);
    // Focus 0 means no field has the keyboard. The old field's TextEdit record is deactivated
    // first so its caret stops.
    if (dlg::Item* old = dlg::ItemOf(*d, d->focus); old && old->te) TEDeactivate(old->te);
    d->focus = 0;
    mListFocused = true;
    DrawList();
  }

  void FocusField(DialogItemIndex item) {
    look::PortState state(mDialog);
    dlg::SetFocus(*dlg::DialogOf(mDialog), item, true);
    mListFocused = false;
    DrawList();
  }

  // Tab order is list, path field, or name field, list, path field when saving, wrapping at both
  // ends. A focus not in the order counts as the first slot, so Tab goes to the second.
  void NextFocus(bool backwards) {
    std::vector<DialogItemIndex> order{kList, kPathField};
    if (mPut) order.insert(order.begin(), kNameField);
    const DialogItemIndex now = mListFocused ? DialogItemIndex(kList) : dlg::DialogOf(mDialog)->focus;
    auto it = std::find(order.begin(), order.end(), now);
    size_t at = it == order.end() ? 0 : size_t(it - order.begin());
    at = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    if (order[at] == kList) {
      FocusList();
    } else {
      FocusField(order[at]);
    }
  }

  // --- actions ---

  // Open a folder, choose files, or save: what Return, the default button and a double-click do.
  bool Act() {
    // Choosing: the files in the selection are chosen and selected folders are ignored. With no
    // files and exactly one selected folder, that folder is opened. Otherwise it beeps. Only a
    // true result ends the loop.
    if (mPut) return Save();
    std::vector<FSSpec> files;
    for (SInt32 row : mSelection) {
      if (!mEntries[size_t(row)].folder) files.push_back(mEntries[size_t(row)].spec);
    }
    if (files.empty()) {
      if (mSelection.size() == 1) return EnterFolder(mEntries[size_t(mSelection[0])]);
      SysBeep(1);
      return false;
    }
    mChosen = std::move(files);
    return true;
  }

  // Always false: the chooser stays open whether or not the folder could be listed.
  bool EnterFolder(const Entry& e) {
    const std::string folder = Joined(mFolder, e.name);
    if (!Navigate(folder)) SayCannotOpen(folder);
    return false;
  }

  bool GoUp() {
    const fs::path here(mFolder);
    // parent_path of "/home/u" is "/home", and of "/home" it is "/". The root itself has nowhere
    // to go, so it beeps.
    std::string parent = here.parent_path().string();
    if (parent.empty()) parent = "/";
    const std::string came = here.filename().string();
    if (mFolder == "/") {
      SysBeep(1);
      return false;
    }
    if (!Navigate(parent)) {
      SayCannotOpen(parent);
      return false;
    }
    // The folder we came from stays in view, selected.
    for (SInt32 row = 0; row < SInt32(mEntries.size()); ++row) {
      if (mEntries[size_t(row)].name == came) Select(row, 0);
    }
    return false;
  }

  // A path typed into the path field: relative to the folder shown, "~" for the home folder.
  bool GoToTypedPath() {
    std::string typed = FieldText(kPathField);
    if (typed.empty()) {
      SysBeep(1);
      return false;
    }
    // Only "~" alone or "~/…" means home. "~name" is kept as typed and becomes a relative path
    // under the folder shown.
    if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/')) typed = HomeFolder() + typed.substr(1);
    if (typed[0] != '/') typed = Joined(mFolder, typed);
    const std::string target = fs::path(typed).lexically_normal().string();
    if (IsFolder(target)) {
      if (!Navigate(target)) SayCannotOpen(target);
      return false;
    }
    // A file: its folder is listed and, when the filter shows it, the file is chosen.
    const fs::path p(target);
    const std::string folder = p.parent_path().string(), name = p.filename().string();
    // The file's folder must exist and list. When saving, the file name moves into the name field
    // for the user to confirm; nothing is saved yet.
    if (!IsFolder(folder) || !Navigate(folder)) {
      SysBeep(1);
      return false;
    }
    if (mPut) {
      SetFieldText(kNameField, name);
      FocusField(kNameField);
      return false;
    }
    // When choosing, the file is picked only if it appears in the new listing, which means the
    // filter let it through. Its Act result decides whether the chooser ends.
    for (SInt32 row = 0; row < SInt32(mEntries.size()); ++row) {
      if (mEntries[size_t(row)].name == name) {
        Select(row, 0);
        FocusList();
        return Act();
      }
    }
    SysBeep(1);
    return false;
  }

  // The name proposed when the chooser opened ends in an extension (".gif"): a name typed without
  // one takes it.
  std::string WithProposedExtension(const std::string& name) const {
    const std::string proposed = PStringToString(mOptions.savedFileName);
    const size_t proposedDot = proposed.rfind('.'), dot = name.rfind('.');
    // With "Untitled.gif" proposed, "photo" becomes "photo.gif", while "photo.png" and "draft."
    // keep their own. A proposed name with no dot, or with the dot first, adds nothing.
    if (proposedDot == std::string::npos || proposedDot == 0 || (dot != std::string::npos && dot != 0)) return name;
    return name + proposed.substr(proposedDot);
  }

  bool Save() {
    std::string name = FieldText(kNameField);
    std::string folder = mFolder;
    // A name with a NUL byte is refused, as it cannot pass through a C path.
    if (name.find('\0') != std::string::npos) {
      SysBeep(1);
      FocusField(kNameField);
      return false;
    }
    // A path typed as the name ("/tmp/a.gif", "~/a.gif", "sub/a.gif"): the file is saved in the
    // folder it names, or the user is told why it cannot be.
    const bool home = name.size() >= 2 && name[0] == '~' && name[1] == '/';
    if (home || name.find('/') != std::string::npos) {
      std::string typed = home ? HomeFolder() + name.substr(1) : name;
      if (typed[0] != '/') typed = Joined(mFolder, typed);
      const fs::path target = fs::path(typed).lexically_normal();
      // A typed path naming a folder opens it instead of saving; so does "sub/", whose normalised
      // form ends in a slash.
      if (IsFolder(target.string())) {
        if (!Navigate(target.string())) SysBeep(1);
        return false;
      }
      folder = target.parent_path().string();
      name = target.filename().string();
      if (!IsFolder(folder)) {
        Tell("The folder “" + folder + "” does not exist.");
        return false;
      }
      // Checks write and search permission with the effective ids, so the user hears about a
      // read-only folder before any file is promised.
      if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        Tell("You do not have permission to save in the folder “" + folder + "”.");
        return false;
      }
    }
    // A name is one entry of the folder: it can name no other folder.
    if (name.empty() || name == "." || name == "..") {
      SysBeep(1);
      FocusField(kNameField);
      return false;
    }
    name = WithProposedExtension(name);
    // The limit is checked after the extension is added: a 252-byte stem plus ".gif" is 256 bytes
    // and is refused.
    if (name.size() > 255) {
      SysBeep(1);
      FocusField(kNameField);
      return false;
    }
    const std::string path = Joined(folder, name);
    // Typing the name of a listed folder opens that folder instead of saving over it.
    if (IsFolder(path)) {
      if (!Navigate(path)) SysBeep(1);
      return false;
    }
    // mReplacing goes into the reply. Because Exists uses lstat, a dangling link also brings up
    // the replace question.
    mReplacing = Exists(path);
    if (mReplacing && !AskReplace(name)) {
      FocusField(kNameField);
      return false;
    }
    FSSpec spec{};
    const OSErr err = FSSpecFromPath(path.c_str(), &spec);
    // fnfErr is expected here, as the file being saved usually does not exist yet.
    if (err != noErr && err != fnfErr) {
      SysBeep(1);
      return false;
    }
    mChosen.assign(1, spec);
    return true;
  }

  // While an alert runs, null events still reach the application's event procedure. Returning
  // false leaves every event to ModalDialog.
  static Boolean ReplaceFilter(DialogRef, EventRecord* e, DialogItemIndex*) {
    if (gActive && e->what == nullEvent) gActive->SendEvent(*e);
    return false;
  }

  // A small alert over the chooser, made from `items` (buttons first, within kAlertWidth × kAlertHeight):
  // the button that ended it, or 0 when it could not be made. The first button is the default and the
  // cancel button.
  DialogItemIndex RunAlert(const DialogItemList& items, SInt16 icon, DialogItemIndex buttons) {
    // Every alert has the same fixed size, placed like an alert, without a title.
    const Rect bounds = dlg::Placed(Rect{0, 0, kAlertHeight, kAlertWidth}, kDialogPositionAlert, dBoxProc);
    const std::vector<UInt8> bytes = items.Bytes();
    dlg::Dialog* d = dlg::MakeDialog(bounds, std::string(), true, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0,
                                     bytes.data(), bytes.size());
    if (!d) return 0;
    d->alertIcon = icon;
    const WindowPtr alert = d->window;
    SetDialogDefaultItem(alert, 1);
    SetDialogCancelItem(alert, 1);
    DrawDialog(alert);
    DialogItemIndex hit = 0;
    while (hit < 1 || hit > buttons) ModalDialog(&Chooser::ReplaceFilter, &hit);
    DisposeDialog(alert);
    // The port goes back to the chooser, which later drawing calls expect.
    SetPort(mDialog);
    return hit;
  }

  // Why the chosen place cannot take the file, with OK; the name field keeps what was typed.
  void Tell(const std::string& message) {
    constexpr SInt16 w = kAlertWidth, h = kAlertHeight;
    DialogItemList items;
    items.Add(kDialogItemButton, Rect{SInt16(h - 32), SInt16(w - 96), SInt16(h - 12), SInt16(w - 14)}, "OK");
    items.Add(kDialogItemStaticText | kDialogItemDisabled, Rect{12, 68, SInt16(h - 44), SInt16(w - 14)}, message);
    // If the alert cannot be built, a beep stands in for the message.
    if (RunAlert(items, kStopIcon, 1) == 0) SysBeep(1);
    FocusField(kNameField);
  }

  // A folder that is gone, or that cannot be listed: said with why the last Navigate failed, and the
  // folder shown stays.
  void SayCannotOpen(const std::string& folder) {
    std::string why;
    // Depends on mNavigateError, so this must follow the failed Navigate with no other Navigate in
    // between.
    const int error = mNavigateError.value();
    if (error == ENOENT || error == ENOTDIR) {
      why = "it no longer exists.";
    } else if (error == EACCES || error == EPERM) {
      why = "you do not have permission to see what it holds.";
    } else {
      why = "it could not be read (" + mNavigateError.message() + ").";
    }
    // The message names the last part of the path. For "/" that part is empty, so the full path is
    // shown.
    std::string name = fs::path(folder).filename().string();
    if (name.empty()) name = folder;
    Tell("The folder \u201C" + name + "\u201D cannot be opened because " + why);
  }

  // Cancel is the default: Return never destroys a file by accident.
  bool AskReplace(const std::string& name) {
    constexpr SInt16 w = kAlertWidth, h = kAlertHeight;
    DialogItemList items;
    // Button 1 is Cancel, which RunAlert makes both default and cancel item. Only a hit on button
    // 2, Replace, gives true.
    items.Add(kDialogItemButton, Rect{SInt16(h - 32), SInt16(w - 96), SInt16(h - 12), SInt16(w - 14)}, "Cancel");
    items.Add(kDialogItemButton, Rect{SInt16(h - 32), SInt16(w - 190), SInt16(h - 12), SInt16(w - 108)}, "Replace");
    items.Add(kDialogItemStaticText | kDialogItemDisabled, Rect{12, 68, SInt16(h - 44), SInt16(w - 14)},
              "“" + name + "” already exists. Do you want to replace it?");
    return RunAlert(items, kCautionIcon, 2) == 2;
  }

  // --- events ---

  void Click(const EventRecord& e) {
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(e.where, &window);
    // The chooser is modal: a press in any other window only beeps.
    if (window != mDialog) {
      SysBeep(1);
      return;
    }
    if (part == inDrag) {
      DragWindow(window, e.where, nullptr);
      return;
    }
    if (part != inContent) return;
    SetPort(mDialog);
    Point local = e.where;
    GlobalToLocal(&local);
    if (PtInRect(local, &ListRect())) {
      ClickList(local, e);
      return;
    }
    ControlRef control = nullptr;
    if (FindControl(local, mDialog, &control) != kControlNoPart && control == mScroll) {
      // Arrows and page areas scroll through ScrollAction while the press lasts. The call
      // afterwards with the indicator part changes no value; it only brings mTop in line with
      // wherever the thumb was dragged.
      TrackControl(mScroll, local, &Chooser::ScrollAction);
      ScrollAction(mScroll, kControlIndicatorPart);
      return;
    }
    DialogItemIndex hit = 0;
    // Clicking a field takes the keyboard away from the list, so the list is redrawn with inactive
    // selection colours.
    if (DialogSelect(&e, nullptr, &hit)) {
      if (hit == kPathField || hit == kNameField) {
        mListFocused = false;
        DrawList();
      }
      Hit(hit);
    }
  }

  // The wheel turned: over the list or its scroll bar, the list scrolls three rows a notch. False
  // for any other event, which the event procedure hears.
  bool Wheel(const EventRecord& e) {
    // Only mouse-wheel OS events belong here. A wheel event with a nonzero byte in bits 16–23, or
    // one outside the list and bar, is used up without scrolling.
    if ((UInt32(e.message) >> 24) != mouseWheelMessage) return false;
    if (((UInt32(e.message) >> 16) & 0xFF) != 0 || mScroll == nullptr) return true;
    SetPort(mDialog);
    Point local = e.where;
    GlobalToLocal(&local);
    Rect area = ListRect();
    area.right = SInt16(area.right + kScrollWidth);
    if (!PtInRect(local, &area)) return true;
    // The low 16 bits are a signed notch count; 2 notches add 6 to the scroll value. mTop is read
    // back from the control, so the control's own range applies.
    const SInt32 notches = SInt16(e.message & 0xFFFF);
    SetControl32BitValue(mScroll, GetControl32BitValue(mScroll) + notches * kWheelRows);
    if (mTop != GetControl32BitValue(mScroll)) {
      mTop = GetControl32BitValue(mScroll);
      DrawList();
    }
    return true;
  }

  // Arrows move one row. Page areas move 11 rows, leaving one row of the old view visible. Other
  // parts only bring mTop in line with the control.
  static void ScrollAction(ControlRef control, ControlPartCode part) {
    Chooser* c = gActive;
    if (!c || control != c->mScroll) return;
    SInt32 value = GetControl32BitValue(control);
    switch (part) {
      case kControlUpButtonPart: --value; break;
      case kControlDownButtonPart: ++value; break;
      case kControlPageUpPart: value -= kVisibleRows - 1; break;
      case kControlPageDownPart: value += kVisibleRows - 1; break;
      default: break;
    }
    SetControl32BitValue(control, value);
    if (c->mTop != GetControl32BitValue(control)) {
      c->mTop = GetControl32BitValue(control);
      c->DrawList();
    }
  }

  void ClickList(Point local, const EventRecord& e) {
    if (!mListFocused) FocusList();
    const SInt32 row = RowAt(local);
    const bool onItem = row >= 0 && row < SInt32(mEntries.size());
    // A double-click is a second click on the same row within GetDblTime ticks with neither shift
    // nor command held.
    const bool twice = onItem && row == mLastClickRow && e.when - mLastClickTick <= GetDblTime() &&
                       !(e.modifiers & (shiftKey | cmdKey));
    mLastClickRow = onItem ? row : -1;
    mLastClickTick = e.when;
    if (twice) {
      // The remembered row is dropped so a third quick click does not count as another
      // double-click. The selection becomes just that row before Act runs.
      mLastClickRow = -1;
      mSelection.assign(1, row);
      mDone = Act();
      return;
    }
    // A click below the last entry passes −1, which Select treats as a click on nothing.
    Select(onItem ? row : -1, e.modifiers);
  }

  void Hit(DialogItemIndex item) {
    switch (item) {
      case kAction: mDone = Act(); break;
      // Cancel only sets the flag; Loop then ends with userCanceledErr.
      case kCancel: mCancelled = true; break;
      case kUpButton: GoUp(); break;
      default: break;
    }
  }

  // Keyboard shortcuts act only when this returns true for the button.
  bool Flash(DialogItemIndex item) { return dlg::PressFromKeyboard(*dlg::DialogOf(mDialog), item); }

  void Key(const EventRecord& e) {
    const UInt8 ch = UInt8(e.message & charCodeMask);
    const bool command = (e.modifiers & cmdKey) != 0;
    // Escape, or command with a period, cancels.
    if ((ch == 27 && !command) || (command && ch == '.')) {
      if (Flash(kCancel)) mCancelled = true;
      return;
    }
    if (ch == 9) {
      NextFocus((e.modifiers & shiftKey) != 0);
      return;
    }
    // Codes 13 and 3 without command: in the path field they go to the typed path, anywhere else
    // they press the default button.
    if ((ch == 13 || ch == 3) && !command) {
      if (!mListFocused && dlg::DialogOf(mDialog)->focus == kPathField) {
        mDone = GoToTypedPath();
      } else if (Flash(kAction)) {
        mDone = Act();
      }
      return;
    }
    // With command, code 30 goes up a folder and code 31 opens the single selected folder.
    if (command && ch == 30) {
      GoUp();
      return;
    }
    if (command && ch == 31) {
      if (mSelection.size() == 1 && mEntries[size_t(mSelection[0])].folder) EnterFolder(mEntries[size_t(mSelection[0])]);
      return;
    }
    // While a field has the keyboard, command with x, c, v or a edits its text and other command
    // keys beep. Plain keys go to the field through DialogSelect.
    if (!mListFocused) {
      if (command) {
        TEHandle te = Te(dlg::DialogOf(mDialog)->focus);
        if (!te) return;
        look::PortState state(mDialog);
        switch (std::tolower(ch)) {
          case 'x': TECut(te); break;
          case 'c': TECopy(te); break;
          case 'v': TEPaste(te); break;
          case 'a': TESelectAll(te); break;
          default: SysBeep(1); break;
        }
        return;
      }
      DialogSelect(&e, nullptr, nullptr);
      return;
    }
    if (command) {
      // Command-A selects every row only when several files may be chosen; otherwise it beeps.
      if (std::tolower(ch) == 'a' && mMultiple) {
        mSelection.clear();
        for (SInt32 row = 0; row < SInt32(mEntries.size()); ++row) mSelection.push_back(row);
        DrawList();
      } else {
        SysBeep(1);
      }
      return;
    }
    const SInt32 count = SInt32(mEntries.size());
    // Movement keys work from the last row added to the selection, or from before the first row
    // when nothing is selected.
    const SInt32 current = mSelection.empty() ? -1 : mSelection.back();
    const EventModifiers extend = e.modifiers & shiftKey;
    switch (ch) {
      // Codes 30 and 31 move one row, stopping at the ends, and extend the range from the anchor
      // when shift is held. Codes 1 and 4 go to the first and last row. Codes 11 and 12 move 11
      // rows. With no entries, every target is out of range and the selection is cleared.
      case 30: Select(current <= 0 ? 0 : current - 1, extend); return;
      case 31: Select(current < 0 ? 0 : std::min(count - 1, current + 1), extend); return;
      case 1: Select(0, 0); return;
      case 4: Select(count - 1, 0); return;
      case 11: Select(std::max<SInt32>(0, current - (kVisibleRows - 1)), 0); return;
      case 12: Select(std::min(count - 1, current + (kVisibleRows - 1)), 0); return;
      default: break;
    }
    // Any other printable character, DEL excepted, goes to type-ahead.
    if (ch >= 0x20 && ch != 127) TypeAhead(char(ch));
  }

  // Waits at most kSleepTicks for each event, so TextEdit carets blink and the event procedure
  // keeps hearing idle time. Events for the chooser are handled here; events for other windows go
  // to the event procedure. Returns noErr when an action succeeded, else userCanceledErr.
  OSErr Loop() {
    constexpr EventMask kMask =
        mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask | updateMask | activMask | osMask;
    mLastNull = TickCount();
    HeadlessGiveUp giveUp;
    while (!mDone && !mCancelled) {
      EventRecord e{};
      WaitNextEvent(kMask, &e, kSleepTicks, nullptr);
      // Under a steady stream of other events, a null event is made up every 5 ticks at the
      // current mouse position, so the event procedure's idle work is not starved.
      if (e.what != nullEvent && TickCount() - mLastNull >= kNullEventTicks) {
        EventRecord idle{};
        idle.what = nullEvent;
        idle.when = TickCount();
        GetMouse(&idle.where);
        LocalToGlobal(&idle.where);
        idle.modifiers = e.modifiers;
        SendEvent(idle);
      }
      switch (e.what) {
        case nullEvent:
          SendEvent(e);
          // Null events also go to DialogSelect, which keeps the focused field's caret blinking.
          DialogSelect(&e, nullptr, nullptr);
          break;
        case updateEvt: {
          WindowPtr window = WindowFromEventMessage(e.message);
          if (window == mDialog) {
            BeginUpdate(mDialog);
            DrawAll();
            EndUpdate(mDialog);
          } else {
            SendEvent(e);
            // Whatever the procedure did not draw waits until the chooser ends.
            wm::WindowRecord* rec = wm::RecordOf(window);
            // Update regions that the procedure left undrawn are held by the window manager until
            // ReleaseHeldUpdates in Run.
            if (rec && rec->updateRgn && !EmptyRgn(rec->updateRgn)) wm::HoldUpdates(window);
          }
          break;
        }
        case activateEvt:
          if (WindowFromEventMessage(e.message) == mDialog) {
            DialogSelect(&e, nullptr, nullptr);
          } else {
            SendEvent(e);
          }
          break;
        case mouseDown: Click(e); break;
        case keyDown:
        case autoKey: Key(e); break;
        case osEvt:
          // Wheel turns are used here; every other OS event goes to the event procedure.
          if (!Wheel(e)) SendEvent(e);
          break;
        default: break;
      }
      // A scripted desktop with no input left cannot answer: the chooser gives up as if cancelled.
      if (!mDone && !mCancelled && giveUp.GaveUp(e)) {
        SysBeep(1);
        mCancelled = true;
      }
    }
    return mDone ? noErr : userCanceledErr;
  }

  // Whether this is the put-file chooser. It decides the layout, the name field, Act's path and
  // the Tab order.
  bool mPut;
  // True only when choosing with kNavAllowMultipleFiles; it enables command toggling, shift ranges
  // and select-all.
  bool mMultiple = false;
  NavDialogOptions mOptions;
  NavEventUPP mEventProc;
  NavObjectFilterUPP mFilter;
  void* mData;

  DialogRef mDialog = nullptr;
  ControlRef mScroll = nullptr;
  std::string mFolder;
  std::error_code mNavigateError;  // why the last Navigate could not list its folder
  std::vector<Entry> mEntries;
  std::vector<SInt32> mSelection;  // rows, in the order chosen
  SInt32 mAnchor = -1;
  // First visible row, always equal to the scroll bar's value after any scroll.
  SInt32 mTop = 0;
  // Whether keystrokes drive the list. When false, the dialog's focus field has them.
  bool mListFocused = true;
  std::string mTyped;
  UInt32 mLastTyped = 0;
  SInt32 mLastClickRow = -1;
  UInt32 mLastClickTick = 0;
  // Tick of the last null event sent to the event procedure; Loop uses it to pace made-up null
  // events.
  UInt32 mLastNull = 0;
  // Either flag ends Loop. mDone is set only from an action that returned true.
  bool mDone = false;
  bool mCancelled = false;
  bool mReplacing = false;
  // FSSpecs that go into the reply: chosen files, or the one file to save.
  std::vector<FSSpec> mChosen;
};

// Picks the start folder in order: the caller's FSSpec if it names an existing folder, then the
// last folder used, then the testing folder, then the current working folder, then home.
std::string StartFolder(const AEDesc* defaultLocation) {
  if (defaultLocation && defaultLocation->descriptorType == typeFSS) {
    FSSpec spec{};
    std::string path;
    if (AEGetDescData(defaultLocation, &spec, sizeof spec) == noErr && FSSpecToPath(&spec, &path) == noErr &&
        IsFolder(path)) {
      return path;
    }
  }
  if (!gLastFolder.empty() && IsFolder(gLastFolder)) return gLastFolder;
  if (!gStartFolderForTesting.empty()) return gStartFolderForTesting;
  // The folder the program was started from, as a command line user expects.
  std::error_code failed;
  const fs::path current = fs::current_path(failed);
  if (!failed && IsFolder(current.string())) return current.string();
  return HomeFolder();
}

// Clears the reply first, so a caller gets a valid empty descriptor even on error. Missing options
// fall back to the defaults. The filter is passed only when choosing.
OSErr Run(bool put, const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
          NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD) {
  if (!reply) return paramErr;
  *reply = NavReplyRecord{};
  AEInitializeDesc(&reply->selection);
  NavDialogOptions options{};
  if (dialogOptions) {
    options = *dialogOptions;
  } else {
    NavGetDefaultDialogOptions(&options);
  }
  Chooser chooser(put, options, eventProc, put ? nullptr : filterProc, callBackUD);
  return chooser.Run(StartFolder(defaultLocation), reply);
}

}  // namespace

// Fills options with defaults: all fields zeroed, then these three flags and location (−1, −1).
OSErr NavGetDefaultDialogOptions(NavDialogOptions* dialogOptions) {
  if (!dialogOptions) return paramErr;
  *dialogOptions = NavDialogOptions{};
  dialogOptions->dialogOptionFlags = kNavNoTypePopup | kNavAllowPreviews | kNavAllowMultipleFiles;
  dialogOptions->location = Point{-1, -1};
  return noErr;
}

// The preview procedure and type list are not used; the filter procedure alone decides which items
// are listed.
OSErr NavChooseFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                    NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc, NavTypeListHandle,
                    void* callBackUD) {
  return Run(false, defaultLocation, reply, dialogOptions, eventProc, filterProc, callBackUD);
}

// Only forwards to NavChooseFile with the same arguments.
OSErr NavGetFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                 NavTypeListHandle typeList, void* callBackUD) {
  return NavChooseFile(defaultLocation, reply, dialogOptions, eventProc, previewProc, filterProc, typeList, callBackUD);
}

// The two OSType arguments are not used, and no filter runs while saving.
OSErr NavPutFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, OSType, OSType, void* callBackUD) {
  return Run(true, defaultLocation, reply, dialogOptions, eventProc, nullptr, callBackUD);
}

// Frees the selection list filled by a successful chooser and marks the reply invalid.
OSErr NavDisposeReply(NavReplyRecord* reply) {
  if (!reply) return paramErr;
  AEDisposeDesc(&reply->selection);
  reply->validRecord = false;
  return noErr;
}

// Clears the last folder too; otherwise a folder left by an earlier chooser would take precedence
// over the testing folder in StartFolder.
void NavSetStartFolderForTesting(const std::string& path) {
  gStartFolderForTesting = path;
  gLastFolder.clear();
}
