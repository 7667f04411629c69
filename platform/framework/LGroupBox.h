#pragma once
// A view that frames the panes inside it, with its title in the top edge.

#include <string>

#include "platform/framework/LView.h"

class LGroupBox : public LView {
 public:
  enum : ClassIDT { class_ID = FourCC("gbox") };

  LGroupBox(const SPaneInfo& paneInfo, ConstStr255Param title, ResIDT textTraitsID);
  explicit LGroupBox(LStream* stream);

  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param descriptor);

 protected:
  void DrawSelf() override;

  std::string mTitle;
  ResIDT mTextTraitsID = 0;
};
