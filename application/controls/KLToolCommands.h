#pragma once
// The commands the tools send to a document.

#include "platform/framework/FrameworkTypes.h"

// Parameter: a QvIntPoint32, the global point to zoom about.
inline constexpr CommandT cmd_KLZoomIn = 12000;
inline constexpr CommandT cmd_KLZoomOut = 12001;
// Parameter: the click's SMouseDownEvent.
inline constexpr CommandT cmd_KLDropper = 12002;
inline constexpr CommandT cmd_KLMove = 12003;
// The crop tool's own command; never sent.
inline constexpr CommandT cmd_KLCropTool = 12004;
// Parameter: a QvUnsRect32 in the current frame's pixels.
inline constexpr CommandT cmd_KLCropToRect = 12005;
// The brushes follow the mouse themselves; the parameter (the frame's rectangle) is not read.
inline constexpr CommandT cmd_KLAlphaBrush = 12008;
inline constexpr CommandT cmd_KLDefuzzBrush = 12009;
