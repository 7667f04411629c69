#include "application/dialogs/QvKLFrameDialogs.h"

#include <optional>
#include <string>

#include "application/actions/CKLOffsetPos.h"
#include "application/actions/CKLSetPos.h"
#include "application/app/KLMessages.h"
#include "application/dialogs/KLOptionDialog.h"
#include "application/dialogs/QvAlertString.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LWindow.h"

namespace {

enum : MessageT { msg_ReduceBox = 5000 };

constexpr i64 kMaxCount = 32767;
constexpr i64 kMaxU16 = 65535;
constexpr const char* kOutsideScreen =
    "The values you have entered would place some frames outside of the logical screen.";
constexpr const char* kOutOfRange = "The values you have entered are out of range.";
constexpr const char* kColourCount = "The number of colors must be atleast 2 and no more than 256.";

bool Within(const std::optional<i64>& value, i64 low, i64 high) { return value && *value >= low && *value <= high; }

// A field that follows a radio button: enabled and the keyboard target while the radio is on, else
// disabled with the keys going to the dialog itself, so they never reach a disabled field.
void FollowSwitch(KLOptionDialog& dialog, PaneIDT field, bool on) {
  dialog.SetEnabled(field, on);
  if (on) {
    dialog.Target(field);
  } else if (LCommander::GetTarget() == dialog.Field(field)) {
    LCommander::SwitchTarget(dialog.Dialog());
  }
}

// --- The colour count shared by the reduce and force-to-global dialogs.
enum : PaneIDT { kColourGroup = 14, kFirstColourRadio = 15, kOtherColours = 20, kColourField = 21 };
const u16 kColourChoices[] = {256, 128, 64, 32, 16};

void PresetColours(KLOptionDialog& dialog, u16 colours) {
  PaneIDT chosen = kOtherColours;
  for (PaneIDT i = 0; i < 5; ++i)
    if (kColourChoices[i] == colours) chosen = PaneIDT(kFirstColourRadio + i);
  dialog.SetOn(chosen, true);
  if (chosen == kOtherColours) {
    dialog.SetNumber(kColourField, colours);
  } else {
    const Str255 empty = {0};
    dialog.Field(kColourField)->SetDescriptor(empty);
  }
}

// The chosen count, or none after the alert for an "other" count outside 2..256.
std::optional<u16> ChosenColours(KLOptionDialog& dialog) {
  for (PaneIDT i = 0; i < 5; ++i)
    if (dialog.IsOn(PaneIDT(kFirstColourRadio + i))) return kColourChoices[i];
  const std::optional<i64> other = dialog.Number(kColourField);
  if (!Within(other, 2, 256)) {
    QvAlertString(kColourCount);
    return std::nullopt;
  }
  return u16(*other);
}

// Beeps for refused input: the dialog stays and nothing is written.
bool Refused(SInt16 duration = 30) {
  KLOptionDialog::Beep(duration);
  return false;
}

bool Alerted(const char* text) {
  QvAlertString(text);
  return false;
}

}  // namespace

bool QvKLLoopingDialog(QvLoopSetting& setting, u16& count) {
  enum : PaneIDT { kNoLoop = 3, kForever = 4, kCount = 5, kCountField = 6 };
  KLOptionDialog dialog(kQvLoopingDialogID);
  const bool counted = setting != kQvLoopOnce && setting != kQvLoopForever;
  dialog.SetOn(setting == kQvLoopOnce ? kNoLoop : setting == kQvLoopForever ? kForever : kCount, true);
  dialog.SetNumber(kCountField, count);
  dialog.Show();
  FollowSwitch(dialog, kCountField, counted);
  return dialog.Run(
      [&] {
        if (dialog.IsOn(kNoLoop) || dialog.IsOn(kForever)) {
          setting = dialog.IsOn(kNoLoop) ? kQvLoopOnce : kQvLoopForever;
          return true;
        }
        const std::optional<i64> n = dialog.Number(kCountField);
        if (!dialog.IsOn(kCount) || !Within(n, 1, kMaxCount)) return Refused();
        setting = kQvLoopCount;
        count = u16(*n);
        return true;
      },
      [&](MessageT message) {
        if (message == msg_RadioChanged) FollowSwitch(dialog, kCountField, dialog.IsOn(kCount));
      });
}

bool QvKLDisposalDialog(QvGIFDisposal& disposal, u8& userInput) {
  enum : PaneIDT { kFirstRadio = 8, kUserInput = 12 };
  KLOptionDialog dialog(kQvDisposalDialogID);
  dialog.SetOn(PaneIDT(kFirstRadio + (disposal <= kGIFDisposalPrevious ? u8(disposal) : u8(kGIFDisposalPrevious))),
               true);
  dialog.SetOn(kUserInput, userInput != 0);
  dialog.Show();
  return dialog.Run([&] {
    for (u8 i = 0; i < 4; ++i) {
      if (!dialog.IsOn(PaneIDT(kFirstRadio + i))) continue;
      disposal = QvGIFDisposal(i);
      userInput = dialog.IsOn(kUserInput) ? 1 : 0;
      return true;
    }
    return Refused();
  });
}

