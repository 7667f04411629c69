#pragma once
// The palette options of inserted frames (dialog 8): one global palette or a palette per frame; for
// a global palette whether a new common palette is built or the frames are forced onto the existing
// one; for local palettes whether each image gets its own or a saved palette is used; the number of
// colours and the error diffusion. It also keeps the saved palettes: it lists them with a preview,
// loads a new one from a LUTT or GIF file under a name, and deletes one. Those changes to the store
// stay whether the dialog ends with OK or Cancel.

#include "application/document/KLPaletteOptions.h"
#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class LStdPopupMenu;
class LWindow;
class QvColorTable;

// Whether the force method may be chosen: the animation has no global palette with kKLForceDisabled.
enum QvKLEnableForceGlobal : u8 { kKLForceEnabled = 0, kKLForceDisabled = 1 };

// The dialog's panes and messages.
namespace quantop {
inline constexpr ResIDT kViewID = 8;
inline constexpr PaneIDT kGlobalRadio = 12;
inline constexpr PaneIDT kLocalRadio = 13;
inline constexpr PaneIDT kDepthRadios[5] = {15, 16, 17, 18, 19};  // 256, 128, 64, 32, 16 colours
inline constexpr u16 kDepthColors[5] = {256, 128, 64, 32, 16};
inline constexpr PaneIDT kOtherRadio = 20;
inline constexpr PaneIDT kOtherField = 21;
inline constexpr PaneIDT kAmountControl = 23;
inline constexpr PaneIDT kDitherBox = 24;
inline constexpr PaneIDT kAmountField = 25;
inline constexpr PaneIDT kAdjustRadio = 26;
inline constexpr PaneIDT kForceRadio = 27;
inline constexpr PaneIDT kCustomRadio = 28;
inline constexpr PaneIDT kFixedRadio = 29;
inline constexpr PaneIDT kPreview = 30;
inline constexpr PaneIDT kPalettePopup = 31;
inline constexpr PaneIDT kLoadButton = 32;
inline constexpr PaneIDT kRequantiseBox = 33;
inline constexpr PaneIDT kDeleteButton = 34;

inline constexpr MessageT kAmountControlMessage = 12023;
inline constexpr MessageT kDitherBoxMessage = 12024;
inline constexpr MessageT kAmountFieldMessage = 12025;
inline constexpr MessageT kPopupMessage = 12031;
inline constexpr MessageT kLoadMessage = 12032;
inline constexpr MessageT kDeleteMessage = 12034;
}  // namespace quantop

// Runs the dialog. The options preset the controls and receive the choices on OK; true on OK, false
// on Cancel. initialItem is the saved palette first shown (1-based, in the sorted list). On OK with
// local palettes from a saved palette, options.table receives a copy of that palette, which the
// caller then owns; otherwise options.table is not written. A missing dialog or pane raises 27; the
// errors of loading a palette close the dialog and go to the caller.
bool QvKLQuantOpDialog(QvKLEnableForceGlobal enableForce, KLPaletteOptions& options, u16 initialItem);

// Turns on the radio of 256, 128, 64, 32 or 16 colours; any other count turns on "other" with the
// count in its field.
void QvKLQuantOpSetupDepth(LWindow* dialog, u16 colours);
// The dither check box, the amount control and field, then QvKLQuantOpDitherCheck.
void QvKLQuantOpSetupDither(LWindow* dialog, u8 dither, short amount);
// The amount control and field are enabled only with dithering on.
void QvKLQuantOpDitherCheck(LWindow* dialog);
// Shows, hides, enables and disables the panes after the radio buttons.
void QvKLQuantOpHandleWhichPal(LWindow* dialog);
// The saved palette named by the popup's current item, shown in the preview; the caller owns it.
// Null, with the preview empty, when there is none.
QvColorTable* QvKLQuantOpLoadTable(LWindow* dialog);
// Inserts the name (taken literally) before the first item that sorts after it ignoring case, after
// any equal ones; the number of the new item.
short QvInsertMenuItemAlpha(LStdPopupMenu* popup, const unsigned char* name);
