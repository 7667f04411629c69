#pragma once
// What the system offers the framework, asked by feature.

#include "platform/toolbox/MacTypes.h"

using EnvironmentFeature = UInt32;
enum : EnvironmentFeature {
  env_SupportsColor = 1u << 0,
  env_HasDragManager = 1u << 1,
  env_HasAppearance = 1u << 2,
};

class UEnvironment {
 public:
  // Colour and the Drag Manager are always there; the Appearance Manager when Gestalt reports it.
  // False for a feature the framework does not know.
  static bool HasFeature(EnvironmentFeature feature);
};
