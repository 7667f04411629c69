#pragma once
// The document window: a framework window that knows its document and broadcasts when it is
// activated. Its title extra and its place in the Window menu come later; for now they do nothing.

#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LWindow.h"

class LDocument;

// Sent with the window itself when it is activated.
inline constexpr MessageT msg_KLDocWindowActivated = 1031;

class CDocWindow : public LWindow, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("DocW") };

  explicit CDocWindow(LStream* stream) : LWindow(stream) {}

  void SetDocPtr(LDocument* document) { mDocument = document; }
  LDocument* GetDocPtr() const { return mDocument; }
  void SetTitleExtra(ConstStr255Param) {}
  void AddToWinMenu() {}

 protected:
  void ActivateSelf() override;

 private:
  LDocument* mDocument = nullptr;
};
