// The application's resource file is read from disk at start-up: any bytes must be refused or
// loaded without a crash, and what loads must answer lookups.
#include "fuzz/FuzzSupport.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchFolder() / "fuzz.rsrc";
  fuzz::WriteFile(path, data, size);
  const SInt16 file = OpenResFileAtPath(path.c_str());
  if (file <= 0) return 0;
  const SInt16 count = CountResources(FourCC("STR#"));
  for (SInt16 i = 1; i <= count && i < 64; ++i) {
    Str255 text;
    GetIndString(text, 150, i);
  }
  if (Handle h = GetResource(FourCC("STR "), 128)) {
    GetHandleSize(h);
    ReleaseResource(h);
  }
  CloseResFile(file);
  return 0;
}
