/*
 * A pane that draws the picture resource numbered mPictureID into its local frame. The number is
 * given directly or read from the stream's "pictureID" field.
 */
#include "platform/framework/LPicture.h"

#include "platform/framework/LButton.h"
#include "platform/framework/SViewFields.h"

LPicture::LPicture(const SPaneInfo& paneInfo, ResIDT pictureID) : LPane(paneInfo), mPictureID(pictureID) {}

LPicture::LPicture(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  mPictureID = ResIDT(f.Int("pictureID"));
}

void LPicture::SetPictureID(ResIDT pictureID) {
  // An unchanged number causes no refresh.
  if (pictureID == mPictureID) return;
  mPictureID = pictureID;
  Refresh();
}

void LPicture::DrawSelf() {
  Rect frame;
  if (CalcLocalFrameRect(frame)) DrawPictureResource(mPictureID, frame);
}
