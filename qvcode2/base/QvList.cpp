/*
 * Implements the list's links and its one-element cache. GetElement walks from whichever of head,
 * tail and cached element is nearest, and stores where it stopped. Every insert or delete either
 * adjusts the cached index so it stays correct or forgets the cache. Elements are allocated here
 * and freed by Delete; items are never touched.
 */
#include "qvcode2/base/QvList.h"

#include <new>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"

QvList::~QvList() {
  while (mHead) Delete(mHead);
}

QvElement* QvList::GetElement(u32 index) const {
  if (index >= mCount) return nullptr;
  // Walk from whichever known place is nearest: the head, the tail or the element last reached.
  QvElement* e = mHead;
  u32 at = 0;
  u32 distance = index;
  // Example: with count 10, index 8 and the cache at 6, the head is 8 away, the tail 1 and the
  // cache 2. The walk therefore starts at the tail and steps back once.
  if (mCount - 1 - index < distance) {
    e = mTail;
    at = mCount - 1;
    distance = mCount - 1 - index;
  }
  if (mCached) {
    const u32 fromCache = index > mCachedIndex ? index - mCachedIndex : mCachedIndex - index;
    if (fromCache < distance) {
      e = mCached;
      at = mCachedIndex;
    }
  }
  for (; at < index; ++at) e = e->mNext;
  for (; at > index; --at) e = e->mLast;
  mCached = e;
  mCachedIndex = index;
  return e;
}

void* QvList::GetItem(u32 index) const {
  QvElement* e = GetElement(index);
  return e ? e->mItem : nullptr;
}

QvElement* QvList::NewElement(QvElement* last, QvElement* next, void* item) {
  auto* e = new (std::nothrow) QvElement(last, next, item);
  // An allocation failure is raised as code 2 rather than as std::bad_alloc.
  QV_THROW_IF_NULL(e, kQvErrMemory);
  return e;
}

QvElement* QvList::Append(void* item) {
  if (!mTail) {
    // An empty list gets one element that is head and tail at once, because InsertAfter needs an
    // existing element.
    mHead = mTail = NewElement(nullptr, nullptr, item);
    mCount = 1;
    return mHead;
  }
  return InsertAfter(mTail, item);
}

QvElement* QvList::InsertAfter(QvElement* element, void* item) {
  if (!element) QV_THROW(kQvErrListIndex);
  QvElement* e = NewElement(element, element->mNext, item);
  if (element->mNext) {
    element->mNext->mLast = e;
  } else {
    mTail = e;
  }
  element->mNext = e;
  ++mCount;
  // Inserting after the remembered element leaves its index as it was.
  if (element != mCached) Forget();
  return e;
}

QvElement* QvList::InsertBefore(QvElement* element, void* item) {
  if (!element) QV_THROW(kQvErrListIndex);
  QvElement* e = NewElement(element->mLast, element, item);
  if (element->mLast) {
    element->mLast->mNext = e;
  } else {
    mHead = e;
  }
  element->mLast = e;
  ++mCount;
  // The remembered element has moved up one place, so its index follows it instead of the cache
  // being dropped.
  if (element == mCached) {
    ++mCachedIndex;
  } else {
    Forget();
  }
  return e;
}

QvElement* QvList::InsertAtIndex(u32 index, void* item) {
  // This is checked before index 0, so inserting into an empty list appends rather than passing a
  // null head to InsertBefore.
  if (index == mCount) return Append(item);
  if (index == 0) return InsertBefore(mHead, item);
  QvElement* before = GetElement(index - 1);
  if (!before) QV_THROW(kQvErrListIndex);
  return InsertAfter(before, item);
}

void QvList::Delete(QvElement* element) {
  if (!element) return;
  if (element->mLast) {
    element->mLast->mNext = element->mNext;
  } else {
    mHead = element->mNext;
  }
  if (element->mNext) {
    element->mNext->mLast = element->mLast;
  } else {
    mTail = element->mLast;
  }
  // Deleting the remembered element remembers its predecessor instead, so that deleting by index
  // while walking forward stays linear.
  if (element == mCached && element->mLast) {
    mCached = element->mLast;
    --mCachedIndex;
  } else {
    Forget();
  }
  delete element;
  --mCount;
}

void QvList::Delete(u32 index) { Delete(GetElement(index)); }

void QvList::SwapWith(QvList& other) {
  std::swap(mHead, other.mHead);
  std::swap(mTail, other.mTail);
  std::swap(mCount, other.mCount);
  // The remembered elements now belong to the other list, so both caches are dropped.
  Forget();
  other.Forget();
}
