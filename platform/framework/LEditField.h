#pragma once
// A text field over TextEdit: at most 255 bytes of text, a maximum length, an optional key filter,
// an optional box. It is a commander: while it is the target it takes keys (the filter decides
// first) and the Edit commands, and its caret blinks.
//
// UserChangedText is called after every change the user makes to the text (typing, deleting,
// cutting, pasting, clearing); changes made by code (SetDescriptor, SetValue) do not call it.

#include <string>

#include "platform/framework/LCommander.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UKeyFilters.h"

class LEditField : public LPane, public LCommander, public LPeriodical {
 public:
  enum : ClassIDT { class_ID = FourCC("edit") };

  LEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars, Boolean hasBox,
             Boolean wordWrap, TEKeyFilterFunc keyFilter, LCommander* super);
  explicit LEditField(LStream* stream);
  ~LEditField() override;

  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param descriptor);
  // The leading whole number of the text (a minus sign may lead), 0 when there is none.
  virtual SInt32 GetValue() const;
  virtual void SetValue(SInt32 value);

  virtual void SelectAll();
  SInt16 GetMaxChars() const { return mMaxChars; }
  void SetMaxChars(SInt16 maxChars);
  TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
  void SetKeyFilter(TEKeyFilterFunc keyFilter) { mKeyFilter = keyFilter; }
  ResIDT GetTextTraitsID() const { return mTextTraitsID; }
  Boolean HasBox() const { return mHasBox; }

  // The TextEdit record (made once the field is in a window); null before.
  TEHandle GetMacTEH();

  Boolean HandleKeyPress(const EventRecord& keyEvent) override;
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

  // Blinks the caret while the field is the target.
  void SpendTime(const EventRecord& event) override;
  // The caret's next blink while the field is the target and shows; nothing otherwise.
  UInt32 TicksUntilDue() const override;

  virtual void UserChangedText() {}

 protected:
  void ClickSelf(const SMouseDownEvent& mouseDown) override;
  void DrawSelf() override;
  virtual void DrawBox();
  void BeTarget() override;
  void DontBeTarget() override;

  // Runs a TextEdit change made by the user with the field focused, then UserChangedText when the
  // text changed.
  template <class F>
  void UserEdit(F&& edit);

  std::string TextNow() const;

  ResIDT mTextTraitsID = 0;
  SInt16 mMaxChars = 255;
  Boolean mHasBox = true;
  Boolean mWordWrap = false;
  TEKeyFilterFunc mKeyFilter = nullptr;

 private:
  // Brings the record's rectangles up to date with the frame; makes the record when needed.
  TEHandle Prepare();
  void TextRect(Rect& ioFrame) const;

  TEHandle mTextEditH = nullptr;
  GrafPtr mTextEditPort = nullptr;
  // The text while there is no record yet.
  std::string mText;
};

using LEditText = LEditField;
