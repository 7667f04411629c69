#include <climits>
#include <cstring>
#include <memory>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLPreferences.h"
#include "application/app/KLSavedPalettes.h"
#include "application/dialogs/CPrefDialog.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvPrefFile.h"

namespace {

// One row per 4-byte setting, in the order the defaults are written. The range is what any reader
// may rely on; a stored value outside it is put back to the default at start-up.
struct PrefRow {
  u32 key;
  i32 value;
  i32 minimum;
  i32 maximum;
};

constexpr i32 kAny = INT32_MIN;  // no bound: any value is meaningful (flags test for non-zero)
constexpr i32 kAnyMax = INT32_MAX;

const PrefRow kPrefRows[] = {
    {FourCC("bgwa"), 1, kAny, kAnyMax},  // floating windows shown
    {FourCC("frwa"), 1, kAny, kAnyMax},
    {FourCC("tlwa"), 1, kAny, kAnyMax},
    {FourCC("plwa"), 1, kAny, kAnyMax},
    {FourCC("rfwp"), 1, kAny, kAnyMax},  // restore the floating windows' places
    {FourCC("cndl"), 1, kAny, kAnyMax},  // new document at launch
    {FourCC("dsps"), 0, 0, 3},           // disposal of new frames
    {FourCC("rudm"), 0, kAny, kAnyMax},  // new frames wait for user input
    {FourCC("dltm"), 10, kAny, kAnyMax},  // delay of new frames, hundredths of a second (cut to 16 bits)
    {FourCC("loop"), 0, 0, 2},           // no loop, forever, counted
    {FourCC("lval"), 5, kAny, kAnyMax},   // loop count (cut to 16 bits)
    {FourCC("cmpt"), 1, kAny, kAnyMax},
    {FourCC("algn"), 0, 0, 8},      // where frames stay when the screen grows
    {FourCC("bgre"), 255, 0, 255},  // background colour of new documents
    {FourCC("bggr"), 255, 0, 255},
    {FourCC("bgbl"), 255, 0, 255},
    {FourCC("pal1"), 0, 0, 1},  // global or local palettes for new and inserted frames
    {FourCC("pal2"), 0, 0, 1},
    {FourCC("bitd"), 8, 0, 8},  // colour depth of inserted frames; 0: the count in 'clrs'
    {FourCC("clrs"), 0, 0, 256},
    {FourCC("pal3"), 3, 0, 50},  // saved palette, by position in the name-ordered list
    {FourCC("dthr"), 1, kAny, kAnyMax},
    {FourCC("dtra"), 0, -32768, 32767},
    {FourCC("sqdi"), 1, kAny, kAnyMax},  // ask the palette options on insertion
    {FourCC("sldi"), 1, kAny, kAnyMax},  // ask the logical screen size on insertion
    {FourCC("pal4"), 0, 0, 1},
};

}  // namespace

bool CKinoloopApp::GetPref(u32 key, void* buffer, u32 size) { return KLPreferences::GetPref(key, buffer, size); }

void CKinoloopApp::SetPref(u32 key, const void* data, u32 size) { KLPreferences::SetPref(key, data, size); }

bool CKinoloopApp::GetPrefSize(u32 key, u32* size) { return KLPreferences::GetPrefSize(key, size); }

i32 CKinoloopApp::GetPrefLong(u32 key, i32 minimum, i32 maximum, i32 fallback) {
  return KLPreferences::GetPrefLong(key, minimum, maximum, fallback);
}

bool CKinoloopApp::PrefsOpen() { return KLPreferences::GetFile() != nullptr; }

void CKinoloopApp::DefaultPrefs() {
  for (const PrefRow& row : kPrefRows) SetPref(row.key, &row.value, sizeof row.value);
  KLDefaultPalettesPref();
}

void CKinoloopApp::OpenPrefs() {
  if (PrefsOpen()) return;
  auto prefs = std::make_unique<QvPrefFile>();
  QvPrefFile* file = prefs.release();
  KLPreferences::SetFile(file);
  try {
    if (file->Empty()) {
      DefaultPrefs();
      return;
    }
    // A record that is missing stays missing (it reads as zeros, which every key accepts); one that
    // holds a value its readers cannot use goes back to its default.
    for (const PrefRow& row : kPrefRows) {
      i32 stored = 0;
      if (GetPref(row.key, &stored, sizeof stored) && (stored < row.minimum || stored > row.maximum)) {
        SetPref(row.key, &row.value, sizeof row.value);
      }
    }
  } catch (...) {
    KLPreferences::SetFile(nullptr);
    delete file;
    throw;
  }
}

void CKinoloopApp::ClosePrefs() {
  if (!PrefsOpen()) return;
  std::unique_ptr<QvPrefFile> prefs(KLPreferences::GetFile());
  KLPreferences::SetFile(nullptr);
  prefs->Write();
}

void CKinoloopApp::DoPreferences() {
  StDialogHandler handler(CPrefDialog::res_ID, this);
  LWindow* dialog = handler.GetDialog();
  if (dialog == nullptr) QV_THROW(kQvErrInternal);
  // The handler keeps the other windows deactivated for as long as it lives.
  dialog->Show();
  MessageT message;
  do {
    message = handler.DoDialog();
  } while (message != msg_OK && message != msg_Cancel);
}
