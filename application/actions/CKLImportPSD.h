#pragma once
// Inserts the layers of a Photoshop document as frames, one per layer that shows in the document,
// each at its place there: painted over every layer below it (cumulative) or alone over the
// background colour (separate). A document without layers gives its flattened image. Everything
// after reading is the base insertion's.

#include <vector>

#include "application/actions/CKLInsertAction.h"
#include "application/dialogs/QvPSDImportDialog.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/files/QvFileLocation.h"

class CKLImportPSD : public CKLInsertAction {
 public:
  using QvPSDBlendMode = QvPSDLayerBlendMode;

  // The undo text of the document's layer import.
  static constexpr short kItem = 39;

  CKLImportPSD(QvFileLocation file, QvPSDBlendMode mode, const QvRGBColor& background, short strId, short strIndex,
               CGIFDoc* doc);

 protected:
  bool GetFramesToInsert() override;
  // The screen must hold every frame where its layer lies, not only its size.
  bool NeedChangeLogSize(u8& need, u32& width, u32& height) override;
  // The base's, then each frame takes its layer's place.
  bool FinishPrepare() override;

 private:
  QvFileLocation mFile;
  QvPSDBlendMode mMode;
  QvRGBColor mBackground;
  // One place per image of the insert list, in its order.
  std::vector<QvUnsPoint32> mPositions;
};
