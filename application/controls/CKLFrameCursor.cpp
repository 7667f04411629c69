/*
 * Maps the current tool to a 'CURS' resource id and sets that cursor whenever the canvas asks for
 * the cursor to be adjusted. The zoom tool takes another cursor while Option is held in the
 * event's modifiers.
 */
#include "application/controls/CKLFrameCursor.h"

#include "application/app/CKinoloopApp.h"
#include "application/windows/CToolWindow.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/Quickdraw.h"

SInt16 CKLFrameCursor::CursorForTool(SInt32 tool, UInt16 modifiers) {
  switch (tool) {
    case kKLToolArrow: return 136;
    case kKLToolCrop: return 137;
    case kKLToolDropper: return 140;
    case kKLToolDefuzz: return 141;
    case kKLToolHand: return 139;
    case kKLToolZoom: return (modifiers & optionKey) != 0 ? 238 : 138;
    case kKLToolAlpha: return 143;
    default: return 0;
  }
}

void CKLFrameCursor::ExecuteSelf(MessageT, void* ioParam) {
  // Without an event record the modifiers count as none, so zoom shows its plain cursor.
  const UInt16 modifiers = ioParam != nullptr ? static_cast<const EventRecord*>(ioParam)->modifiers : 0;
  const SInt16 id = CursorForTool(CKinoloopApp::GetTool(), modifiers);
  CursHandle cursor = id != 0 ? GetCursor(id) : nullptr;
  // An unknown tool (id 0), a resource that does not load, or an empty handle throws 'nilP'.
  if (cursor == nullptr || *cursor == nullptr) throw err_NilPointer;
  SetCursor(*cursor);
}
