/*
 * Answers from fixed values except for the Appearance Manager, for which it checks the low bit of
 * the Gestalt response.
 */
#include "platform/framework/UEnvironment.h"

#include "platform/toolbox/MacGestalt.h"

bool UEnvironment::HasFeature(EnvironmentFeature feature) {
  switch (feature) {
    case env_SupportsColor:
    case env_HasDragManager: return true;
    case env_HasAppearance: {
      SInt32 response = 0;
      return Gestalt(FourCC("appr"), &response) == noErr && (response & 1) != 0;
    }
    default: return false;
  }
}
