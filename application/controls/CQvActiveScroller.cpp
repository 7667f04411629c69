/*
 * Adds a listener to the active scroller that moves to a position sent with its own message.
 * SetScrollPosition is the hook for that move.
 */
#include "application/controls/CQvActiveScroller.h"

CQvActiveScroller::CQvActiveScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo,
                                     const SScrollerInfo& scrollerInfo, MessageT scrollPosMessage, LView* scrollingView)
    : LActiveScroller(paneInfo, viewInfo, scrollerInfo, scrollingView), mScrollPosMessage(scrollPosMessage) {}

void CQvActiveScroller::ListenToMessage(MessageT message, void* ioParam) {
  // With message 0 nothing matches, and a null position is ignored.
  if (message != msg_Nothing && message == mScrollPosMessage && ioParam) {
    SetScrollPosition(*static_cast<const SPoint32*>(ioParam));
  }
}

void CQvActiveScroller::SetScrollPosition(const SPoint32&) {}
