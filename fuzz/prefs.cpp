// The preference file as found on disk: any bytes must load without a crash, and what loads must
// answer queries and write back.
#include "fuzz/FuzzSupport.h"
#include "jqal/JqLog.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvPrefFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    JqSetLogMask(0);
    SetHomeFolderForTesting(fuzz::ScratchFolder().c_str());
    return true;
  }();
  (void)ready;
  fuzz::WriteFile(fuzz::ScratchFolder() / ".config" / "kinoloop" / "Kinoloop Preferences", data, size);
  try {
    QvPrefFile prefs;
    u32 value = 0;
    u32 length = 0;
    for (const char* key : {"cndl", "rfwp", "algn", "pals", "bgcl"}) {
      const u32 code = FourCC({key[0], key[1], key[2], key[3], 0});
      prefs.GetPrefSize(code, &length);
      prefs.GetPref(code, &value, sizeof value);
    }
    prefs.SetPref(FourCC("test"), &value, sizeof value);
    prefs.Write();
  } catch (const QvErrorCode&) {
  }
  return 0;
}
