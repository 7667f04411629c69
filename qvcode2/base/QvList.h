#pragma once
// A doubly linked list of untyped item pointers with index access. The list owns its elements,
// never the items. No count is kept: index access walks from the head, which suits the short
// lists it holds (frames, tools).

#include "qvcode2/base/QvTypes.h"

class QvElement {
 public:
  void* GetItem() const { return mItem; }
  void SetItem(void* item) { mItem = item; }
  QvElement* Next() const { return mNext; }
  QvElement* Last() const { return mLast; }

 private:
  friend class QvList;
  QvElement(QvElement* last, QvElement* next, void* item) : mLast(last), mNext(next), mItem(item) {}

  QvElement* mLast;
  QvElement* mNext;
  void* mItem;
};

class QvList {
 public:
  QvList() = default;
  QvList(const QvList&) = delete;
  QvList& operator=(const QvList&) = delete;
  ~QvList();

  QvElement* GetHead() const { return mHead; }
  QvElement* GetTail() const { return mTail; }
  u32 GetCount() const;
  // Null at or past the count.
  QvElement* GetElement(u32 index) const;
  void* GetItem(u32 index) const;

  QvElement* Append(void* item);
  QvElement* InsertAfter(QvElement* element, void* item);
  QvElement* InsertBefore(QvElement* element, void* item);
  // The item then sits at index; an index past the count raises code 26.
  QvElement* InsertAtIndex(u32 index, void* item);
  // Frees the element, never the item; a null element is ignored.
  void Delete(QvElement* element);
  void Delete(u32 index);
  void SwapWith(QvList& other);

 private:
  QvElement* NewElement(QvElement* last, QvElement* next, void* item);

  QvElement* mHead = nullptr;
  QvElement* mTail = nullptr;
};
