// The document's command table: each menu command, tool click and key either asks its question and
// makes an undoable action of the answer, makes an action at once, runs an operation of the document
// or sends the document one of its own messages. One handler reports what any of them raises and
// drops the undo step a failed command may have left; the menu status sits beside the table.

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "application/actions/CAlphaAction.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CDefuzzAction.h"
#include "application/actions/CKLAdjustGlobal.h"
#include "application/actions/CKLAlignBottom.h"
#include "application/actions/CKLAlignLeft.h"
#include "application/actions/CKLAlignRight.h"
#include "application/actions/CKLAlignTop.h"
#include "application/actions/CKLCenterHoriz.h"
#include "application/actions/CKLCenterVert.h"
#include "application/actions/CKLCollapsePalettes.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLDisposalAction.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CKLForceGlobal.h"
#include "application/actions/CKLInterlaceAction.h"
#include "application/actions/CKLLoadGlobalPalette.h"
#include "application/actions/CKLLogSizeAction.h"
#include "application/actions/CKLLoopingAction.h"
#include "application/actions/CKLOffsetPos.h"
#include "application/actions/CKLReduceBitDepth.h"
#include "application/actions/CKLRemoveTrans.h"
#include "application/actions/CKLSetHorizPos.h"
#include "application/actions/CKLSetPos.h"
#include "application/actions/CKLSetVertPos.h"
#include "application/actions/CKLUseLocalPalettes.h"
#include "application/actions/CQvArrowAction.h"
#include "application/actions/CQvDropperAction.h"
#include "application/actions/CQvKLDelete.h"
#include "application/actions/CQvNudgeAction.h"
#include "application/actions/CResizeAction.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/app/QvHandleError.h"
#include "application/controls/CQvFrameView.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/dialogs/QvKLLogScrSizeDialog.h"
#include "application/dialogs/QvNumberDialog.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLCropMarquee.h"
#include "platform/framework/LAction.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvImage.h"

namespace {

// The string list every action below is given for its undo text.
constexpr short kStrings = CQvKLAction::kActionStringsID;
// The character code the Backspace (Delete) key sends.
constexpr i8 kDeleteKey = 8;
// The keyboard's forward Delete key clears the selection as Backspace (the Delete key above) does.
constexpr i8 kForwardDeleteKey = 127;
// The angle the rotate dialog opens with.
constexpr float kRotatePreset = 45.0f;

// An action just made: null (no memory) raises 2.
template <class T>
std::unique_ptr<LAction> Made(T* action) {
  QV_THROW_IF_NULL(action, kQvErrMemory);
  return std::unique_ptr<LAction>(action);
}

// Null both for a null frame and for a frame whose format record is not a GIF frame record.
QvGIFFrameInfo* RecordOf(QvImage* frame) {
  return frame == nullptr ? nullptr : dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
}

// Unlike RecordOf, a missing or non-GIF global record raises 27 instead of answering null.
QvGIFGlobalInfo& GlobalRecordOf(QvAnimation& animation) {
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, 27);
  return *global;
}

// The first selected frame's record; null without a selection or a record.
QvGIFFrameInfo* FirstSelectedRecord(QvAnimation& animation) {
  // The selection walk starts from index 0 and stops at the first selected frame it finds.
  u32 index = 0;
  QvImage* frame = nullptr;
  return animation.GetFirstSelectedFrame(index, &frame) ? RecordOf(frame) : nullptr;
}

