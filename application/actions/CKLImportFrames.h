#pragma once
// The insertion of frames that are GIF frames already: they keep their records (place, delay,
// disposal, transparency, palette). Palettes change only for frames that rely on a global palette
// the document does not share, and the question about it is a simple one (dialog 11) instead of the
// colour-reduction options. Subclasses say where the frames come from.

#include "application/actions/CKLInsertAction.h"

class QvAnimation;

// The panes of dialog 11.
namespace resolveglobal {
inline constexpr ResIDT kViewID = 11;
inline constexpr PaneIDT kAdjustRadio = 4;
inline constexpr PaneIDT kForceRadio = 5;
inline constexpr PaneIDT kLocalRadio = 6;
}  // namespace resolveglobal

class CKLImportFrames : public CKLInsertAction {
 public:
  CKLImportFrames(short strId, short strIndex, CGIFDoc* doc);

  // Adjust the global palette, force the frames onto it, or keep local palettes. Without a global
  // palette in the animation force cannot be chosen and becomes adjust. False on Cancel, leaving
  // which and method as they were.
  static bool ResolveGlobalDialog(QvKLWhichColorTable& which, QvKLGlobalMethod& method, QvAnimation* animation);

 protected:
  // A frame needs a change when it has no local table and the document has no global palette or
  // another one.
  bool NeedToModifyPalettes(u8& need) override;
  // Local palettes: each frame keeps the colours it has.
  void HandleCustomLocalQuant(const KLPaletteOptions&) override {}
  void HandleFixedLocalQuant(const KLPaletteOptions&) override {}
  void HandleAdjustGlobalQuant(const KLPaletteOptions& options) override;
  void HandleForceGlobalQuant(const KLPaletteOptions& options) override;
  // With the global palette each frame keeps its record as it is.
  void JustifyFormatInfo() override;

  // Every new frame without a local table is mapped onto the whole table.
  virtual void GlobalToFixed(QvColorTable* table);
};
