/*
 * Turns an array of QuickDraw picture handles into RGB images for the base insertion. The action
 * owns the array, and optionally the handles, from construction on. ReleasePictures frees them,
 * and FreeImages detaches mPictures before releasing so nothing is freed twice. GetFramesToInsert
 * converts each picture through an offscreen GWorld and then frees the array. The option getters
 * follow the preferences, with or without a dialog according to the allow flags.
 */
#include "application/actions/CKLImportPICT.h"

#include <memory>

#include "application/document/CGIFDoc.h"
#include "mccode2/McGWorldUtil.h"
#include "mccode2/McPICTUtil.h"
#include "platform/framework/LArray.h"
#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QDOffscreen.h"
#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// This deleter lets unique_ptr dispose of a GWorld on every exit path, including a throw partway
// through a conversion.
struct GWorldDisposer {
  void operator()(GWorldPtr world) const {
    if (world != nullptr) DisposeGWorld(world);
  }
};
using GWorldHolder = std::unique_ptr<std::remove_pointer_t<GWorldPtr>, GWorldDisposer>;

}  // namespace

void CKLImportPICT::ReleasePictures(LArray* pictures, u8 dispose) {
  if (pictures == nullptr) return;
  if (dispose != 0) {
    PicHandle picture = nullptr;
    // LArray indices start at 1, and FetchItemAt returns false past the end, which ends the loop.
    for (ArrayIndexT i = 1; pictures->FetchItemAt(i, &picture); ++i) {
      if (picture != nullptr) KillPicture(picture);
    }
  }
  delete pictures;
}

CKLImportPICT::CKLImportPICT(u8 allowColourDialog, u8 allowLogSizeDialog, u32 insertIndex, LArray* pictures,
                             u8 disposePictures, short strId, short strIndex, CGIFDoc* doc) try
    : CKLInsertAction(strId, strIndex, doc),
      mAllowColourDialog(allowColourDialog),
      mAllowLogSizeDialog(allowLogSizeDialog),
      mInsertAt(insertIndex),
      mPictures(pictures),
      mDisposePictures(disposePictures) {
  // The result is unused; the call is made for the throw that a document without an animation
  // gives.
  doc->GetAnimPtr();
} catch (...) {
  // A constructor's function-try-block handler rethrows when it ends, so the pictures are released
  // and the failure still reaches the caller.
  ReleasePictures(pictures, disposePictures);
}

CKLImportPICT::~CKLImportPICT() {
  try {
    // A destructor must not throw, so any error from releasing is swallowed.
    FreeImages();
  } catch (...) {
    // Nothing more can be released.
  }
}

void CKLImportPICT::FreeImages() {
  LArray* pictures = mPictures;
  // The member is cleared first, so a later call, such as the destructor's after
  // GetFramesToInsert, finds nothing left to release.
  mPictures = nullptr;
  try {
    ReleasePictures(pictures, mDisposePictures);
  } catch (ExceptionCode code) {
    // Framework exception codes are converted to the application's error type, so callers see one
    // kind of failure.
    QV_THROW_OS(QvPPExceptionToErrorCode(ExceptionValue(code)), ExceptionValue(code));
  }
}

bool CKLImportPICT::GetFramesToInsert() {
  try {
    ArrayIndexT i = 1;
    while (mPictures != nullptr && UInt32(i) <= mPictures->GetCount()) {
      PicHandle picture = nullptr;
      mPictures->FetchItemAt(i, &picture);
      QV_THROW_IF_NULL(picture, kQvErrInternal);
      GWorldHolder world(McPICTUtil::PICTToGWorld(picture));
      QV_THROW_IF_NULL(world, kQvErrMemory);
      if (mDisposePictures != 0) {
        // Out of the array first, so that the handle is never disposed of twice.
        mPictures->RemoveItemsAt(1, i);
        KillPicture(picture);
      } else {
        ++i;
      }
      std::unique_ptr<QvRGBImage> image(McGWorldUtil::CreateRGBImageFromGWorld(world.get()));
      QV_THROW_IF_NULL(image, kQvErrMemory);
      // The offscreen is freed as soon as the RGB copy exists, so only one picture's GWorld is
      // alive at a time.
      world.reset();
      AppendToInsertList(image.release());
    }
  } catch (ExceptionCode code) {
    QV_THROW_OS(QvPPExceptionToErrorCode(ExceptionValue(code)), ExceptionValue(code));
  }
  // Every picture is an image by now, so the array is freed here instead of at destruction.
  FreeImages();
  return true;
}

bool CKLImportPICT::GetPaletteOptions(KLPaletteOptions& options) {
  return PaletteOptionsFromPreferences(mAllowColourDialog != 0, options);
}

bool CKLImportPICT::GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) {
  return LogSizeOptionsFromPreferences(mAllowLogSizeDialog != 0, width, height, align, newWidth, newHeight);
}