// The crop dialog's first rectangle, in the frame's own pixels: the marquee's part on the frame, or
// the whole frame when there is no marquee or it lies beside the frame. A marquee reaching past the
// frame is cut to it, since the dialog takes only rectangles on the frame.
QvIntRect32 CropPreset(const QvGIFFrameInfo& record, u32 frameWidth, u32 frameHeight) {
  // The fields run left, top, bottom, right, so a 40 x 30 frame gives {0, 0, 30, 40}.
  const QvIntRect32 whole{0, 0, i32(frameHeight), i32(frameWidth)};
  const QvIntRect32 shown = KLCropMarquee::Get().GetCropRect();
  if (shown.IsEmpty()) return whole;
  // The subtraction runs in 64 bits and is clamped back to i32, so a marquee edge near the i32
  // limits cannot overflow when the frame offset is removed.
  auto moved = [](i32 value, u16 by) { return i32(std::clamp<i64>(i64(value) - by, INT32_MIN, INT32_MAX)); };
  // Converts screen coordinates to the frame's own coordinates. With the frame at left 10, top 5
  // and a marquee {20, 0, 50, 100}, this gives {10, -5, 45, 90}. Intersected with the whole frame
  // {0, 0, 30, 40}, that becomes the preset {10, 0, 30, 40}.
  const QvIntRect32 onFrame{moved(shown.left, record.mLeft), moved(shown.top, record.mTop),
                            moved(shown.bottom, record.mTop), moved(shown.right, record.mLeft)};
  QvIntRect32 preset = whole;
  // No overlap (the marquee lies beside the frame) falls back to the whole frame, as does an empty
  // marquee above.
  if (!QvIntersect(onFrame, whole, preset)) return whole;
  return preset;
}

// Runs a command or key under the document's one error handler. A reported failure drops whatever
// undo step the command left and brings the menus up to date; a cancel (-128) changes nothing.
void RunReportingErrors(CGIFDoc& doc, const std::function<void()>& body) {
  // Withdraws any undo step the failed command left and has the menus brought up to date.
  auto failed = [&doc] {
    doc.PostAction(nullptr);
    LCommander::SetUpdateCommandStatus(true);
  };
  try {
    body();
  } catch (const QvErrorCode& error) {
    QvHandleError(QvErrorCode(error));
    failed();
  } catch (ExceptionCode code) {
    // A cancel returns here without failed(), so an action the command already posted stays
    // undoable.
    if (static_cast<i32>(code) == userCanceledErr) return;
    QvHandlePPError(static_cast<i32>(code));
    failed();
  } catch (const std::bad_alloc&) {
    // An allocation that throws instead of answering null ends up here as the program's memory
    // error.
    QvHandleError(QvErrorCode(kQvErrMemory, memFullErr, __FILE__, __LINE__));
    failed();
  }
}

}  // namespace

Boolean CGIFDoc::ObeyCommand(CommandT command, void* ioParam) {
  // Outside the handler: a document without its animation cannot take any command.
  GetAnimPtr()->GetFormatInfoPtr();
  // Stays true unless ObeyTableCommand hands the command to the framework and the framework
  // declines it.
  Boolean handled = true;
  RunReportingErrors(*this, [&] {
    std::unique_ptr<LAction> action;
    handled = ObeyTableCommand(command, ioParam, action);
    // Handed over before it runs: from here the undoer owns it, also when its first run fails.
    if (action) PostAction(action.release());
  });
  return handled;
}

