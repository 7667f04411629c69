#pragma once
// Lets the user choose one of the colour tables of a GIF file: the global table first, then every
// frame's local table, shown one at a time in a palette grid with a counter (dialog 9).
//
// Callers make the picker, call RunDialog, and when TheyHitOk copy GetSelectedTable before the
// picker goes.

#include <memory>
#include <vector>

#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/files/QvFileLocation.h"
#include "qvcode2/image/QvColorTable.h"

class LCommander;
class LWindow;
class StDialogHandler;

class QvPickGIFPalette {
 public:
  static constexpr ResIDT kViewID = 9;
  static constexpr PaneIDT kCounterPane = 3;
  static constexpr PaneIDT kPalettePane = 4;
  static constexpr PaneIDT kChooserPane = 5;
  static constexpr PaneIDT kFileNamePane = 6;
  static constexpr MessageT kChooserMessage = 13005;

  // Makes the dialog (hidden) below super.
  QvPickGIFPalette(ResIDT viewID, LCommander* super, const QvFileLocation& location);
  virtual ~QvPickGIFPalette();
  QvPickGIFPalette(const QvPickGIFPalette&) = delete;
  QvPickGIFPalette& operator=(const QvPickGIFPalette&) = delete;

  // Reads the file's tables and runs the dialog until OK or Cancel. A file without any colour table
  // raises 28, the reader's errors pass through; a missing dialog or pane 5 or 6 raises 27. The other
  // windows are active again afterwards, also after an error.
  virtual void RunDialog();
  // Fills the list of tables from the file (28 when it has none).
  virtual void ScanFile();

  u8 TheyHitOk() const { return mOK; }
  // The chosen table, still the picker's; null before the dialog showed one.
  QvColorTable* GetSelectedTable() const;
  u32 GetTableCount() const { return u32(mTables.size()); }
  QvColorTable* GetTable(u32 index) const { return index < mTables.size() ? mTables[index].get() : nullptr; }
  LWindow* GetDialog() const { return mDialog; }

  // Appends a copy of the table.
  void AddTableToList(const QvColorTable& table);

 private:
  // Shows the table that pane 5 selects.
  void SetPalette();

  ResIDT mViewID;
  QvFileLocation mLocation;
  std::vector<std::unique_ptr<QvColorTable>> mTables;
  u32 mSelected = 0;
  u8 mOK = 0;
  LWindow* mDialog = nullptr;
  std::unique_ptr<StDialogHandler> mHandler;
};
