#pragma once
// Every command number of the application and its documents. The menus carry these numbers in the
// resource file; the tools, the background-colour window and the frames window's buttons send some
// of them themselves. The framework's own commands (cmd_About, cmd_Save, cmd_Cut, cmd_Clear,
// cmd_Preferences …) keep their framework names; those the document answers in its own way:
//   cmd_Revert (7), cmd_Print (9): answered as done and nothing happens, since a document is never
//     reverted or printed, so a menu item carrying them never reaches the framework's handlers;
//   cmd_PageSetup (8): left to the framework's document, like cmd_Close (4).
// The status of the numbers that nothing acts on ("answered, nothing happens") keeps a menu item
// that carries one in step with its neighbours; choosing it changes nothing.

#include "platform/framework/FrameworkTypes.h"

// ---- The application's commands
// Show or hide one floating window; the item reads "Hide …" while the window is shown.
inline constexpr CommandT cmd_KLToolsWindow = 8001;
inline constexpr CommandT cmd_KLFramesWindow = 8002;
inline constexpr CommandT cmd_KLPaletteWindow = 8003;
inline constexpr CommandT cmd_KLBackgroundWindow = 8004;
// The preferences dialog, a second number beside the framework's cmd_Preferences (27): a menu
// item may carry either, and both open the same dialog (the document enables both as well).
inline constexpr CommandT cmd_KLPreferences = 8099;

// ---- The document's commands
// Print One: answered as done and nothing happens, like cmd_Print; there is no printing.
inline constexpr CommandT cmd_KLPrintOne = 17;
inline constexpr CommandT cmd_KLDeselectAll = 8049;

// The current frame (enabled while there are frames and nothing plays).
inline constexpr CommandT cmd_KLResize = 8050;
inline constexpr CommandT cmd_KLCropByDialog = 8051;
inline constexpr CommandT cmd_KLFlipHorizontal = 8052;
inline constexpr CommandT cmd_KLFlipVertical = 8053;
// Status only: enabled with the current-frame commands above, for the frame items a menu may add
// beside them; no handler acts on them.
inline constexpr CommandT cmd_KLReservedCurrentFrame1 = 8054;
inline constexpr CommandT cmd_KLReservedCurrentFrame2 = 8055;
inline constexpr CommandT cmd_KLReservedCurrentFrame3 = 8056;
// Asks for an angle (preset 45) and makes nothing of it: no action rotates frames yet.
inline constexpr CommandT cmd_KLRotate = 8057;

// Playback, the current frame and the view.
inline constexpr CommandT cmd_KLPlayStop = 8070;  // item named "Play Animation" / "Stop Animation"
inline constexpr CommandT cmd_KLPause = 8071;     // item named "Pause Animation" / "Unpause Animation"
inline constexpr CommandT cmd_KLFirstFrame = 8072;
inline constexpr CommandT cmd_KLLastFrame = 8073;
inline constexpr CommandT cmd_KLGoToFrame = 8074;
inline constexpr CommandT cmd_KLNextFrame = 8081;
inline constexpr CommandT cmd_KLPreviousFrame = 8082;
inline constexpr CommandT cmd_KLOnionNext = 8077;
inline constexpr CommandT cmd_KLOnionPrevious = 8078;
inline constexpr CommandT cmd_KLOnionOff = 8079;
// Zoom about the canvas's centre (menu); the zoom tool sends cmd_KLZoomIn and cmd_KLZoomOut.
inline constexpr CommandT cmd_KLMenuZoomIn = 12006;
inline constexpr CommandT cmd_KLMenuZoomOut = 12007;

// The selected frames (enabled while frames are selected).
inline constexpr CommandT cmd_KLFlipSelectedHorizontal = 8075;
inline constexpr CommandT cmd_KLFlipSelectedVertical = 8076;
inline constexpr CommandT cmd_KLTransition = 8083;  // also needs exactly two neighbouring frames selected
inline constexpr CommandT cmd_KLDelay = 8087;
inline constexpr CommandT cmd_KLDisposal = 8088;
inline constexpr CommandT cmd_KLInterlace = 8089;
// Status only: enabled with the selected-frame commands, for an item a menu may add beside them;
// no handler acts on it.
inline constexpr CommandT cmd_KLReservedSelected = 8090;
inline constexpr CommandT cmd_KLRemoveTransparency = 8092;
inline constexpr CommandT cmd_KLAlignLeft = 9001;
inline constexpr CommandT cmd_KLAlignRight = 9002;
inline constexpr CommandT cmd_KLAlignTop = 9003;
inline constexpr CommandT cmd_KLAlignBottom = 9004;
inline constexpr CommandT cmd_KLCenterHoriz = 9005;
inline constexpr CommandT cmd_KLCenterVert = 9006;
inline constexpr CommandT cmd_KLSetPos = 9007;
inline constexpr CommandT cmd_KLSetHorizPos = 9008;
inline constexpr CommandT cmd_KLSetVertPos = 9009;
inline constexpr CommandT cmd_KLOffset = 9010;

// The whole animation.
inline constexpr CommandT cmd_KLLooping = 8085;            // also the frames window's Looping button
inline constexpr CommandT cmd_KLLogicalScreenSize = 8086;  // also the frames window's size button
inline constexpr CommandT cmd_KLImportGIF = 8094;
inline constexpr CommandT cmd_KLImportFile = 8095;
inline constexpr CommandT cmd_KLImportMultiple = 8096;
inline constexpr CommandT cmd_KLImportQuickTime = 8097;
inline constexpr CommandT cmd_KLImportPICS = 8098;
inline constexpr CommandT cmd_KLExport = 8101;
// Status only, always enabled, for items a menu may carry; no handler acts on them.
inline constexpr CommandT cmd_KLReservedAlways1 = 8091;
inline constexpr CommandT cmd_KLReservedAlways2 = 8100;
inline constexpr CommandT cmd_KLReservedAlways3 = 30000;

// Palettes.
inline constexpr CommandT cmd_KLUseLocalPalettes = 9020;
inline constexpr CommandT cmd_KLReduceBitDepth = 9021;
inline constexpr CommandT cmd_KLAdjustGlobal = 9022;
inline constexpr CommandT cmd_KLForceGlobal = 9023;
inline constexpr CommandT cmd_KLLoadGlobalPalette = 9024;
inline constexpr CommandT cmd_KLCollapsePalettes = 9025;

// Sent by the background-colour window with a QvRGBColor*: the front document's background colour.
inline constexpr CommandT cmd_KLSetBackgroundColor = 10000;

// ---- Sent by the canvas tools to the document
// Parameter: a QvIntPoint32, the global point to zoom about.
inline constexpr CommandT cmd_KLZoomIn = 12000;
inline constexpr CommandT cmd_KLZoomOut = 12001;
// Parameter: the click's SMouseDownEvent.
inline constexpr CommandT cmd_KLDropper = 12002;
inline constexpr CommandT cmd_KLMove = 12003;
// The crop tool's own command; never sent, and no handler acts on it.
inline constexpr CommandT cmd_KLCropTool = 12004;
// Parameter: a QvUnsRect32 in the current frame's pixels.
inline constexpr CommandT cmd_KLCropToRect = 12005;
// The brushes follow the mouse themselves; the parameter (the frame's rectangle) is not read.
inline constexpr CommandT cmd_KLAlphaBrush = 12008;
inline constexpr CommandT cmd_KLDefuzzBrush = 12009;
