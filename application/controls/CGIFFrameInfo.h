#pragma once
// One row of the frame list: frame i's number, interlacing, palette kind and transparency, its
// delay and disposal, and its size and place on the logical screen. A click selects frames (Ctrl
// toggles one, Shift extends a range); its current-frame button's click goes to the list as 1033.
// The list makes, places and deletes rows; the row's pane ID is its frame index.

#include <string>

#include "application/app/KLMessages.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class QvGIFFrameInfo;

class CGIFFrameInfo : public LView, public LListener, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("FrIn") };
  static constexpr ResIDT kFieldTraitsID = 130;
  static constexpr ResIDT kTitleTraitsID = 132;
  static constexpr ResIDT kFieldOnBlackTraitsID = 133;
  static constexpr ResIDT kTitleOnBlackTraitsID = 135;

  CGIFFrameInfo(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, CGIFDoc* doc, u32 frameIndex);

  u32 GetMyFrameIndex() const { return mFrameIndex; }
  void SetMyFrameIndex(u32) {}

  // 1030 takes the document; 1033 from the row's button goes on with the row's index; 1022 sets the
  // button (on for this row's frame) quietly and draws it (27 without a record).
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The three text lines of a frame's record.
  static std::string TitleText(u32 frameIndex);
  static std::string FlagsText(const QvGIFFrameInfo& info);
  static std::string TimingText(const QvGIFFrameInfo& info);
  static std::string PlaceText(const QvGIFFrameInfo& info);

  void DrawFrameInfo(QvGIFFrameInfo* info, u8 selected);

 protected:
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  // The frame's animation when the row's index lies inside it, else null.
  class QvAnimation* Animation() const;
  void DrawList();

  CGIFDoc* mDocument;
  u32 mFrameIndex;
};
