#pragma once
// The common base of the actions that rework the palettes of a document's frames as a whole. Three
// copies of a palette matter to them: the table of each frame's indexed image (drawing and the
// palette window use it), the local table of the frame's GIF record and the global table of the
// animation's GIF record (what a saved file gets). A frame uses the global palette while its
// record's local-table flag is 0.
//
// The first run of each action reports its progress and can be cancelled; a cancelled or failed
// first run leaves the document as it was. A cancel leaves as the framework's quiet code -128,
// every other failure as a copy of its QvErrorCode.

#include <functional>
#include <memory>

#include "application/actions/CQvKLAction.h"

class QvColorTable;
class QvErrorCode;
class QvGIFGlobalInfo;
class QvIndexedImage;

class CKLPaletteModify : public CQvKLAction {
 public:
  CKLPaletteModify(short stringListID, short item, CGIFDoc* doc);

  // Saves a copy of the frame record of every selected frame whose local-table flag equals flag.
  // 27 for a frame without a GIF record or a copy that cannot be made; the list is then freed.
  void SaveSelFrameInfoWithCTFlag(u8 flag);
  // The same with copies of the frames' indexed images; frames without a GIF record are skipped, a
  // failed copy raises 2.
  void SaveSelImagesWithCTFlag(u8 flag);

  // The frame's GIF record; 27 when it has none.
  static QvGIFFrameInfo& FrameRecord(QvGIFFrame& frame);
  // The animation's GIF record; 27 when it has none.
  static QvGIFGlobalInfo& GlobalRecord(QvAnimation& animation);
  // Whether the animation has a global palette that frames can be mapped onto.
  static bool HasGlobalPalette(QvAnimation& animation);

  // Throws what a first run's error becomes: the quiet code -128 for a cancel (code 0), else a copy
  // of the error.
  [[noreturn]] static void RethrowFirstRunError(const QvErrorCode& error);

 protected:
  // Runs work with a progress run open and, when deactivate is true, the desktop deactivated; on a
  // QvErrorCode both are ended, restore puts the document back and the error goes on as
  // RethrowFirstRunError says.
  void RunFirstPass(bool deactivate, const std::function<void()>& work, const std::function<void()>& restore);
  // A progress step; a cancel answer raises the quiet code 0.
  static void Step(u32 value);
  // The new image for a frame, taken from the quantiser: it takes a copy of the old image's frame
  // record and the local-table flag given; 2 when the quantiser made none.
  static std::unique_ptr<QvIndexedImage> Adopt(QvIndexedImage* made, const QvIndexedImage& old, u8 localFlag);
};
