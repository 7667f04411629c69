#include "qvcode2/progress/QvProgressDialog.h"

#include <algorithm>
#include <cstring>

#include "platform/toolbox/MacResources.h"

namespace {

constexpr SInt16 kDialogID = 14001;
constexpr DialogItemIndex kCancelItem = 1;
constexpr DialogItemIndex kBarItem = 2;
constexpr DialogItemIndex kTextItem = 3;
constexpr UInt32 kFlashTicks = 5;

void PutBigEndian16(char* p, SInt16 v) {
  p[0] = char(UInt16(v) >> 8);
  p[1] = char(UInt16(v) & 0xFF);
}

SInt16 GetBigEndian16(const char* p) { return SInt16((UInt16(UInt8(p[0])) << 8) | UInt8(p[1])); }

// Keeps the current port: a progress update may come from code that is drawing elsewhere.
class SavedPort {
 public:
  SavedPort() { GetPort(&mPort); }
  ~SavedPort() { SetPort(mPort); }

 private:
  GrafPtr mPort = nullptr;
};

}  // namespace

void QvProgressDialog::Show(u32 maximum, const char* text) {
  Hide();
  SavedPort port;
  // The template's rectangle is moved where the dialog goes before the dialog is made from it.
  Handle templ = GetResource(FourCC("DLOG"), kDialogID);
  if (!templ || GetHandleSize(templ) < 8) return;
  HNoPurge(templ);
  char* rect = *templ;
  const SInt16 width = SInt16(GetBigEndian16(rect + 6) - GetBigEndian16(rect + 2));
  const SInt16 height = SInt16(GetBigEndian16(rect + 4) - GetBigEndian16(rect + 0));
  const Rect screen = (**GetMainDevice()).gdRect;
  const SInt16 screenWidth = SInt16(screen.right - screen.left), screenHeight = SInt16(screen.bottom - screen.top);
  const SInt16 left = SInt16(screen.left + (screenWidth - width) / 2);
  const SInt16 top = SInt16(screen.top + (screenHeight - height - 20) / 3 + 20);
  PutBigEndian16(rect + 0, top);
  PutBigEndian16(rect + 2, left);
  PutBigEndian16(rect + 4, SInt16(top + height));
  PutBigEndian16(rect + 6, SInt16(left + width));
  mDialog = GetNewDialog(kDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
  ReleaseResource(templ);
  if (!mDialog) return;
  InitCursor();
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(mDialog, kBarItem, &type, &handle, &box);
  mBar = (type & ~kItemDisableBit) == kResourceControlDialogItem ? reinterpret_cast<ControlRef>(handle) : nullptr;
  SetMaximum(maximum);
  SetValue(0);
  ShowWindow(mDialog);
  DrawDialog(mDialog);
  // Drawn whole: no update is owed, and none waits in the queue during the run.
  Rect all;
  GetWindowPortBounds(mDialog, &all);
  ValidWindowRect(mDialog, &all);
  SetText(text);
  mLastShown = TickCount();
  QDFlushPortBuffer(mDialog, nullptr);
}

void QvProgressDialog::SetMaximum(u32 maximum) {
  mMax = maximum;
  if (mBar) SetControl32BitMaximum(mBar, SInt32(std::min<u32>(maximum, 0x7FFFFFFF)));
}

void QvProgressDialog::SetValue(u32 value) {
  if (mBar) SetControl32BitValue(mBar, SInt32(std::min<u32>(value, 0x7FFFFFFF)));
}

void QvProgressDialog::SetText(const char* text) {
  if (!text) text = "";
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  std::memcpy(mText, text, n);
  mText[n] = '\0';
  if (!mDialog) return;
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(mDialog, kTextItem, &type, &handle, &box);
  Str255 s;
  s[0] = UInt8(n);
  std::memcpy(s + 1, text, n);
  SetDialogItemText(handle, s);
}

void QvProgressDialog::SetIndeterminate(bool indeterminate) {
  if (!mBar) return;
  const Boolean flag = indeterminate;
  SetControlData(mBar, 0, kControlProgressBarIndeterminateTag, sizeof flag, &flag);
}

bool QvProgressDialog::PollForCancel() {
  if (!mDialog) return false;
  IdleControls(mDialog);
  // What was drawn reaches the screen at most once a tick, so frequent updates cost little.
  const UInt32 now = TickCount();
  if (now != mLastShown) {
    mLastShown = now;
    QDFlushPortBuffer(mDialog, nullptr);
  }
  EventRecord event;
  if (!GetNextEvent(mDownMask | keyDownMask, &event)) return false;
  if (event.what == keyDown) {
    const char ch = char(event.message & charCodeMask);
    if (ch == 27 || ch == 13 || (ch == '.' && (event.modifiers & cmdKey))) {
      DialogItemType type;
      Handle handle;
      Rect box;
      GetDialogItem(mDialog, kCancelItem, &type, &handle, &box);
      if ((type & ~kItemDisableBit) == kButtonDialogItem) {
        ControlRef button = reinterpret_cast<ControlRef>(handle);
        HiliteControl(button, kControlButtonPart);
        Delay(kFlashTicks, nullptr);
        HiliteControl(button, 0);
      }
      return true;
    }
    return false;
  }
  DialogRef hitDialog = nullptr;
  DialogItemIndex item = 0;
  return DialogSelect(&event, &hitDialog, &item) && hitDialog == mDialog;
}

void QvProgressDialog::Hide() {
  if (!mDialog) return;
  SavedPort port;
  HideWindow(mDialog);
  DisposeDialog(mDialog);
  mDialog = nullptr;
  mBar = nullptr;
  // The dialog's own activate events went with it, and each deactivation it caused is cancelled
  // by the activation that follows its going; other windows' pending activate events stay, since
  // a document window opened just before the run still needs its own.
}
