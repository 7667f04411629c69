#pragma once
// The frame option dialogs: one small modal dialog per edit, each presetting its controls from its
// in/out arguments. Each answers true after an accepted OK with the results written, false after
// Cancel with nothing written. Refused input beeps or shows a one-line alert and keeps the dialog
// open. A missing dialog or pane raises 27.

#include "application/actions/CKLLoopingAction.h"
#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFDisposal.h"

class CGIFDoc;

enum : ResIDT {
  kQvLoopingDialogID = 2000,
  kQvDisposalDialogID = 2001,
  kQvDelayDialogID = 2002,
  kQvSetPosDialogID = 2003,
  kQvTransferSpeedDialogID = 2004,
  kQvOffsetPosDialogID = 2006,
  kQvCropDialogID = 2007,
  kQvResizeDialogID = 2008,
  kQvReduceBitDepthDialogID = 2009,
  kQvForceToGlobalDialogID = 2010,
  kQvRotateDialogID = 7,
  kQvInterlacingDialogID = 12,
};

// No loop, for ever, or a count of 1 to 32767.
bool QvKLLoopingDialog(QvLoopSetting& setting, u16& count);
bool QvKLDisposalDialog(QvGIFDisposal& disposal, u8& userInput);
// Hundredths of a second, 0 to 32767.
bool QvKLDelayDialog(u16& delay);
// Bits per second; 0 is unlimited.
bool QvTransferSpeedDialog(u32& rate);
bool QvKLInterlacingDialog(u8& interlace);
// Accepts only an offset or position that keeps every selected frame inside the logical screen.
bool QvKLOffsetPosDialog(CGIFDoc* doc, QvIntPoint32& delta);
bool QvKLSetPosDialog(CGIFDoc* doc, QvUnsPoint16& position);
// Accepts only a non-empty rectangle inside the frame.
bool QvCropDialog(QvIntRect32& rect, u32 frameWidth, u32 frameHeight);
// Accepts 1 to the maximum in each direction.
bool QvResizeDialog(u32& width, u32& height, u32 maxWidth, u32 maxHeight);
// 256, 128, 64, 32, 16 or another count of 2 to 256.
bool QvReduceBitDepthDialog(u16& colours);
// With reduce off the colour count is not written.
bool QvForceToGlobalDialog(u8& reduce, u16& colours);
// A counter-clockwise angle above 0 and below 360 degrees.
bool QvKLRotateDialog(float& angle);

// A counted decimal number with an optional fraction ("12", "12.5", ".5"); an empty text is 0. False
// for any other character, or a second point.
bool QvStrToFloat(unsigned char* text, float& value);
inline bool QvRangeCheck8(u8 value, u8 low, u8 high) { return low <= value && value <= high; }
