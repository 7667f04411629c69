#pragma once
// A doubly linked list of untyped item pointers with index access. The list owns its elements,
// never the items. It keeps its count and remembers the last element reached by index, so that
// appending is constant time and visiting the items by rising (or falling) index is linear overall.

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
  u32 GetCount() const { return mCount; }
  // Null at or past the count.
  QvElement* GetElement(u32 index) const;
  void* GetItem(u32 index) const;

  // The element given to InsertAfter, InsertBefore and Delete must belong to this list.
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
  void Forget() const { mCached = nullptr; }

  QvElement* mHead = nullptr;
  QvElement* mTail = nullptr;
  u32 mCount = 0;
  // The element last reached by index, and its index; null when unknown.
  mutable QvElement* mCached = nullptr;
  mutable u32 mCachedIndex = 0;
};