// Fills `action` for the commands that make an undoable action and acts directly for the rest.
// Every case that breaks answers true; only the default answers with the framework document's
// result.
bool CGIFDoc::ObeyTableCommand(CommandT command, void* ioParam, std::unique_ptr<LAction>& action) {
  QvAnimation& animation = *GetAnimPtr();
  switch (command) {
    case cmd_Save:
      // A document with a file sends itself the save event with false, leaving the saving to
      // DoSave below. A document without a file falls through to Save As.
      if (IsSpecified()) {
        SendSelfAE(kAECoreSuite, kAESave, false);
        DoSave();
        break;
      }
      [[fallthrough]];
    case cmd_SaveAs: {
      FSSpec spec{};
      // The spec starts zeroed, and the answer is not used: Save As reports through its own path.
      AskSaveAs(spec, true);
      break;
    }
    // Taken here and answered as handled, so these commands never reach the framework's document.
    case cmd_Revert:
    case cmd_Print:
    case cmd_KLPrintOne: break;

    case cmd_Cut: Cut(); break;
    case cmd_Copy: Copy(); break;
    case cmd_Paste: Paste(); break;
    case cmd_Clear: action = Made(new (std::nothrow) CQvKLDelete(kStrings, CQvKLDelete::kClearItem, 0, this)); break;
    case cmd_SelectAll:
    case cmd_KLDeselectAll:
      // One case for both, so either way the observers hear that the selection changed.
      if (command == cmd_SelectAll) {
        animation.SelectAll();
      } else {
        animation.DeselectAll();
      }
      NotifySelectionChanged();
      break;

    case cmd_KLResize: {
      // Without frames nothing is asked and no action is made.
      if (animation.GetCount() == 0) break;
      // The dialog starts from the current frame's size, or 0 x 0 when that frame has no GIF
      // record. It also gets the logical screen's size.
      const QvGIFFrameInfo* record = RecordOf(animation.GetFrame(GetCurrentFrame()));
      u32 width = record != nullptr ? record->mWidth : 0;
      u32 height = record != nullptr ? record->mHeight : 0;
      if (!QvResizeDialog(width, height, animation.GetGlobalWidth(), animation.GetGlobalHeight())) break;
      action = Made(new (std::nothrow) CResizeAction(0, this, long(width), long(height)));
      break;
    }
    case cmd_KLCropByDialog: {
      if (animation.GetCount() == 0) break;
      QvImage* frame = animation.GetFrame(GetCurrentFrame());
      const QvGIFFrameInfo* record = RecordOf(frame);
      // Unlike resizing, cropping needs the record, for CropPreset's frame offset.
      QV_THROW_IF_NULL(record, 27);
      QvIntRect32 rect = CropPreset(*record, frame->GetWidth(), frame->GetHeight());
      if (!QvCropDialog(rect, frame->GetWidth(), frame->GetHeight())) break;
      // The dialog takes only rectangles on the frame, so every edge is at least 0 and converts to
      // u32 unchanged.
      action = Made(new (std::nothrow) CCropAction(
          0, this, QvUnsRect32{u32(rect.left), u32(rect.top), u32(rect.bottom), u32(rect.right)}));
      // The marquee is dropped once the action exists, before it runs.
      KLCropMarquee::Get().InvalidateCropRect();
      break;
    }
    case cmd_KLFlipHorizontal:
    case cmd_KLFlipVertical:
      // Flips the current-frame image, whereas the two selected-frame commands below flip every
      // selected frame.
      action = Made(new (std::nothrow)
                        CKLFlipImage(kStrings, CKLFlipImage::kItem, 0, this,
                                     command == cmd_KLFlipHorizontal ? kQvKLFlipHorizontal : kQvKLFlipVertical));
      break;
    case cmd_KLFlipSelectedHorizontal:
    case cmd_KLFlipSelectedVertical:
      action = Made(new (std::nothrow) CKLFlipFrames(
          kStrings, CKLFlipImage::kItem, 0, this,
          command == cmd_KLFlipSelectedHorizontal ? kQvKLFlipHorizontal : kQvKLFlipVertical));
      break;
    case cmd_KLRotate: {
      // Asked, but no frame turns yet.
      float angle = kRotatePreset;
      // The chosen angle is read into a local and then dropped; nothing is posted.
      QvKLRotateDialog(angle);
      break;
    }

    // While playing this stops playback; otherwise it sends the same play/pause message the Pause
    // command sends.
    case cmd_KLPlayStop: ListenToMessage(IsPlaying() ? msg_KLStop : msg_KLPlayPause, nullptr); break;
    case cmd_KLPause: ListenToMessage(msg_KLPlayPause, nullptr); break;
    case cmd_KLFirstFrame: SetFrameFromPlayback(0); break;
    // Not clamped: the status keeps these off at the ends, and an index past the frames moves none.
    case cmd_KLLastFrame: SetFrameFromPlayback(animation.GetCount() - 1); break;
    // From the last frame the index is count, one past the frames, so nothing moves.
    case cmd_KLNextFrame: SetFrameFromPlayback(GetCurrentFrame() + 1); break;
    // From frame 0 the u32 subtraction wraps to 4294967295, an index past every frame, so nothing
    // moves.
    case cmd_KLPreviousFrame: SetFrameFromPlayback(GetCurrentFrame() - 1); break;
    case cmd_KLGoToFrame: {
      const u32 count = animation.GetCount();
      // The user counts frames from 1, as the prompt does.
      const std::string prompt = "Please enter a frame # from 1 to " + std::to_string(count);
      i32 value = 1;
      // The range's upper bound is clamped to INT32_MAX to fit the dialog's i32. With 5 frames the
      // range is 1 … 5, and an answer of 3 shows the 0-based frame 2.
      if (QvNumberDialog("Goto Frame Number", prompt.c_str(), 1, i32(std::min<u32>(count, INT32_MAX)), value)) {
        SetFrameFromPlayback(u32(value) - 1);
      }
      break;
    }
    // The mode numbers are the ones GetOnionSkinningMode describes: 1 over the next frame, 2 over
    // the previous one, 0 off.
    case cmd_KLOnionNext: SetOnionSkinningMode(1); break;
    case cmd_KLOnionPrevious: SetOnionSkinningMode(2); break;
    case cmd_KLOnionOff: SetOnionSkinningMode(0); break;
    case cmd_KLTransition: DoTransition(); break;

    case cmd_KLLooping: {
      const QvGIFGlobalInfo& global = GlobalRecordOf(animation);
      // The global record's two fields map onto the dialog's three settings. A clear flag means
      // play once. A set flag with count 0 means forever. A set flag with count n means n times,
      // so flag 1 and count 3 open the dialog at 3.
      QvLoopSetting setting = kQvLoopOnce;
      u16 count = 1;
      if (global.mLoopingFlag != 0 && global.mLoopCount == 0) {
        setting = kQvLoopForever;
      } else if (global.mLoopingFlag != 0) {
        setting = kQvLoopCount;
        count = global.mLoopCount;
      }
      if (!QvKLLoopingDialog(setting, count)) break;
      action = Made(new (std::nothrow) CKLLoopingAction(setting, count, kStrings, CKLLoopingAction::kItem, 0, this));
      break;
    }
    case cmd_KLLogicalScreenSize: {
      // The frames window's button sends this whatever the menu shows.
      if (IsPlaying()) break;
      // The dialog opens at the current logical size with alignment 0.
      u32 width = animation.GetGlobalWidth(), height = animation.GetGlobalHeight();
      QvKLFrameAlign align = QvKLFrameAlign(0);
      if (!QvKLLogScrSizeDialog(this, width, height, align, 1, 1)) break;
      action =
          Made(new (std::nothrow) CKLLogSizeAction(align, width, height, kStrings, CKLLogSizeAction::kItem, 0, this));
      break;
    }
    case cmd_KLDelay: {
      // The dialog opens at the first selected frame's delay. No selection, or a first frame
      // without a GIF record, asks nothing.
      const QvGIFFrameInfo* record = FirstSelectedRecord(animation);
      if (record == nullptr) break;
      u16 delay = record->mDelay;
      if (!QvKLDelayDialog(delay)) break;
      action = Made(new (std::nothrow) CKLDelayAction(delay, kStrings, CKLDelayAction::kItem, 0, this));
      break;
    }
    case cmd_KLDisposal: {
      const QvGIFFrameInfo* record = FirstSelectedRecord(animation);
      if (record == nullptr) break;
      // The dialog opens at the first selected frame's disposal and user-input flag.
      QvGIFDisposal disposal = record->mDisposal;
      u8 userInput = record->mUserInputFlag;
      if (!QvKLDisposalDialog(disposal, userInput)) break;
      action =
          Made(new (std::nothrow) CKLDisposalAction(disposal, userInput, kStrings, CKLDisposalAction::kItem, 0, this));
      break;
    }
    case cmd_KLInterlace: {
      // The dialog shows the state it describes: the first selected frame's.
      const QvGIFFrameInfo* record = FirstSelectedRecord(animation);
      if (record == nullptr) break;
      // Any non-zero flag is shown as 1, since the dialog takes 0 or 1.
      u8 interlace = record->mInterlaceFlag != 0 ? 1 : 0;
      if (!QvKLInterlacingDialog(interlace)) break;
      action = Made(new (std::nothrow) CKLInterlaceAction(interlace, kStrings, CKLInterlaceAction::kItem, 0, this));
      break;
    }
    case cmd_KLRemoveTransparency:
      action = Made(new (std::nothrow) CKLRemoveTrans(kStrings, CKLRemoveTrans::kItem, this));
      break;

    // Imports at the selection's insertion point.
    case cmd_KLImportGIF: ImportGIF(animation.GetInsertionPoint(), 1, 1, nullptr); break;
    case cmd_KLImportFile: ImportFile(); break;
    case cmd_KLImportMultiple: ImportMultiple(); break;
    case cmd_KLImportQuickTime: ImportQuickTime(); break;
    case cmd_KLImportPICS: ImportPICS(); break;
    case cmd_KLExport: DoExport(); break;

    case cmd_KLAlignLeft: action = Made(new (std::nothrow) CKLAlignLeft(kStrings, CKLAlignLeft::kItem, this)); break;
    case cmd_KLAlignRight: action = Made(new (std::nothrow) CKLAlignRight(kStrings, CKLAlignRight::kItem, this)); break;
    case cmd_KLAlignTop: action = Made(new (std::nothrow) CKLAlignTop(kStrings, CKLAlignTop::kItem, this)); break;
    case cmd_KLAlignBottom:
      action = Made(new (std::nothrow) CKLAlignBottom(kStrings, CKLAlignBottom::kItem, this));
      break;
    case cmd_KLCenterHoriz:
      action = Made(new (std::nothrow) CKLCenterHoriz(kStrings, CKLCenterHoriz::kItem, this));
      break;
    case cmd_KLCenterVert: action = Made(new (std::nothrow) CKLCenterVert(kStrings, CKLCenterVert::kItem, this)); break;
    case cmd_KLSetPos: {
      // The position dialog opens at 0, 0.
      QvUnsPoint16 position{0, 0};
      if (!QvKLSetPosDialog(this, position)) break;
      action = Made(new (std::nothrow) CKLSetPos(position, kStrings, CKLSetPos::kItem, this));
      break;
    }
    case cmd_KLSetHorizPos:
    case cmd_KLSetVertPos: {
      const bool horizontal = command == cmd_KLSetHorizPos;
      // GetMinAndMaxPos fills both values, and the dialog's upper bound uses the one for the
      // chosen axis. They are u16, so the answer always fits the u16 cast below.
      u16 maxX = 0, maxY = 0;
      CKLSetPos::GetMinAndMaxPos(this, maxX, maxY);
      i32 value = 0;
      // The range runs from 0 to the axis's bound; the value starts at 0.
      if (!QvNumberDialog(horizontal ? "Set Horizontal Position" : "Set Vertical Position", "", 0,
                          horizontal ? maxX : maxY, value)) {
        break;
      }
      if (horizontal) {
        action = Made(new (std::nothrow) CKLSetHorizPos(u16(value), kStrings, CKLSetHorizPos::kItem, this));
      } else {
        action = Made(new (std::nothrow) CKLSetVertPos(u16(value), kStrings, CKLSetVertPos::kItem, this));
      }
      break;
    }
    case cmd_KLOffset: {
      QvIntPoint32 delta{0, 0};
      if (!QvKLOffsetPosDialog(this, delta)) break;
      action = Made(new (std::nothrow) CKLOffsetPos(delta, kStrings, CKLOffsetPos::kItem, this));
      break;
    }

    case cmd_KLUseLocalPalettes:
      action = Made(new (std::nothrow) CKLUseLocalPalettes(kStrings, CKLUseLocalPalettes::kItem, this));
      break;
    case cmd_KLReduceBitDepth: {
      // Both palette dialogs open at 256 colours, without reduction.
      u16 colours = 256;
      if (!QvReduceBitDepthDialog(colours)) break;
      action = Made(new (std::nothrow) CKLReduceBitDepth(colours, kStrings, CKLReduceBitDepth::kItem, this));
      break;
    }
    case cmd_KLAdjustGlobal:
      action = Made(new (std::nothrow) CKLAdjustGlobal(kStrings, CKLAdjustGlobal::kItem, this));
      break;
    case cmd_KLForceGlobal: {
      // Its status keeps the command off without a global palette; reached all the same, nothing is
      // asked.
      if (!CKLForceGlobal::IsPossible(this)) QV_THROW(kQvErrNotSupported);
      u8 reduce = 0;
      u16 colours = 256;
      if (!QvForceToGlobalDialog(reduce, colours)) break;
      action = Made(new (std::nothrow) CKLForceGlobal(reduce, colours, kStrings, CKLForceGlobal::kItem, this));
      break;
    }
    case cmd_KLLoadGlobalPalette: {
      auto* load = new (std::nothrow) CKLLoadGlobalPalette(kStrings, CKLLoadGlobalPalette::kItem, this);
      // Owned at once, so when SelectPalette declines or throws, the reset deletes the action and
      // nothing is posted. A null allocation raises before SelectPalette is reached.
      action = Made(load);
      try {
        if (!load->SelectPalette()) action.reset();
      } catch (const QvErrorCode& error) {
        action.reset();
        // Raised again with this file and line; the handler reports it and withdraws any undo
        // step.
        throw QvErrorCode(error, __FILE__, __LINE__);
      }
      break;
    }
    case cmd_KLCollapsePalettes:
      action = Made(new (std::nothrow) CKLCollapsePalettes(kStrings, CKLCollapsePalettes::kItem, this));
      break;

    // The tools and the background window send their parameter; without it there is nothing to do.
    case cmd_KLSetBackgroundColor:
      // The parameter is read as the colour itself, and SetBackgroundColor notifies the observers.
      if (ioParam != nullptr) SetBackgroundColor(*static_cast<const QvRGBColor*>(ioParam));
      break;
    case cmd_KLZoomIn:
    case cmd_KLZoomOut:
    case cmd_KLMenuZoomIn:
    case cmd_KLMenuZoomOut: {
      // The tool zooms come with the clicked point and zoom about it. The menu zooms pass a null
      // point and may come without a parameter.
      const bool about = command == cmd_KLZoomIn || command == cmd_KLZoomOut;
      if (about && ioParam == nullptr) break;
      auto* point = about ? static_cast<QvIntPoint32*>(ioParam) : nullptr;
      if (command == cmd_KLZoomIn || command == cmd_KLMenuZoomIn) {
        GetFrameViewPtr()->ZoomIn(true, point);
      } else {
        GetFrameViewPtr()->ZoomOut(true, point);
      }
      RecalcTitleExtra();
      break;
    }
    case cmd_KLDropper: {
      // Without frames the dropper has nothing to pick from, so the click is ignored.
      if (ioParam == nullptr || animation.GetCount() == 0) break;
      // Decided on the click's own point, as the action reads it: the mouse may have moved on since.
      const auto& click = *static_cast<const SMouseDownEvent*>(ioParam);
      // A click off the logical screen makes no action.
      if (!CQvDropperAction::ClickIsOnScreen(this, click)) break;
      action = Made(new (std::nothrow) CQvDropperAction(click, kStrings, CQvDropperAction::kItem, 0, this));
      break;
    }
    case cmd_KLMove:
      // The drag runs here; a click that leaves the frame where it was leaves no undo step.
      if (ioParam != nullptr) CQvArrowAction::TrackMove(this, *static_cast<const SMouseDownEvent*>(ioParam));
      break;
    case cmd_KLCropToRect:
      // The parameter is the crop rectangle itself, passed on unchanged.
      if (ioParam == nullptr) break;
      action = Made(new (std::nothrow) CCropAction(0, this, *static_cast<const QvUnsRect32*>(ioParam)));
      break;
    case cmd_KLAlphaBrush: action = Made(new (std::nothrow) CAlphaAction(0, this)); break;
    case cmd_KLDefuzzBrush: action = Made(new (std::nothrow) CDefuzzAction(0, this)); break;

    // Everything the table does not list goes to the framework's document, whose answer becomes
    // ObeyCommand's.
    default: return CQvDoc::ObeyCommand(command, ioParam);
  }
  return true;
}

