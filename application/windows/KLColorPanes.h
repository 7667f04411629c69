#pragma once
// The colour editor that the palette and background-colour windows share: three colour sliders
// (panes 70, 71, 72), a swatch (73), the components in decimal (80, 81, 82) and as two hexadecimal
// digits (83, 84, 85). The text panes get erase attachments so that a shorter number leaves nothing
// of a longer one behind.

#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvGeometry.h"

class CColorSlider;
class LListener;
class CSwatch;
class LPane;
class LView;

class KLColorPanes {
 public:
  static constexpr PaneIDT kFirstSliderID = 70;
  static constexpr PaneIDT kSwatchID = 73;
  static constexpr PaneIDT kFirstNumberID = 80;
  static constexpr PaneIDT kFirstHexID = 83;

  // Finds the panes in `view`; a missing one raises 'nilP'.
  void Find(LView& view);
  void Listen(LListener* listener);

  // The sliders and the swatch take the colour. A channel 0 … 2 is left out: its slider moved itself.
  void SetColor(const QvRGBColor& colour, int movedChannel = -1);
  // The channel's two text panes show its component, drawn at once.
  void ShowComponent(const QvRGBColor& colour, int channel);
  void ShowComponents(const QvRGBColor& colour);
  // The six text panes show nothing, drawn at once: there is no colour to describe.
  void ClearComponents();
  // Sliders and swatch; the text panes with `withText`.
  void Enable(bool enable, bool withText);

  // 0 … 2 for the slider messages 6000 … 6002, -1 for any other.
  static int ChannelOf(MessageT message);

 private:
  CColorSlider* mSliders[3] = {};
  CSwatch* mSwatch = nullptr;
  LPane* mNumbers[3] = {};
  LPane* mHex[3] = {};
};