bool QvKLDelayDialog(u16& delay) {
  enum : PaneIDT { kNoDelay = 4, kDelay = 5, kDelayField = 6 };
  KLOptionDialog dialog(kQvDelayDialogID);
  dialog.SetNumber(kDelayField, delay);
  dialog.SetOn(kNoDelay, delay == 0);
  dialog.SetOn(kDelay, delay != 0);
  dialog.Show();
  FollowSwitch(dialog, kDelayField, delay != 0);
  return dialog.Run(
      [&] {
        if (dialog.IsOn(kNoDelay)) {
          delay = 0;
          return true;
        }
        const std::optional<i64> n = dialog.Number(kDelayField);
        if (!dialog.IsOn(kDelay) || !Within(n, 0, kMaxCount)) return Refused();
        delay = u16(*n);
        return true;
      },
      [&](MessageT message) {
        if (message == msg_RadioChanged) FollowSwitch(dialog, kDelayField, dialog.IsOn(kDelay));
      });
}

bool QvTransferSpeedDialog(u32& rate) {
  enum : PaneIDT { kRateField = 3 };
  KLOptionDialog dialog(kQvTransferSpeedDialogID);
  dialog.SetNumber(kRateField, rate);
  dialog.Show();
  dialog.Target(kRateField);
  return dialog.Run([&] {
    // A rate that does not fit 32 bits is refused rather than cut to some other rate.
    const std::optional<i64> n = dialog.Number(kRateField);
    if (!Within(n, 0, 0xFFFFFFFF)) return Refused();
    rate = u32(*n);
    return true;
  });
}

bool QvKLInterlacingDialog(u8& interlace) {
  enum : PaneIDT { kInterlace = 3 };
  KLOptionDialog dialog(kQvInterlacingDialogID);
  dialog.SetOn(kInterlace, interlace != 0);
  dialog.Show();
  return dialog.Run([&] {
    interlace = dialog.IsOn(kInterlace) ? 1 : 0;
    return true;
  });
}

namespace {

enum : PaneIDT { kHorizontalField = 3, kVerticalField = 4 };

// The offset and position dialogs: two fields, checked by accept, which answers whether the pair
// is taken; a refused pair shows the alert that frames would leave the screen.
template <typename Accept>
bool RunPairDialog(ResIDT id, i64 h, i64 v, Accept accept) {
  KLOptionDialog dialog(id);
  dialog.SetNumber(kHorizontalField, h);
  dialog.SetNumber(kVerticalField, v);
  dialog.Show();
  dialog.Target(kHorizontalField);
  return dialog.Run([&] {
    const std::optional<i64> x = dialog.Number(kHorizontalField);
    const std::optional<i64> y = dialog.Number(kVerticalField);
    return (x && y && accept(*x, *y)) || Alerted(kOutsideScreen);
  });
}

}  // namespace

bool QvKLOffsetPosDialog(CGIFDoc* doc, QvIntPoint32& delta) {
  return RunPairDialog(kQvOffsetPosDialogID, delta.h, delta.v, [&](i64 x, i64 y) {
    // Any offset past 16 bits moves a frame off the screen; checked here so nothing is cut to 32 bits.
    if (x < -kMaxU16 || x > kMaxU16 || y < -kMaxU16 || y > kMaxU16) return false;
    const QvIntPoint32 candidate{i32(x), i32(y)};
    if (!CKLOffsetPos::InBounds(doc, candidate)) return false;
    delta = candidate;
    return true;
  });
}

bool QvKLSetPosDialog(CGIFDoc* doc, QvUnsPoint16& position) {
  return RunPairDialog(kQvSetPosDialogID, position.h, position.v, [&](i64 x, i64 y) {
    // A position holds 16 bits: 65536 is refused, not taken as 0.
    if (x < 0 || x > kMaxU16 || y < 0 || y > kMaxU16) return false;
    const QvUnsPoint16 candidate{u16(x), u16(y)};
    if (!CKLSetPos::InBounds(doc, candidate)) return false;
    position = candidate;
    return true;
  });
}

