#pragma once
// The built-in progress dialog (dialog resource 14001: item 1 the Cancel button, item 2 the progress
// bar, item 3 the text), shown in front of every window while a long operation runs inside one
// event. The user cancels with the button, Escape, Return or Command-period.

#include "platform/toolbox/MacDialogs.h"
#include "qvcode2/base/QvTypes.h"

class QvProgressDialog {
 public:
  QvProgressDialog() = default;
  ~QvProgressDialog() { Hide(); }
  QvProgressDialog(const QvProgressDialog&) = delete;
  QvProgressDialog& operator=(const QvProgressDialog&) = delete;

  // Centred horizontally on the main screen, a third of the way down the space below the menu bar,
  // with the bar at 0 of `maximum`. Shows nothing when the dialog resource cannot be had: the run
  // then goes on unseen and is never cancelled.
  void Show(u32 maximum, const char* text);
  bool IsShown() const { return mDialog != nullptr; }
  u32 GetMaximum() const { return mMax; }
  const char* GetText() const { return mText; }

  void SetMaximum(u32 maximum);
  void SetValue(u32 value);
  void SetText(const char* text);
  void SetIndeterminate(bool indeterminate);
  // Looks once, without waiting, for a click or a key: true when the user asked to cancel.
  bool PollForCancel();
  void Hide();

 private:
  DialogRef mDialog = nullptr;
  ControlRef mBar = nullptr;
  u32 mMax = 0;
  char mText[256] = {};
  UInt32 mLastShown = 0;
};
