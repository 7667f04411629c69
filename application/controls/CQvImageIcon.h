#pragma once
// A frame row's 32 x 32 thumbnail: the logical screen scaled to fit, in the document's background
// colour, with the frame drawn at its scaled place and mid grey where the screen does not fill the
// square. It draws by copying an offscreen, which the list's generator renders in idle time.

#include <memory>

#include "platform/framework/LGWorld.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LPane.h"
#include "qvcode2/base/QvTypes.h"

class CQvImageIconGenerator;
class QvAnimation;
class QvImage;

class CQvImageIcon : public LPane, public LListener {
 public:
  // Registers with the generator, which flags the thumbnail for rendering; 2 when the offscreen
  // cannot be made.
  CQvImageIcon(const SPaneInfo& paneInfo, QvAnimation* animation, u32 frameIndex, CQvImageIconGenerator* generator);
  ~CQvImageIcon() override;

  // 1032 (the animation changed): takes the animation given and asks to be rendered again.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Renders the offscreen from the frame: 21 when the index is past the frames, 27 without the frame
  // or its GIF record or a logical screen.
  void CreateIcon();

  // Fits the logical screen and the frame into the pane: sizes and places in the pane's own
  // coordinates.
  void CalcIconSizeAndPos(QvImage* frame, SDimension16& screenSize, Point& screenPos, SDimension16& frameSize,
                          Point& framePos) const;

  void SetAnimPtr(QvAnimation* animation) { mAnimation = animation; }
  void SetFrameIndex(u32 index) { mFrameIndex = index; }
  u32 GetFrameIndex() const { return mFrameIndex; }
  // The rendered square (32 bits a pixel, red, green and blue at bytes 1 to 3).
  const LGWorld* GetOffscreen() const { return mOffscreen.get(); }

 protected:
  void DrawSelf() override;

 private:
  // The offscreen's pixel memory and its row bytes.
  u8* Pixels(std::size_t& outRowBytes) const;

  CQvImageIconGenerator* mGenerator;
  QvAnimation* mAnimation;
  u32 mFrameIndex;
  std::unique_ptr<LGWorld> mOffscreen;
};
