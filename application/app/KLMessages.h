#pragma once
// Every message number that the documents, their windows, the floating windows, the canvas and the
// option dialogs broadcast to one another. The view resources carry the numbers their controls
// send; the parameter is a pointer unless said. A message that only one window or dialog hears
// from its own controls is named in that class (CPaletteWindow, CBackgndWindow, CToolWindow, the
// dialogs); the framework's (msg_Click, msg_OK …) keep their framework names.

#include "platform/framework/FrameworkTypes.h"

// ---- The document window's controls to the document (parameter unused unless said)
inline constexpr MessageT msg_KLPlayPause = 1020;         // play, or pause/unpause while playing
inline constexpr MessageT msg_KLStop = 1021;              // stop playing
inline constexpr MessageT msg_KLPreviousFrame = 1023;     // previous frame, the last after the first
inline constexpr MessageT msg_KLNextFrame = 1024;         // next frame, the first after the last
inline constexpr MessageT msg_KLFrameSliderMoved = 1034;  // the frame slider's value (u32*)
inline constexpr MessageT msg_KLOnionNone = 1035;         // onion skinning off
inline constexpr MessageT msg_KLOnionPrevious = 1036;     // onion skin with the previous frame
inline constexpr MessageT msg_KLOnionNext = 1037;         // onion skin with the next frame
inline constexpr MessageT msg_KLTransferRate = 1038;      // the transfer-rate pop-up's value (its item)
// The document window was activated (the window).
inline constexpr MessageT msg_KLDocWindowActivated = 1031;

// ---- Between the documents and the floating windows
// Set the current frame: a KLSetFrameRecord {sender tag, u32* frame index}.
inline constexpr MessageT msg_KLSetFrame = 1022;
// The document the floating windows show (CGIFDoc*, or null for none).
inline constexpr MessageT msg_KLSetDocument = 1030;
// Every thumbnail of the animation in the parameter (QvAnimation*) is rendered again.
inline constexpr MessageT msg_KLRegenThumbnails = 1032;
// A frame row's current-frame button was clicked: the frame list makes that frame current.
inline constexpr MessageT msg_KLRowCurrentFrame = 1033;
// The shown document's background colour (QvRGBColor*), to the background-colour window.
inline constexpr MessageT msg_KLBackgroundColor = 13235;

// ---- The floating windows' own controls
// The frames window's buttons: logical screen size, looping, delete the selected frames.
inline constexpr MessageT msg_KLLogicalSizeButton = 20001;
inline constexpr MessageT msg_KLLoopingButton = 20002;
inline constexpr MessageT msg_KLDeleteFramesButton = 20005;
// The red, green and blue colour sliders (QvRGBColor*, the whole colour): red + channel.
inline constexpr MessageT msg_RedChanged = 6000;
inline constexpr MessageT msg_GreenChanged = 6001;
inline constexpr MessageT msg_BlueChanged = 6002;

// ---- The option dialogs
// A radio button that enables or disables other controls of its dialog was switched.
inline constexpr MessageT msg_RadioChanged = 203;

// ---- The canvas to its attachments (the parameter is the canvas unless said)
// False from any attachment: the background colour is not painted before the frame.
inline constexpr MessageT msg_KLFrameViewErase = 30000;
// False: no corner marks.
inline constexpr MessageT msg_KLFrameViewCorners = 30001;
// A drag of the frame starts (sent by the move tool); a FrameViewDragInfo with the mouse-down.
inline constexpr MessageT msg_KLFrameViewDragStart = 30002;
// A drop on the canvas; a FrameViewDragInfo.
inline constexpr MessageT msg_KLFrameViewDragReceive = 30003;
// Whether a dragged item may drop; a FrameViewDragInfo whose acceptable byte an attachment sets.
inline constexpr MessageT msg_KLFrameViewItemAcceptable = 30004;
// Before the current frame changes; false refuses the change.
inline constexpr MessageT msg_KLFrameChanging = 30005;
// False: the frame is drawn without onion skin.
inline constexpr MessageT msg_KLFrameViewOnionSkin = 30006;
// The frame is in the offscreen, which is still the current port.
inline constexpr MessageT msg_KLFrameViewDrawn = 1050;
