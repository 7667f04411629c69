#include "qvcode2/base/QvList.h"

#include <new>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"

QvList::~QvList() {
  while (mHead) Delete(mHead);
}

u32 QvList::GetCount() const {
  u32 count = 0;
  for (QvElement* e = mHead; e; e = e->mNext) ++count;
  return count;
}

QvElement* QvList::GetElement(u32 index) const {
  QvElement* e = mHead;
  while (e && index > 0) {
    e = e->mNext;
    --index;
  }
  return e;
}

void* QvList::GetItem(u32 index) const {
  QvElement* e = GetElement(index);
  return e ? e->mItem : nullptr;
}

QvElement* QvList::NewElement(QvElement* last, QvElement* next, void* item) {
  auto* e = new (std::nothrow) QvElement(last, next, item);
  QV_THROW_IF_NULL(e, kQvErrMemory);
  return e;
}

QvElement* QvList::Append(void* item) {
  if (!mTail) {
    mHead = mTail = NewElement(nullptr, nullptr, item);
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
  return e;
}

QvElement* QvList::InsertAtIndex(u32 index, void* item) {
  if (index == 0) {
    if (!mHead) return Append(item);
    return InsertBefore(mHead, item);
  }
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
  delete element;
}

void QvList::Delete(u32 index) { Delete(GetElement(index)); }

void QvList::SwapWith(QvList& other) {
  std::swap(mHead, other.mHead);
  std::swap(mTail, other.mTail);
}
