#pragma once
// The standard parameter dialog of the video effects: a movable-modal dialog with the effect list,
// the chosen effect's parameters, an animated preview of source 1 turning into source 2 through the
// chosen effect, and OK and Cancel. The caller runs the event loop and hands every event to
// QTIsStandardParameterDialogEvent until it answers that the dialog was confirmed or cancelled.
//
// Confirming writes the chosen effect into the parameter container given at creation, as
// WriteEffectChoice does: a 'what' atom with the effect type (4 bytes, big-endian) and the
// effect's parameters, of which ours have none.

#include "platform/movies/QTAtoms.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/QDPictures.h"

using QTParameterDialog = SInt32;
using QTParameterDialogOptions = UInt32;

enum : OSErr {
  featureUnsupported = -2053,
  codecParameterDialogConfirm = -8986,
};

// QTStandardParameterDialogDoAction's actions.
enum : SInt32 {
  // params: a QTParamPreviewRecord; sets the preview picture of source 1 or 2.
  pdActionSetPreviewPicture = 6,
};

struct QTParamPreviewRecord {
  SInt32 sourceID;  // 1 or 2
  PicHandle sourcePicture;
};

// The largest preview picture shown at its own size; larger ones are scaled down to fit.
inline constexpr SInt16 kEffectPreviewWidth = 128;
inline constexpr SInt16 kEffectPreviewHeight = 92;

// Shows the dialog in front of every window, listing the effects of effectList (as
// QTGetEffectsList makes it; entries of unknown effect types are left out) with the effect already
// in parameters chosen, else the first. Both containers stay the caller's; parameters must outlive
// the dialog. paramErr for a missing container or a list with no effect we render; memFullErr when
// the dialog or its preview cannot be had.
OSErr QTCreateStandardParameterDialog(QTAtomContainer effectList, QTAtomContainer parameters,
                                      QTParameterDialogOptions dialogOptions, QTParameterDialog* createdDialog);

// pdActionSetPreviewPicture: the picture is drawn into the dialog's own copy of source 1 or 2 at
// once (the caller may kill it afterwards), centred, scaled down when larger than the preview; a
// null picture brings back the sample the dialog shows by default. paramErr for an unknown dialog,
// action or source, or a picture with an empty frame.
OSErr QTStandardParameterDialogDoAction(QTParameterDialog dialog, SInt32 action, void* params);

// Handles one event for the dialog:
// - noErr when the dialog took the event: its own update and activate events, clicks and keys for
//   it, and every mouse-down outside it and every key with Command (these beep, so nothing else
//   runs while the dialog is up), mouse-ups, key-ups and high-level events;
// - codecParameterDialogConfirm when OK was pressed (button, Return or Enter) and the choice was
//   written; the error of the write when it could not be;
// - userCanceledErr when Cancel was pressed (button, Escape or Command-period);
// - featureUnsupported for the events that are not the dialog's: null events (which also move the
//   preview on), update and activate events of other windows, and OS events;
// - paramErr for an unknown dialog or a null event record.
OSErr QTIsStandardParameterDialogEvent(EventRecord* event, QTParameterDialog dialog);

// Closes the dialog; paramErr when it is not open.
OSErr QTDismissStandardParameterDialog(QTParameterDialog dialog);
