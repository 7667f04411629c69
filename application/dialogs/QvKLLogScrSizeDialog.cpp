#include "application/dialogs/QvKLLogScrSizeDialog.h"

#include <algorithm>
#include <optional>
#include <string>

#include "application/dialogs/KLOptionDialog.h"
#include "application/dialogs/QvAlertString.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LPane.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/text/QvString.h"

namespace {

enum : PaneIDT { kCaption = 1, kWidthField = 22, kHeightField = 23 };
enum : MessageT { msg_AlignFirst = 2000, msg_AlignLast = 2008, msg_SmallestWidth = 2009, msg_SmallestHeight = 2010 };

constexpr i64 kMaxSide = 65535;

// One axis: the smallest size that keeps every frame inside, given the margins before and after the
// frames and which part of the axis stays (0 near edge, 1 middle, 2 far edge). The middle moves by
// new/2 - old/2 with each half truncated, so the near margin becomes near + new/2 - old/2 and the far
// one far + ceil(new/2) - ceil(old/2); both must stay at or above 0.
i64 MinAxis(u8 part, i64 size, i64 nearSpace, i64 farSpace, bool hasFrames) {
  switch (part) {
    case 0: return size - farSpace;
    case 2: return size - nearSpace;
    default: {
      if (!hasFrames) return 0;
      const i64 halfBefore = size / 2 - nearSpace;      // new/2 must reach this
      const i64 halfAfter = (size + 1) / 2 - farSpace;  // ceil(new/2) must reach this
      return std::max(2 * halfBefore, 2 * halfAfter - 1);
    }
  }
}

u32 AtLeastOne(i64 value) { return u32(std::clamp<i64>(value, 1, 0xFFFFFFFF)); }

std::string CaptionText(const unsigned char* text, u32 width, u32 height) {
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]) + " " + std::to_string(width) + " Wide by " +
         std::to_string(height) + " High";
}

}  // namespace

void QvKLLSSMinSize(CGIFDoc* doc, QvKLFrameAlign align, u32& minWidth, u32& minHeight) {
  if (align >= kQvAlignCount) {
    minWidth = minHeight = 1;
    return;
  }
  QvAnimation* animation = doc->GetAnimPtr();
  const bool hasFrames = animation->GetCount() > 0;
  minWidth = AtLeastOne(
      MinAxis(align % 3, animation->GetGlobalWidth(), doc->FindMinLeftSpace(), doc->FindMinRightSpace(), hasFrames));
  minHeight = AtLeastOne(
      MinAxis(align / 3, animation->GetGlobalHeight(), doc->FindMinTopSpace(), doc->FindMinBottomSpace(), hasFrames));
}

bool QvKLLogScrSizeDialog(CGIFDoc* doc, u32& width, u32& height, QvKLFrameAlign& align, u32 proposedWidth,
                          u32 proposedHeight) {
  QvAnimation* animation = doc->GetAnimPtr();
  KLOptionDialog dialog(kQvLogScrSizeDialogID);
  QvKLFrameAlign current = align < kQvAlignCount ? align : kQvAlignTopLeft;
  dialog.SetOn(PaneIDT(QvLSSAlignPaneFromVal(current)), true);
  dialog.Show();

  LPane* caption = dialog.Pane(kCaption);
  Str255 text;
  caption->GetDescriptor(text);
  caption->SetDescriptor(
      QvString(CaptionText(text, animation->GetGlobalWidth(), animation->GetGlobalHeight()).c_str()));
  dialog.SetNumber(kWidthField, std::max(width, proposedWidth));
  dialog.SetNumber(kHeightField, std::max(height, proposedHeight));
  dialog.Target(kWidthField);

  return dialog.Run(
      [&] {
        u32 minWidth = 0, minHeight = 0;
        QvKLLSSMinSize(doc, current, minWidth, minHeight);
        // An insertion proposes the size its new frames need: a smaller screen would leave them
        // outside it.
        minWidth = std::max(minWidth, proposedWidth);
        minHeight = std::max(minHeight, proposedHeight);
        const std::optional<i64> w = dialog.Number(kWidthField);
        const std::optional<i64> h = dialog.Number(kHeightField);
        if (!w || !h || *w < i64(minWidth) || *h < i64(minHeight)) {
          QvAlertString("Width and/or height values are below minimum values");
          return false;
        }
        if (*w > kMaxSide || *h > kMaxSide) {
          QvAlertString("Width and height cannot be greater than 65535.");
          return false;
        }
        align = current;
        width = u32(*w);
        height = u32(*h);
        return true;
      },
      [&](MessageT message) {
        if (message >= msg_AlignFirst && message <= msg_AlignLast) {
          const PaneIDT chosen = PaneIDT(QvLSSAlignPaneFromMsg(long(message)));
          if (chosen == QvLSSAlignPaneFromVal(current)) return;
          dialog.SetOn(PaneIDT(QvLSSAlignPaneFromVal(current)), false);
          dialog.SetOn(chosen, true);
          current = QvLSSAlignValFromPane(chosen);
        } else if (message == msg_SmallestWidth || message == msg_SmallestHeight) {
          u32 minWidth = 0, minHeight = 0;
          QvKLLSSMinSize(doc, current, minWidth, minHeight);
          if (message == msg_SmallestWidth) {
            dialog.SetNumber(kWidthField, std::max(minWidth, proposedWidth));
          } else {
            dialog.SetNumber(kHeightField, std::max(minHeight, proposedHeight));
          }
        }
      });
}