void CGIFDoc::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                Str255 outName) {
  // Reads the animation, frame count, selection and playback once, for every case below. A missing
  // animation raises 27.
  QvAnimation& animation = *GetAnimPtr();
  const u32 count = animation.GetCount();
  const bool frames = count > 0;
  const bool selection = animation.AnyFramesSelected();
  const bool playing = IsPlaying() != 0;
  // A command is switched on when its condition holds and otherwise left as the caller set it.
  auto enableIf = [&outEnabled](bool condition) {
    if (condition) outEnabled = true;
  };
  // Writes a Pascal string, length byte first, capped at 255 bytes. "Stop Animation" gives length
  // 14 and then its 14 characters.
  auto name = [outName](const char* text) {
    const size_t length = std::min<size_t>(std::char_traits<char>::length(text), 255);
    outName[0] = u8(length);
    std::copy_n(text, length, outName + 1);
  };
  switch (command) {
    case cmd_Save:
    case cmd_SaveAs:
    case cmd_KLGoToFrame:
    case cmd_KLExport:
    // These need at least one frame.
    case cmd_KLCollapsePalettes: enableIf(frames); break;
    case cmd_Cut:
    case cmd_Copy:
    case cmd_Paste: FindClipboardCommandStatus(command, outEnabled); break;
    case cmd_Clear:
    case cmd_KLFlipSelectedHorizontal:
    case cmd_KLFlipSelectedVertical:
    case cmd_KLDelay:
    case cmd_KLDisposal:
    case cmd_KLInterlace:
    case cmd_KLReservedSelected:
    case cmd_KLRemoveTransparency:
    case cmd_KLAlignLeft:
    case cmd_KLAlignRight:
    case cmd_KLAlignTop:
    case cmd_KLAlignBottom:
    case cmd_KLCenterHoriz:
    case cmd_KLCenterVert:
    case cmd_KLSetPos:
    case cmd_KLSetHorizPos:
    case cmd_KLSetVertPos:
    case cmd_KLOffset:
    // These need at least one selected frame.
    case cmd_KLReduceBitDepth: enableIf(selection); break;
    case cmd_SelectAll:
    case cmd_Preferences:
    case cmd_KLDeselectAll:
    case cmd_KLOnionNext:
    case cmd_KLOnionPrevious:
    case cmd_KLOnionOff:
    case cmd_KLLooping:
    case cmd_KLImportGIF:
    case cmd_KLImportFile:
    case cmd_KLImportMultiple:
    case cmd_KLImportPICS:
    case cmd_KLPreferences:
    case cmd_KLMenuZoomIn:
    case cmd_KLMenuZoomOut:
    case cmd_KLReservedAlways1:
    case cmd_KLReservedAlways2:
    // Set on without any condition.
    case cmd_KLReservedAlways3: outEnabled = true; break;
    case cmd_KLResize:
    case cmd_KLCropByDialog:
    case cmd_KLFlipHorizontal:
    case cmd_KLFlipVertical:
    case cmd_KLReservedCurrentFrame1:
    case cmd_KLReservedCurrentFrame2:
    case cmd_KLReservedCurrentFrame3:
    // These work on the current frame and stay off while playing.
    case cmd_KLRotate: enableIf(frames && !playing); break;
    case cmd_KLPlayStop:
      enableIf(frames);
      // The name follows the state, so the one item starts and stops playback.
      name(playing ? "Stop Animation" : "Play Animation");
      break;
    case cmd_KLPause:
      // Outside playback the item is left as the caller set it, name included.
      if (frames && playing) {
        outEnabled = true;
        name(IsPaused() ? "Unpause Animation" : "Pause Animation");
      }
      break;
    case cmd_KLFirstFrame:
    // At frame 0 there is nothing before, so both stay off.
    case cmd_KLPreviousFrame: enableIf(frames && GetCurrentFrame() != 0); break;
    case cmd_KLLastFrame:
    // With 5 frames and frame 4 current, both stay off. Without frames, `frames` keeps count - 1
    // from mattering.
    case cmd_KLNextFrame: enableIf(frames && GetCurrentFrame() != count - 1); break;
    case cmd_KLTransition: {
      u32 first = 0, last = 0;
      QvImage* frame = nullptr;
      // Needs the effect at 2 and a selection whose first and last selected frames are neighbours,
      // so it is exactly two frames. Frames 3 and 4 turn it on; 3 and 5 do not.
      enableIf(CKinoloopApp::QuickTimeEffects(2) != nullptr && selection &&
               animation.GetFirstSelectedFrame(first, &frame) && animation.GetLastSelectedFrame(last, &frame) &&
               last == first + 1);
      break;
    }
    case cmd_KLLogicalScreenSize: enableIf(!playing); break;
    // Assigned rather than enabled, so this case can also switch the item off.
    case cmd_KLImportQuickTime: outEnabled = CKinoloopApp::QuickTimePresent() != 0; break;
    case cmd_KLUseLocalPalettes: enableIf(selection && AnySelectedUseGlobal()); break;
    case cmd_KLAdjustGlobal: enableIf(selection && AnySelectedUseLocal()); break;
    case cmd_KLForceGlobal: enableIf(selection && AnySelectedUseLocal() && CKLForceGlobal::IsPossible(this)); break;
    // On only while the global palette is unused.
    case cmd_KLLoadGlobalPalette: enableIf(!GlobalIsUsed()); break;
    default: CQvDoc::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName); break;
  }
}

