#pragma once
// An active scroller that answers one more message, its scroll-position message, by moving to a
// scroll position; the position is left as it is here. No layout names this class.

#include "platform/framework/LListener.h"
#include "platform/framework/LScroller.h"

class CQvActiveScroller : public LActiveScroller, public LListener {
 public:
  CQvActiveScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, const SScrollerInfo& scrollerInfo,
                    MessageT scrollPosMessage, LView* scrollingView = nullptr);

  virtual void SetScrollPosMessage(MessageT message) { mScrollPosMessage = message; }
  MessageT GetScrollPosMessage() const { return mScrollPosMessage; }

  // The scroll-position message (when not 0) goes to SetScrollPosition; the framework's scroller
  // takes no other messages.
  void ListenToMessage(MessageT message, void* ioParam) override;
  virtual void SetScrollPosition(const SPoint32& position);

 private:
  MessageT mScrollPosMessage = msg_Nothing;
};
