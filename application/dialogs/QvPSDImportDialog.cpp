/*
 * Shows the layer-import option dialog with the incoming mode's radio on. On OK it writes the mode
 * that the cumulative radio reads back.
 */
#include "application/dialogs/QvPSDImportDialog.h"

#include "application/dialogs/KLOptionDialog.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

enum : PaneIDT { kCumulativeRadio = 3, kSeparateRadio = 4 };

}  // namespace

bool QvPSDImportDialog(QvPSDLayerBlendMode& mode) {
  try {
    KLOptionDialog dialog(kQvPSDImportDialogID);
    dialog.SetOn(mode == kQvPSDSeparate ? kSeparateRadio : kCumulativeRadio, true);
    dialog.Show();
    return dialog.Run([&] {
      mode = dialog.IsOn(kCumulativeRadio) ? kQvPSDCumulative : kQvPSDSeparate;
      return true;
    });
  } catch (ExceptionCode code) {
    QV_THROW_OS(QvPPExceptionToErrorCode(static_cast<i32>(code)), static_cast<i32>(code));
  }
}
