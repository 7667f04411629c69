/*
 * Binds the preferences dialog's controls to stored preferences through prefDialogTable.
 * FinishCreateSelf fills each control from its preference and subscribes the dialog to the
 * controls it must hear. ListenToMessage keeps the dependent panes in step: the alignment buttons,
 * the dither pair, the palette pair, the colour readouts and the page popup. OK runs
 * StorePreferences, which writes every row back. Nothing is stored before OK, so Cancel has
 * nothing to undo.
 */
#include "application/dialogs/CPrefDialog.h"

#include <memory>

#include "application/app/KLMessages.h"
#include "application/app/KLPreferences.h"
#include "application/app/KLSavedPalettes.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CSwatch.h"
#include "application/dialogs/KLDitherAmount.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/toolbox/MacTextUtils.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvPStringUtils.h"

// Rows sharing a key form one group and must stay adjacent, because StorePreferences carries a
// group's value from row to row. For example, rows 420–423 stand for 'dsps' values 0–3. The
// terminator row must stay last.
const SPrefDialogRow prefDialogTable[] = {
    {311, FourCC("rfwp"), -1, 0},     {312, FourCC("cndl"), -1, 0}, {313, FourCC("sqdi"), -1, 0},
    {314, FourCC("sldi"), -1, 0},     {420, FourCC("dsps"), 0, 0},  {421, FourCC("dsps"), 1, 0},
    {422, FourCC("dsps"), 2, 0},      {423, FourCC("dsps"), 3, 0},  {410, FourCC("rudm"), -1, 0},
    {430, FourCC("dltm"), -1, 0},     {424, FourCC("loop"), 0, 0},  {425, FourCC("loop"), 1, 0},
    {426, FourCC("loop"), 2, 0},      {431, FourCC("lval"), -1, 0}, {450, FourCC("algn"), 0, 1},
    {451, FourCC("algn"), 1, 1},      {452, FourCC("algn"), 2, 1},  {453, FourCC("algn"), 3, 1},
    {454, FourCC("algn"), 4, 1},      {455, FourCC("algn"), 5, 1},  {456, FourCC("algn"), 6, 1},
    {457, FourCC("algn"), 7, 1},      {458, FourCC("algn"), 8, 1},  {70, FourCC("bgre"), -1, 0},
    {71, FourCC("bggr"), -1, 0},      {72, FourCC("bgbl"), -1, 0},  {620, FourCC("pal1"), 0, 1},
    {621, FourCC("pal1"), 1, 1},      {622, FourCC("pal2"), 0, 0},  {623, FourCC("pal2"), 1, 0},
    {624, FourCC("bitd"), 8, 0},      {625, FourCC("bitd"), 7, 0},  {626, FourCC("bitd"), 6, 0},
    {627, FourCC("bitd"), 5, 0},      {628, FourCC("bitd"), 4, 0},  {629, FourCC("bitd"), 0, 0},
    {630, FourCC("clrs"), -1, 0},     {650, FourCC("pal3"), -1, 0}, {610, FourCC("dthr"), -1, 0},
    {660, FourCC("dtra"), -2, 1},     {680, FourCC("pal4"), 0, 0},  {681, FourCC("pal4"), 1, 0},
    {u32(-1), FourCC("****"), -1, 0},
};

namespace {

// The markers of the value column; values of 0 and up are group values instead.
constexpr i32 kOwnValue = -1;
constexpr i32 kDitherAmount = -2;
constexpr PaneIDT kDitherSlider = 660;
constexpr PaneIDT kDitherNumber = 670;
// Pages are panes numbered from 3: popup value v shows pane v + 2, so item 1 is page 3.
constexpr PaneIDT kFirstPage = 3;
constexpr PaneIDT kPagePopup = 7;
constexpr PaneIDT kSavedPalettesPopup = 650;
constexpr PaneIDT kGlobalPaletteButton = 620;
constexpr PaneIDT kOK = 1;
constexpr PaneIDT kCancel = 2;

constexpr MessageT msg_PrefPage = 23875;
// The alignment buttons broadcast 2000–2008; subtracting 1550 gives their panes 450–458, so
// message 2003 means pane 453.
constexpr MessageT msg_AlignFirst = 2000;
constexpr MessageT msg_AlignLast = 2008;
constexpr MessageT msg_AlignToPane = 1550;
constexpr MessageT msg_DitherNumber = 2500;
constexpr MessageT msg_DitherSlider = 2501;
constexpr MessageT msg_LocalPalettes = 2502;
constexpr MessageT msg_GlobalPalette = 2503;

bool AtEnd(const SPrefDialogRow& row) { return row.pane == u32(-1); }

i32 ReadPref(u32 key) {
  i32 value = 0;
  KLPreferences::GetPref(key, &value, sizeof value);
  return value;
}

// Panes that are not broadcasters are skipped silently, so a row marked to listen on a plain pane
// does nothing.
void Listen(LPane* pane, LListener* listener) {
  if (auto* broadcaster = dynamic_cast<LBroadcaster*>(pane)) broadcaster->AddListener(listener);
}

void ShowAndEnable(LPane* pane, bool on) {
  if (pane == nullptr) return;
  if (on) {
    pane->Enable();
    pane->Show();
  } else {
    pane->Hide();
    pane->Disable();
  }
}

}  // namespace

