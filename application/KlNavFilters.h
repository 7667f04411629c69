#pragma once
// The program's own chooser procedures: the event procedure that keeps the windows behind a
// chooser drawing, and the object filters for GIF import, Photoshop import and palette loading.

#include "platform/toolbox/MacNavigation.h"

// Hands null, update and activate events (selector kNavCBEvent) to the application's one-pass
// event handling; everything else is ignored.
void KlNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr params, void* callbackData);
// The application's one-pass event handling (its MMProcessEvent), set when the application starts;
// without one the events are dropped.
using KlNavEventHandler = void (*)(EventRecord* event);
void KlSetNavEventHandler(KlNavEventHandler handler);

// Object filters: items that are not files and folders are shown; every failure hides a file.
// GIF files (the "GIF87a"/"GIF89a" signature).
Boolean KlNavGIFFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);
// Photoshop documents (the "8BPS" signature, or Finder type '8BIM').
Boolean KlNavPSDFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);
// GIF files and palette files (Finder type '8BCT').
Boolean KlNavPaletteFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);

bool FileIsGIF(const FSSpec* spec);
bool FileIsPSD(const FSSpec* spec);