namespace {

// Walks the selection for a frame whose record says it uses a palette of its own (local) or the
// global one; frames without a record count for neither.
bool AnySelectedWithLocalFlag(QvAnimation& animation, bool local) {
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation.GetFirstSelectedFrame(index, &frame); found;
       found = animation.GetNextSelectedFrame(index, index, &frame)) {
    const QvGIFFrameInfo* record = RecordOf(frame);
    // The flag is compared as a bool with `local`, so a frame with mLocalCTFlag 1 counts only when
    // a local palette is asked for.
    if (record != nullptr && (record->mLocalCTFlag != 0) == local) return true;
  }
  return false;
}

}  // namespace

// True when a selected GIF frame has a clear local-palette flag.
bool CGIFDoc::AnySelectedUseGlobal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), false); }

bool CGIFDoc::AnySelectedUseLocal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), true); }

Boolean CGIFDoc::HandleKeyPress(const EventRecord& event) {
  // Command-key chords are left to the menus.
  if ((event.modifiers & cmdKey) != 0) return false;
  // Only the character code of the event's message is compared below.
  const auto key = i8(event.message & charCodeMask);
  if (key == kDeleteKey || key == kForwardDeleteKey) {
    // Goes through ObeyCommand, so the clear is posted as an undo step under the error handler.
    // With nothing selected, the key does nothing.
    if (GetAnimPtr()->AnyFramesSelected()) ObeyCommand(cmd_Clear, nullptr);
  } else if (key >= CQvNudgeAction::kKeyLeft && key <= CQvNudgeAction::kKeyDown) {
    // The nudge runs under the same handler as the commands, so its failure is reported and its
    // undo step withdrawn.
    RunReportingErrors(*this, [this, key] { CQvNudgeAction::HandleArrowKey(this, key); });
  }
  return false;
}
