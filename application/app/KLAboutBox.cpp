#include "application/app/KLAboutBox.h"

#include <cstring>

#include "mccode2/McModalFilterUPP.h"
#include "mccode2/McPortState.h"
#include "platform/toolbox/HeadlessGiveUp.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacTicks.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/QDPictures.h"
#include "platform/toolbox/Quickdraw.h"

namespace {

constexpr SInt16 kAboutDialogID = 1111;
constexpr SInt16 kNoAboutAlertID = 2600;
constexpr DialogItemIndex kCloseItem = 1;
constexpr SInt16 kFirstGraphicID = 1111;
constexpr SInt16 kFirstCreditID = 1200;
constexpr SInt16 kLastCreditID = 1210;
constexpr UInt32 kCreditInterval = 60;
constexpr Rect kCreditRect = {217, 139, 217 + 16, 139 + 180};
constexpr SInt16 kNoticeWidth = 468;
constexpr Rect kNoticeRect = {277, 0, 320, kNoticeWidth};
constexpr SInt16 kNoticeBaselines[] = {289, 301, 313};
constexpr SInt16 kGeneva = 3;

// Kept as the dialog window's reference value while the box is up.
struct CreditScrollState {
  UInt32 lastTick;
  UInt32 interval;
  SInt32 current;
  SInt32 first;
  SInt32 last;
};
CreditScrollState sCreditState;
// What the filter saw last, so that the loop can tell waiting from input.
EventRecord sLastEvent;

// Draws picture `id` into `frame`; nothing when the resource is missing.
void DrawPictureResource(SInt16 id, const Rect& frame) {
  PicHandle picture = GetPicture(id);
  if (picture == nullptr) return;
  DrawPicture(picture, &frame);
  // GetPicture hands out a copy of its own, which only KillPicture frees.
  KillPicture(picture);
}

// Each notice line into a length-prefixed string.
void NoticeLine1(Str255 out) {
  const char text[] = "Copyright 2026 the Kinoloop contributors. Kinoloop is a trademark";
  out[0] = static_cast<unsigned char>(sizeof text - 1);
  std::memcpy(out + 1, text, sizeof text - 1);
}

void NoticeLine2(Str255 out) {
  const char text[] = "of the Kinoloop contributors.";
  out[0] = static_cast<unsigned char>(sizeof text - 1);
  std::memcpy(out + 1, text, sizeof text - 1);
}

void NoticeLine3(Str255 out) { out[0] = 0; }

}  // namespace

void DoAbout() {
  McModalFilterUPP filter(AboutFilter);
  DialogRef dialog = GetNewDialog(kAboutDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (dialog == nullptr) {
    // A damaged resource file is no reason to end the program and lose the user's work.
    StopAlert(kNoAboutAlertID, nullptr);
    return;
  }
  {
    McPortState port;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    DrawAboutGraphics(dialog);
    DrawAboutNotices(dialog);
    InitCreditScrollState(dialog);
    // A scripted desktop with no input left can never close the box; it ends as a dismissal would.
    HeadlessGiveUp giveUp;
    DialogItemIndex itemHit = 0;
    do {
      sLastEvent = {};
      ModalDialog(filter, &itemHit);
    } while (itemHit != kCloseItem && !giveUp.GaveUp(sLastEvent));
  }
  DisposeDialog(dialog);
}

Boolean AboutFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  sLastEvent = *event;
  switch (event->what) {
    case keyDown:
    case autoKey: {
      const char key = char(event->message & charCodeMask);
      if (key == 13 || key == 3 || key == 27 || (key == '.' && (event->modifiers & cmdKey) != 0)) {
        *itemHit = kCloseItem;
        return true;
      }
      return false;
    }
    case nullEvent: AdvanceCreditScrollState(dialog); return true;
    default: return false;
  }
}

void InitCreditScrollState(DialogRef dialog) {
  sCreditState = {TickCount(), kCreditInterval, kLastCreditID, kFirstCreditID, kLastCreditID};
  SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(&sCreditState));
}

void AdvanceCreditScrollState(DialogRef dialog) {
  auto* state = reinterpret_cast<CreditScrollState*>(GetWRefCon(GetDialogWindow(dialog)));
  if (state == nullptr) return;
  const UInt32 now = TickCount();
  if (now <= state->lastTick + state->interval) return;
  McPortState port(GetDialogPort(dialog));
  state->lastTick = now;
  if (++state->current > state->last) state->current = state->first;
  DrawPictureResource(SInt16(state->current), kCreditRect);
}

void DrawAboutGraphics(DialogRef dialog) {
  McPortState port(GetDialogPort(dialog));
  for (SInt16 i = 0; i < 3; ++i) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect frame{};
    GetDialogItem(dialog, DialogItemIndex(i + 2), &type, &handle, &frame);
    DrawPictureResource(SInt16(kFirstGraphicID + i), frame);
  }
}

void DrawAboutNotices(DialogRef dialog) {
  McPortState port(GetDialogPort(dialog));
  const RGBColor black = {0, 0, 0};
  const RGBColor white = {65535, 65535, 65535};
  RGBForeColor(&black);
  RGBBackColor(&white);
  EraseRect(&kNoticeRect);
  TextFont(kGeneva);
  TextSize(9);
  void (*const lines[])(Str255) = {NoticeLine1, NoticeLine2, NoticeLine3};
  for (int i = 0; i < 3; ++i) {
    Str255 line;
    lines[i](line);
    MoveTo(SInt16((kNoticeWidth - StringWidth(line)) / 2), kNoticeBaselines[i]);
    DrawString(line);
  }
  TextFont(0);
  TextSize(12);
}
