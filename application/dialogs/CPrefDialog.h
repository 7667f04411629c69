#pragma once
// The preferences dialog (layout 10): pages of controls, each bound to a preference by one table.
// The controls show the stored values when the dialog opens; OK writes them back, Cancel writes
// nothing.

#include "platform/framework/LDialogBox.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class LControl;

// One control bound to a preference. value -1: the control's value is the preference; 0 or more:
// one button of a group, on exactly when the preference holds this value; -2: the dither amount,
// shown by a slider and a number field together. listen 1: the dialog hears the control.
struct SPrefDialogRow {
  u32 pane;
  u32 key;
  i32 value;
  u32 listen;
};

// Ends with the row {-1, '****', -1, 0}.
extern const SPrefDialogRow prefDialogTable[];

class CPrefDialog : public LDialogBox {
 public:
  enum : ClassIDT { class_ID = FourCC("Cprf") };
  enum : ResIDT { res_ID = 10 };

  CPrefDialog(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes);
  explicit CPrefDialog(LStream* stream);

  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  void FinishCreateSelf() override;

 private:
  // Writes every row of the table, then gives new documents the chosen background colour.
  void StorePreferences();
  // The number and hexadecimal fields of the colour the three sliders hold.
  void ShowColour();
  // 622/623 (palettes of inserted frames) with local palettes, 680/681 (the global palette's
  // method) with a global one: they share their place.
  void ShowPalettePair(bool localPalettes);
  void ShowPage(PaneIDT page, bool show);

  PaneIDT mCurrentPage = 3;
  LControl* mPagePopup = nullptr;
  PaneIDT mCurrentAlignButton = 450;
  LPane* mSwatch = nullptr;
  LPane* mSliders[3] = {};
  LPane* mNumberFields[3] = {};
  LPane* mHexFields[3] = {};
};