bool QvCropDialog(QvIntRect32& rect, u32 frameWidth, u32 frameHeight) {
  enum : PaneIDT { kTop = 3, kLeft = 4, kBottom = 5, kRight = 6 };
  KLOptionDialog dialog(kQvCropDialogID);
  dialog.SetNumber(kTop, rect.top);
  dialog.SetNumber(kLeft, rect.left);
  dialog.SetNumber(kBottom, rect.bottom);
  dialog.SetNumber(kRight, rect.right);
  dialog.Show();
  dialog.Target(kTop);
  return dialog.Run([&] {
    const std::optional<i64> top = dialog.Number(kTop), left = dialog.Number(kLeft);
    const std::optional<i64> bottom = dialog.Number(kBottom), right = dialog.Number(kRight);
    // The rectangle must be a part of the frame: cropping to an area beside it leaves no pixels.
    if (!top || !left || !bottom || !right || *left < 0 || *top < 0 || *right <= *left || *bottom <= *top ||
        *right > i64(frameWidth) || *bottom > i64(frameHeight))
      return Alerted(kOutOfRange);
    rect = {i32(*left), i32(*top), i32(*bottom), i32(*right)};
    return true;
  });
}

bool QvResizeDialog(u32& width, u32& height, u32 maxWidth, u32 maxHeight) {
  enum : PaneIDT { kWidth = 3, kHeight = 4 };
  KLOptionDialog dialog(kQvResizeDialogID);
  dialog.SetNumber(kWidth, width);
  dialog.SetNumber(kHeight, height);
  dialog.Show();
  dialog.Target(kWidth);
  return dialog.Run([&] {
    const std::optional<i64> w = dialog.Number(kWidth), h = dialog.Number(kHeight);
    // A frame of no pixels cannot be made.
    if (!w || !h || *w < 1 || *h < 1) return Alerted(kOutOfRange);
    if (*w > i64(maxWidth) || *h > i64(maxHeight)) {
      return Alerted(("Width cannot be greater than " + std::to_string(maxWidth) +
                      " and height cannot be greater than " + std::to_string(maxHeight))
                         .c_str());
    }
    width = u32(*w);
    height = u32(*h);
    return true;
  });
}

bool QvReduceBitDepthDialog(u16& colours) {
  KLOptionDialog dialog(kQvReduceBitDepthDialogID);
  PresetColours(dialog, colours);
  dialog.Show();
  FollowSwitch(dialog, kColourField, dialog.IsOn(kOtherColours));
  return dialog.Run(
      [&] {
        const std::optional<u16> chosen = ChosenColours(dialog);
        if (chosen) colours = *chosen;
        return chosen.has_value();
      },
      [&](MessageT message) {
        if (message == msg_RadioChanged) FollowSwitch(dialog, kColourField, dialog.IsOn(kOtherColours));
      });
}

bool QvForceToGlobalDialog(u8& reduce, u16& colours) {
  enum : PaneIDT { kReduce = 23 };
  KLOptionDialog dialog(kQvForceToGlobalDialogID);
  PresetColours(dialog, colours);
  dialog.SetOn(kReduce, reduce != 0);
  dialog.Show();
  // The colour choice counts only while reducing: it is disabled with the check box off.
  auto follow = [&](bool boxChanged) {
    const bool reducing = dialog.IsOn(kReduce);
    if (boxChanged)
      for (PaneIDT id = kColourGroup; id <= kOtherColours; ++id) dialog.SetEnabled(id, reducing);
    FollowSwitch(dialog, kColourField, reducing && dialog.IsOn(kOtherColours));
  };
  follow(true);
  return dialog.Run(
      [&] {
        if (!dialog.IsOn(kReduce)) {
          reduce = 0;
          return true;
        }
        const std::optional<u16> chosen = ChosenColours(dialog);
        if (!chosen) return false;
        colours = *chosen;
        reduce = 1;
        return true;
      },
      [&](MessageT message) {
        if (message == msg_ReduceBox || message == msg_RadioChanged) follow(message == msg_ReduceBox);
      });
}

bool QvKLRotateDialog(float& angle) {
  enum : PaneIDT { kAngleField = 10, kClockwise = 11 };
  KLOptionDialog dialog(kQvRotateDialogID);
  dialog.Field(kAngleField);
  dialog.Show();
  dialog.Target(kAngleField);
  return dialog.Run([&] {
    Str255 text;
    dialog.Field(kAngleField)->GetDescriptor(text);
    float value = 0;
    if (!QvStrToFloat(text, value) || value < 0.0001f || value > 359.9999f) return Refused(1);
    angle = dialog.IsOn(kClockwise) ? 360 - value : value;
    return true;
  });
}

bool QvStrToFloat(unsigned char* text, float& value) {
  // Read by its length: the text is never written, so a full 255-byte string is safe.
  value = 0;
  const unsigned length = text[0];
  unsigned at = 1;
  for (; at <= length && text[at] != '.'; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + float(text[at] - '0');
  }
  // Each fraction digit is worth a tenth of the one before; the divisor is a double so that long
  // fractions add ever smaller amounts instead of wrapping.
  double divisor = 1;
  for (++at; at <= length; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    divisor *= 10;
    value += float((text[at] - '0') / divisor);
  }
  return true;
}
