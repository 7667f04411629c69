#pragma once
// A pane that shows a 'PICT' resource scaled into its frame (nothing when the picture is missing).

#include "platform/framework/LPane.h"

class LPicture : public LPane {
 public:
  enum : ClassIDT { class_ID = FourCC("pict") };

  LPicture(const SPaneInfo& paneInfo, ResIDT pictureID);
  explicit LPicture(LStream* stream);

  ResIDT GetPictureID() const { return mPictureID; }
  // Shows another picture (drawn at the next update).
  void SetPictureID(ResIDT pictureID);

 protected:
  void DrawSelf() override;

  ResIDT mPictureID = 0;
};
