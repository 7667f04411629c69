/*
 * Reads one image for each FSSpec in an owned array and appends each to the insert list. A file
 * that fails is reported by name, and the import then ends with the quiet code. The palette and
 * logical-size options keep the base's behaviour unchanged.
 */
#include "application/actions/CKLImportPTX.h"

#include <memory>
#include <string>

#include "application/app/KLFileAlert.h"
#include "lattice_lib/VFile.h"
#include "platform/framework/LArray.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

namespace {

// Shows the error with the file's name, then raises the quiet code: the report is made.
[[noreturn]] void ReportFileError(const FSSpec& spec, const QvErrorCode& error) {
  KLReportFileError(KLDisplayName(spec), "imported", error);
  QV_THROW(kQvErrNone);
}

}  // namespace

CKLImportPTX::CKLImportPTX(LArray* files, short strId, short strIndex, CGIFDoc* doc) try
    : CKLInsertAction(strId, strIndex, doc), mFiles(files) {
} catch (...) {
  // The handler frees the array and then rethrows, so a failed base construction does not leak it.
  delete files;
}

CKLImportPTX::~CKLImportPTX() { delete mFiles; }

bool CKLImportPTX::GetFramesToInsert() {
  // With no array there is nothing to read, which counts as success with an empty list.
  if (mFiles == nullptr) return true;
  for (ArrayIndexT i = 1; i <= ArrayIndexT(mFiles->GetCount()); ++i) {
    FSSpec spec{};
    if (!mFiles->FetchItemAt(i, &spec)) QV_THROW(kQvErrInternal);
    QvImgFmtGlobalInfo* globalInfo = nullptr;
    QvImage* image = nullptr;
    try {
      const QvMacSpecToFileLoc location(spec, FourCC("????"), FourCC("????"), 0);
      image = ReadImage(location.GetLocation(), &globalInfo);
    } catch (const QvErrorCode& error) {
      // The quiet code means a report was already shown, so it passes on unchanged instead of
      // being reported a second time.
      if (error.GetErrorCode() == kQvErrNone) throw;
      ReportFileError(spec, error);
    }
    // Only the first frame is taken; the file's global record is of no use here.
    delete globalInfo;
    // A read that returns no image is reported as a format error for this file.
    if (image == nullptr) ReportFileError(spec, QvErrorCode(kQvErrFormat, __FILE__, __LINE__));
    // From here the insert list owns the image.
    AppendToInsertList(image);
  }
  return true;
}

bool CKLImportPTX::GetPaletteOptions(KLPaletteOptions& options) {
  return CKLInsertAction::GetPaletteOptions(options);
}

bool CKLImportPTX::GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) {
  return CKLInsertAction::GetLogSizeOptions(width, height, align, newWidth, newHeight);
}