CPrefDialog::CPrefDialog(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes)
    : LDialogBox(super, globalBounds, title, attributes) {}

CPrefDialog::CPrefDialog(LStream* stream) : LDialogBox(stream) {}

void CPrefDialog::FinishCreateSelf() {
  // The colour panes have fixed ids: sliders 70–72, number fields 80–82 and hex fields 83–85. Only
  // the sliders are heard.
  for (int channel = 0; channel < 3; ++channel) {
    mSliders[channel] = FindPaneByID(PaneIDT(70 + channel));
    mNumberFields[channel] = FindPaneByID(PaneIDT(80 + channel));
    mHexFields[channel] = FindPaneByID(PaneIDT(83 + channel));
    Listen(mSliders[channel], this);
  }
  mSwatch = FindPaneByID(73);

  // The popup's range is set to 1…count, so its value indexes the appended list. The unique_ptr
  // frees the array KLGetPalettes returned.
  if (auto* popup = dynamic_cast<LStdPopupMenu*>(FindPaneByID(kSavedPalettesPopup))) {
    u32 count = 0;
    std::unique_ptr<QvResDesc[]> palettes(KLGetPalettes(count));
    QvAppendResListToMenu(popup->GetMacMenuH(), palettes.get(), count);
    popup->SetMaxValue(SInt32(count));
    popup->SetMinValue(1);
  }

  // Each control is set from its row: it takes the preference itself, is turned on (1) when it is
  // the group button whose value matches, or, for the dither amount, sets the slider and the
  // number field together.
  for (const SPrefDialogRow* row = prefDialogTable; !AtEnd(*row); ++row) {
    LPane* control = FindPaneByID(PaneIDT(row->pane));
    if (control == nullptr) continue;
    const i32 stored = ReadPref(row->key);
    if (row->value == kOwnValue) {
      control->SetValue(stored);
    } else if (row->value >= 0) {
      control->SetValue(stored == row->value ? 1 : 0);
    } else if (row->value == kDitherAmount) {
      control->SetValue(stored);
      Listen(control, this);
      if (LPane* number = FindPaneByID(kDitherNumber)) {
        KLShowDitherAmount(*control, *number, stored);
        Listen(number, this);
      }
    }
    // The dither row was already heard above, so it is skipped here so the dialog is not added
    // twice.
    if (row->listen == 1 && row->value != kDitherAmount) Listen(control, this);
  }
  ShowColour();
  // A nonzero 'pal1' (button 621 on) means local palettes. The pair is only arranged when the
  // palette buttons exist.
  if (FindPaneByID(kGlobalPaletteButton) != nullptr) ShowPalettePair(ReadPref(FourCC("pal1")) != 0);

  ShowPage(kFirstPage, true);
  mCurrentPage = kFirstPage;
  mPagePopup = dynamic_cast<LControl*>(FindPaneByID(kPagePopup));
  if (mPagePopup) {
    mPagePopup->SetValueMessage(msg_PrefPage);
    mPagePopup->AddListener(this);
  }
  // The stored alignment 0–8 picks button 450–458. It is remembered so that choosing another
  // button can switch this one off.
  mCurrentAlignButton = PaneIDT(450 + ReadPref(FourCC("algn")));
  SetDefaultButton(kOK);
  SetCancelButton(kCancel);
}

