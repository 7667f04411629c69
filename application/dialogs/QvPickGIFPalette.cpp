/*
 * Reads every colour table of a GIF file into owned copies and lets the user step through them in
 * a modal dialog. RunDialog first scans the file, taking the global table and then each frame's
 * local table. It then sets the chooser's range to the table count and runs the handler until OK
 * or Cancel. Each chooser message re-selects mSelected and points the palette grid at that copy,
 * which the grid does not own. The desktop stays deactivated for the whole run, errors included,
 * and mOK and mTables keep the result until the picker is destroyed.
 */
#include "application/dialogs/QvPickGIFPalette.h"

#include <memory>
#include <new>
#include <string>

#include "application/controls/CQvPalette.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/framework/UDesktop.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/text/QvString.h"

namespace {

// Keeps the other windows inactive for as long as it lives.
struct DesktopDeactivated {
  DesktopDeactivated() { UDesktop::Deactivate(); }
  ~DesktopDeactivated() { UDesktop::Activate(); }
  DesktopDeactivated(const DesktopDeactivated&) = delete;
  DesktopDeactivated& operator=(const DesktopDeactivated&) = delete;
};

}  // namespace

QvPickGIFPalette::QvPickGIFPalette(ResIDT viewID, LCommander* super, const QvFileLocation& location)
    : mViewID(viewID), mLocation(location), mHandler(std::make_unique<StDialogHandler>(viewID, super)) {
  mDialog = mHandler->GetDialog();
}

QvPickGIFPalette::~QvPickGIFPalette() {
  // The dialog's palette grid shows one of the tables without owning it: the dialog goes first.
  mHandler.reset();
  mDialog = nullptr;
  mTables.clear();
}

QvColorTable* QvPickGIFPalette::GetSelectedTable() const { return GetTable(mSelected); }

void QvPickGIFPalette::AddTableToList(const QvColorTable& table) {
  // Allocated with nothrow so that a failed allocation raises kQvErrInternal rather than
  // bad_alloc.
  std::unique_ptr<QvColorTable> copy(new (std::nothrow) QvColorTable(table.GetTableSize()));
  QV_THROW_IF_NULL(copy, kQvErrInternal);
  *copy = table;
  mTables.push_back(std::move(copy));
}

void QvPickGIFPalette::ScanFile() {
  QvGIFFile file(mLocation);
  try {
    file.Open(QvFile::kRead, 1, 0);
    std::unique_ptr<QvImgFmtGlobalInfo> info(file.GetGlobalInfo());
    auto* global = dynamic_cast<QvGIFGlobalInfo*>(info.get());
    QV_THROW_IF_NULL(global, kQvErrData);
    const u32 frames = file.GetNumberOfFrames();
    // The global table counts only when its flag is set and some entries were read. A file with
    // neither a global table nor any frame fails at once.
    if (global->mGlobalCTFlag != 0 && global->mGlobalCTSizeRead != 0) {
      AddTableToList(global->mGlobalCT);
    } else if (frames == 0) {
      QV_THROW(kQvErrData);
    }
    for (u32 i = 0; i < frames; ++i) {
      file.PositionAtFrame(i);
      std::unique_ptr<QvImgFmtFrameInfo> record(file.ReadFrameInfo());
      auto* frame = dynamic_cast<QvGIFFrameInfo*>(record.get());
      // A frame whose record is not a GIF frame, or that has no local table, adds nothing.
      if (frame != nullptr && frame->mLocalCTFlag != 0 && frame->mLocalCT.GetTableSize() != 0) {
        AddTableToList(frame->mLocalCT);
      }
    }
    if (mTables.empty()) QV_THROW(kQvErrData);
    file.Close();
  } catch (const QvErrorCode& error) {
    // Closing errors are swallowed so that the error raised again is the original one.
    QvCloseQuietly(file);
    throw QvErrorCode(error);
  }
}

void QvPickGIFPalette::SetPalette() {
  auto* chooser = mDialog != nullptr ? dynamic_cast<LControl*>(mDialog->FindPaneByID(kChooserPane)) : nullptr;
  QV_THROW_IF_NULL(chooser, kQvErrInternal);
  const SInt32 value = chooser->GetValue();
  // A chooser value out of range falls back to the first table. For example, value 3 with 5 tables
  // selects index 2, and the counter reads "Palette # 3 of 5".
  mSelected = value >= 1 && u32(value) <= mTables.size() ? u32(value - 1) : 0;
  if (auto* grid = dynamic_cast<CQvPalette*>(mDialog->FindPaneByID(kPalettePane))) {
    grid->SetColorTablePtr(GetSelectedTable(), 1);
  }
  if (LPane* counter = mDialog->FindPaneByID(kCounterPane)) {
    const std::string text = "Palette # " + std::to_string(mSelected + 1) + " of " + std::to_string(mTables.size());
    counter->SetDescriptor(QvString(text.c_str()));
  }
}

void QvPickGIFPalette::RunDialog() {
  DesktopDeactivated deactivated;
  ScanFile();
  QV_THROW_IF_NULL(mDialog, kQvErrInternal);
  auto* chooser = dynamic_cast<LControl*>(mDialog->FindPaneByID(kChooserPane));
  QV_THROW_IF_NULL(chooser, kQvErrInternal);
  LPane* fileName = mDialog->FindPaneByID(kFileNamePane);
  QV_THROW_IF_NULL(fileName, kQvErrInternal);

  // The chooser runs 1..count, one step per table, matching the 1-based value that SetPalette
  // reads.
  chooser->SetMinValue(1);
  chooser->SetMaxValue(SInt32(mTables.size()));
  chooser->SetValue(1);
  // The texts are drawn as they are set: a text set while the dialog is hidden would stay blank.
  mDialog->Show();
  mDialog->Select();
  char name[64] = {};
  mLocation.GetFileName(name);
  const std::string title = std::string("Palettes from \"") + name + "\"";
  fileName->SetDescriptor(QvString(title.c_str()));
  SetPalette();
  for (;;) {
    const MessageT message = mHandler->DoDialog();
    if (message == kChooserMessage) {
      SetPalette();
    } else if (message == msg_OK) {
      mOK = 1;
      break;
    } else if (message == msg_Cancel) {
      mOK = 0;
      break;
    }
  }
  mDialog->Hide();
}
