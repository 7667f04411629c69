/*
 * Sends every preference call to the one QvPrefFile in sFile, raising 27 while it is null.
 */
#include "application/app/KLPreferences.h"

#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvPrefFile.h"

QvPrefFile* KLPreferences::sFile = nullptr;

bool KLPreferences::GetPref(u32 key, void* buffer, u32 size) {
  if (sFile == nullptr) QV_THROW(27);
  std::memset(buffer, 0, size);
  return sFile->GetPref(key, buffer, size);
}

void KLPreferences::SetPref(u32 key, const void* data, u32 size) {
  if (sFile == nullptr) QV_THROW(27);
  sFile->SetPref(key, data, size);
}

bool KLPreferences::GetPrefSize(u32 key, u32* size) {
  if (sFile == nullptr) QV_THROW(27);
  return sFile->GetPrefSize(key, size);
}

i32 KLPreferences::GetPrefLong(u32 key, i32 minimum, i32 maximum, i32 fallback) {
  i32 value = 0;
  GetPref(key, &value, sizeof value);
  // A missing key reads as 0, so the fallback comes back for it only when 0 lies outside [minimum,
  // maximum].
  return value < minimum || value > maximum ? fallback : value;
}