void CPrefDialog::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_OK) {
    StorePreferences();
  } else if (message == msg_Cancel) {
    // Nothing was written while the dialog was up.
  } else if (message >= msg_AlignFirst && message <= msg_AlignLast) {
    // Choosing the current button again changes nothing; otherwise the previous button is switched
    // off here.
    const PaneIDT chosen = PaneIDT(message - msg_AlignToPane);
    if (chosen == mCurrentAlignButton) return;
    if (LPane* previous = FindPaneByID(mCurrentAlignButton)) previous->SetValue(0);
    mCurrentAlignButton = chosen;
  } else if (message == msg_DitherNumber) {
    LPane* number = FindPaneByID(kDitherNumber);
    LPane* slider = FindPaneByID(kDitherSlider);
    if (number && slider) KLDitherNumberTyped(*slider, *number);
  } else if (message == msg_DitherSlider) {
    LPane* number = FindPaneByID(kDitherNumber);
    LPane* slider = FindPaneByID(kDitherSlider);
    if (number && slider) KLDitherSliderMoved(*slider, *number);
  } else if (message == msg_LocalPalettes || message == msg_GlobalPalette) {
    // ioParam carries the button's new value. Only a button turning on switches the pair, so the
    // partner button turning off does nothing.
    if (ioParam != nullptr && *static_cast<SInt32*>(ioParam) != 0) ShowPalettePair(message == msg_LocalPalettes);
  } else if (message >= msg_RedChanged && message <= msg_BlueChanged) {
    ShowColour();
  } else if (message == msg_PrefPage) {
    if (mPagePopup == nullptr) return;
    ShowPage(mCurrentPage, false);
    mCurrentPage = PaneIDT(mPagePopup->GetValue() + 2);
    ShowPage(mCurrentPage, true);
  } else {
    LDialogBox::ListenToMessage(message, ioParam);
  }
}

void CPrefDialog::StorePreferences() {
  const SPrefDialogRow* previous = nullptr;
  i32 previousValue = 0;
  for (const SPrefDialogRow* row = prefDialogTable; !AtEnd(*row); previous = row++) {
    LPane* control = FindPaneByID(PaneIDT(row->pane));
    const bool sameGroup = previous != nullptr && previous->key == row->key;
    i32 value = 0;
    // A missing control keeps the group's value so far, or the stored value at a group's start, so
    // an absent pane never clears its preference.
    if (control == nullptr) {
      value = sameGroup ? previousValue : ReadPref(row->key);
    } else if (row->value == kOwnValue || row->value == kDitherAmount) {
      value = control->GetValue();
    } else if (control->GetValue() != 0) {
      value = row->value;
    } else {
      // A group with no button on keeps what it held: the first row of a group starts from the
      // stored value, never from the row before it, which belongs to another key.
      value = sameGroup ? previousValue : ReadPref(row->key);
    }
    KLPreferences::SetPref(row->key, &value, sizeof value);
    previousValue = value;
  }
  // The background components are read back after the loop, so new documents get exactly what was
  // stored, cut to the low byte.
  auto low = [](u32 key) { return u8(ReadPref(key)); };
  CGIFDoc::SetDefaultBackgroundColor({low(FourCC("bgre")), low(FourCC("bggr")), low(FourCC("bgbl"))});
}

void CPrefDialog::ShowColour() {
  // The colour is read back from the three sliders, each the master of its own component, so a
  // slider that knows only its own channel still gives the whole colour.
  u8 components[3] = {};
  for (int channel = 0; channel < 3; ++channel) {
    if (mSliders[channel]) components[channel] = u8(mSliders[channel]->GetValue());
  }
  const QvRGBColor colour{components[0], components[1], components[2]};
  for (int channel = 0; channel < 3; ++channel) {
    // The sliders, the swatch and both field kinds all get the same colour; the fields are redrawn
    // at once.
    if (auto* slider = dynamic_cast<CColorSlider*>(mSliders[channel])) slider->SetColor(&colour);
    Str255 text;
    if (mNumberFields[channel]) {
      NumToString(components[channel], text);
      mNumberFields[channel]->SetDescriptor(text);
      mNumberFields[channel]->Draw(nullptr);
    }
    if (mHexFields[channel]) {
      QvIntToHex(components[channel], text);
      mHexFields[channel]->SetDescriptor(text);
      mHexFields[channel]->Draw(nullptr);
    }
  }
  if (auto* swatch = dynamic_cast<CSwatch*>(mSwatch)) swatch->SetColor(&colour);
}

void CPrefDialog::ShowPalettePair(bool localPalettes) {
  ShowAndEnable(FindPaneByID(680), !localPalettes);
  ShowAndEnable(FindPaneByID(681), !localPalettes);
  ShowAndEnable(FindPaneByID(622), localPalettes);
  ShowAndEnable(FindPaneByID(623), localPalettes);
}

void CPrefDialog::ShowPage(PaneIDT page, bool show) { ShowAndEnable(FindPaneByID(page), show); }
