#pragma once
// A small modal dialog built from a view resource and run by a dialog handler under the top
// commander: the option dialogs preset their panes through it, read the user's answers and wait for
// the next message. Panes are looked up on use; a missing dialog or pane raises 27.

#include <functional>
#include <memory>
#include <optional>

#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvTypes.h"

class LCommander;
class LEditField;
class LPane;
class LWindow;
class StDialogHandler;

class KLOptionDialog {
 public:
  explicit KLOptionDialog(ResIDT dialogID);
  ~KLOptionDialog();
  KLOptionDialog(const KLOptionDialog&) = delete;
  KLOptionDialog& operator=(const KLOptionDialog&) = delete;

  LWindow* Dialog() const { return mDialog; }
  LPane* Pane(PaneIDT id) const;
  LEditField* Field(PaneIDT id) const;

  bool IsOn(PaneIDT id) const;
  void SetOn(PaneIDT id, bool on);
  // The field's text as a whole number; none for an empty field or one holding anything else.
  std::optional<i64> Number(PaneIDT id) const;
  void SetNumber(PaneIDT id, i64 value);
  void SetEnabled(PaneIDT id, bool enabled);
  // The dialog hears the pane's messages too: the handler listens only to controls by itself, so a
  // field that broadcasts its changes must be added. 27 when the pane broadcasts nothing.
  void Listen(PaneIDT id);
  // Makes the field the keyboard target with its text selected, so typing replaces it.
  void Target(PaneIDT id);

  void Show();
  // The next message heard from the dialog's controls.
  MessageT Next();
  // Runs the dialog until Cancel (false) or an OK that accepted takes (true); a refusing accepted
  // tells the user why itself and the dialog stays. Other messages go to other, when given.
  bool Run(const std::function<bool()>& accepted, const std::function<void(MessageT)>& other = {});

  // The system beep with which a dialog refuses input it keeps open.
  static void Beep(SInt16 duration = 30);

 private:
  std::unique_ptr<StDialogHandler> mHandler;
  LWindow* mDialog = nullptr;
};
