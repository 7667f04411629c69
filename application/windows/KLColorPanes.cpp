/*
 * Looks up and drives the colour editor's panes. Find must run first: it stores each slider, text
 * pane and the swatch, or throws when one is missing, and gives the six text panes erase
 * attachments. SetColor moves the sliders and the swatch to a colour. ShowComponent writes one
 * channel's value in decimal and in hex. SetColor, ClearComponents and Enable skip any pane that
 * is still null.
 */
#include "application/windows/KLColorPanes.h"

#include <algorithm>
#include <new>

#include "application/controls/CColorSlider.h"
#include "application/controls/CSwatch.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LEraseAttachment.h"
#include "platform/framework/LView.h"
#include "platform/toolbox/MacTextUtils.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvPStringUtils.h"

namespace {

// The cast also makes a pane with the right id but the wrong class count as missing.
template <class T>
T* Required(LView& view, PaneIDT id) {
  auto* pane = dynamic_cast<T*>(view.FindPaneByID(id));
  if (pane == nullptr) throw err_NilPointer;
  return pane;
}

// Channel 0 is red and 1 is green; any other value gives blue.
u8 Component(const QvRGBColor& colour, int channel) {
  return channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
}

// Shows `text` in the pane; the same text again is left as it is on screen (the palette window
// shows its pick anew on every frame of a playback).
void ShowText(LPane* pane, ConstStr255Param text) {
  // Only captions are compared, so other panes are redrawn every time. Two Pascal strings match
  // when their length bytes and their characters agree, e.g. "128" against "128".
  if (dynamic_cast<LCaption*>(pane) != nullptr) {
    Str255 shown{};
    pane->GetDescriptor(shown);
    if (shown[0] == text[0] && std::equal(shown + 1, shown + 1 + shown[0], text + 1)) return;
  }
  pane->SetDescriptor(text);
  pane->Draw(nullptr);
}

// With the nothrow new, a failed allocation raises kQvErrMemory through QV_THROW_IF_NULL rather
// than std::bad_alloc.
void Erased(LPane* pane) {
  auto* erase = new (std::nothrow) LEraseAttachment(true);
  QV_THROW_IF_NULL(erase, kQvErrMemory);
  pane->AddAttachment(erase);
}

}  // namespace

void KLColorPanes::Find(LView& view) {
  for (int channel = 0; channel < 3; ++channel) {
    mSliders[channel] = Required<CColorSlider>(view, PaneIDT(kFirstSliderID + channel));
    mNumbers[channel] = Required<LPane>(view, PaneIDT(kFirstNumberID + channel));
    mHex[channel] = Required<LPane>(view, PaneIDT(kFirstHexID + channel));
    Erased(mNumbers[channel]);
    Erased(mHex[channel]);
  }
  mSwatch = Required<CSwatch>(view, kSwatchID);
}

void KLColorPanes::Listen(LListener* listener) {
  for (CColorSlider* slider : mSliders) slider->AddListener(listener);
}

void KLColorPanes::SetColor(const QvRGBColor& colour, int movedChannel) {
  for (int channel = 0; channel < 3; ++channel) {
    // With the default of -1 all three sliders update; a movedChannel of 1 leaves out the green
    // slider.
    if (channel != movedChannel && mSliders[channel] != nullptr) mSliders[channel]->SetColor(&colour);
  }
  if (mSwatch != nullptr) mSwatch->SetColor(&colour);
}

void KLColorPanes::ShowComponent(const QvRGBColor& colour, int channel) {
  // A channel outside 0 … 2 is ignored.
  if (channel < 0 || channel > 2 || mNumbers[channel] == nullptr) return;
  Str255 text;
  NumToString(Component(colour, channel), text);
  ShowText(mNumbers[channel], text);
  // The same buffer is reused for the hex text once the decimal text has been shown.
  QvIntToHex(Component(colour, channel), text);
  ShowText(mHex[channel], text);
}

void KLColorPanes::ShowComponents(const QvRGBColor& colour) {
  for (int channel = 0; channel < 3; ++channel) ShowComponent(colour, channel);
}

void KLColorPanes::ClearComponents() {
  static const unsigned char kEmpty[] = {0};
  for (int channel = 0; channel < 3; ++channel) {
    for (LPane* pane : {mNumbers[channel], mHex[channel]}) {
      if (pane == nullptr) continue;
      // Unlike ShowText, this step does no comparison, so each pane is redrawn.
      pane->SetDescriptor(kEmpty);
      pane->Draw(nullptr);
    }
  }
}

void KLColorPanes::Enable(bool enable, bool withText) {
  auto set = [enable](LPane* pane) {
    if (pane == nullptr) return;
    if (enable) {
      pane->Enable();
    } else {
      pane->Disable();
    }
  };
  for (int channel = 0; channel < 3; ++channel) {
    set(mSliders[channel]);
    if (withText) {
      set(mNumbers[channel]);
      set(mHex[channel]);
    }
  }
  set(mSwatch);
}

int KLColorPanes::ChannelOf(MessageT message) {
  // Depends on the three messages being consecutive; for example, msg_RedChanged + 2 gives channel
  // 2.
  return message >= msg_RedChanged && message <= msg_BlueChanged ? int(message - msg_RedChanged) : -1;
}
