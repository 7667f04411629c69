/*
 * Keeps an animation as a list of elements, each pairing one owned image with a selected flag,
 * plus the screen size, an owned format record and a user value. Index-based calls go through
 * ElementAt and ImageOf, which raise kQvErrInternal for a missing frame or image before anything
 * changes. Read and Write move every frame through a QvImageFile in list order, and the selection
 * searches walk the list from a start index comparing each flag with the wanted state.
 */
#include "qvcode2/gif/QvAnimation.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImageFile.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

using Element = QvAnimation::QvAnimationElement;

namespace {

// Every list item is a QvAnimationElement put there by InsertAtIndex, so the cast recovers it.
Element* ElementOf(const QvElement* e) { return static_cast<Element*>(e->GetItem()); }

// The index after `after`, kept from wrapping round to frame 0.
u32 IndexAfter(u32 after) { return after == UINT32_MAX ? after : after + 1; }

}  // namespace

QvImage* QvAnimation::QvAnimationElement::SetImagePtr(QvImage* image) {
  if (!image || !mImage) QV_THROW(kQvErrInternal);
  QvImage* previous = mImage;
  mImage = image;
  return previous;
}

QvAnimation::~QvAnimation() {
  // Each element is unlinked before its image and the element itself are deleted, so the list
  // never holds a freed element; the format record goes last.
  while (QvElement* head = mFrames.GetHead()) {
    Element* element = ElementOf(head);
    mFrames.Delete(head);
    delete element->GetImagePtr();
    delete element;
  }
  delete mFormatInfo;
}

Element* QvAnimation::ElementAt(u32 index) const {
  QvElement* e = mFrames.GetElement(index);
  if (!e) QV_THROW(kQvErrInternal);
  return ElementOf(e);
}

QvImage* QvAnimation::ImageOf(const Element* element) {
  QvImage* image = element->GetImagePtr();
  if (!image) QV_THROW(kQvErrInternal);
  return image;
}

QvImage* QvAnimation::GetFrame(u32 index) { return ImageOf(ElementAt(index)); }

QvImage* QvAnimation::Unlink(u32 index) {
  // The image is checked before the list changes, so an element without one raises 27 and the
  // frame stays in place.
  Element* element = ElementAt(index);
  QvImage* image = ImageOf(element);
  mFrames.Delete(index);
  delete element;
  return image;
}

void QvAnimation::Delete(u32 index) { delete Unlink(index); }

QvImage* QvAnimation::Cut(u32 index) { return Unlink(index); }

QvImage* QvAnimation::Swap(u32 index, QvImage* image) {
  if (!image) QV_THROW(kQvErrInternal);
  return ElementAt(index)->SetImagePtr(image);
}

u32 QvAnimation::GetInsertionPoint() {
  // Example: flags 0,1,1,0 give first 1 and then the first unselected frame from 2, which is 3;
  // flags 0,1,1 find none after 1 and answer the count, 3, as does an animation with nothing
  // selected.
  u32 first = 0;
  u32 after = 0;
  QvImage* image = nullptr;
  if (GetFirstSelectedFrame(first, &image) && GetNextDeselectedFrame(first, after, &image)) return after;
  return GetCount();
}

void QvAnimation::InsertAtIndex(u32 index, QvImage* image, u8 selected) {
  if (!image || index > GetCount()) QV_THROW(kQvErrInternal);
  // The unique_ptr deletes the element if the list insertion raises; the image is not touched
  // then, so it stays the caller's.
  std::unique_ptr<Element> element(NewDefaultElement(image));
  QV_THROW_IF_NULL(element, kQvErrMemory);
  if (selected) {
    element->Select();
  } else {
    element->Deselect();
  }
  mFrames.InsertAtIndex(index, element.get());
  element.release();
}

Element* QvAnimation::NewDefaultElement(QvImage* image) {
  auto* element = new (std::nothrow) Element(image);
  QV_THROW_IF_NULL(element, kQvErrMemory);
  return element;
}

void QvAnimation::Read(QvImageFile* file) {
  if (!file) QV_THROW(kQvErrInternal);
  SetGlobalSize(file->GetGlobalWidth(), file->GetGlobalHeight());
  const u32 n = file->GetNumberOfFrames();
  // The frame count is taken first and reading starts from frame 0, so the n calls append the
  // file's frames in order.
  file->PositionAtFrame(0);
  for (u32 i = 0; i < n; ++i) ReadFrameAppend(file);
  // The record is taken only after every frame is read; a failed frame leaves the previous record
  // in place.
  SetFormatInfoPtr(file->GetGlobalInfo());
}

void QvAnimation::ReadFrameIntoIndex(QvImageFile* file, u32 index) {
  if (!file) QV_THROW(kQvErrInternal);
  QvImage* image = file->ReadNextFrame();
  try {
    InsertAtIndex(index, image, 0);
  } catch (...) {
    delete image;
    throw;
  }
}

void QvAnimation::ReadFrameAppend(QvImageFile* file) { ReadFrameIntoIndex(file, GetCount()); }

u32 QvAnimation::Write(QvImageFile* file) {
  if (!file || !mFormatInfo) QV_THROW(kQvErrInternal);
  file->SetGlobalSize(GetGlobalWidth(), GetGlobalHeight());
  // The file gets a copy, so the animation keeps its own record for later writes.
  file->SetGlobalInfo(mFormatInfo->Duplicate());
  const u32 count = GetCount();
  file->SetNumberOfFrames(count);
  for (u32 i = 0; i < count; ++i) WriteFrameFromIndex(file, i);
  return count;
}

void QvAnimation::WriteFrameFromIndex(QvImageFile* file, u32 index) {
  if (!file) QV_THROW(kQvErrInternal);
  file->WriteNextFrame(GetFrame(index));
}

QvImgFmtGlobalInfo* QvAnimation::GetFormatInfoPtr() { return mFormatInfo; }

void QvAnimation::SetFormatInfoPtr(QvImgFmtGlobalInfo* info) {
  // Without this check the held record would be deleted and then kept as a dangling pointer.
  if (info == mFormatInfo) return;
  delete mFormatInfo;
  mFormatInfo = info;
}

QvImgFmtGlobalInfo* QvAnimation::ReleaseFormatInfoPtr() {
  QvImgFmtGlobalInfo* info = mFormatInfo;
  mFormatInfo = nullptr;
  return info;
}

QvImgFmtGlobalInfo* QvAnimation::SwapFormatInfoPtr(QvImgFmtGlobalInfo* info) {
  // Releasing before setting stops SetFormatInfoPtr from deleting the old record, which goes back
  // to the caller. With info null, the held record is released and SetFormatInfoPtr then sees null
  // equal to null and does nothing.
  if (info && info == mFormatInfo) return nullptr;
  QvImgFmtGlobalInfo* released = ReleaseFormatInfoPtr();
  SetFormatInfoPtr(info);
  return released;
}

void QvAnimation::SetGlobalSize(u32 width, u32 height) {
  mGlobalWidth = width;
  mGlobalHeight = height;
}

void QvAnimation::FindGreatestDimensions(u32& width, u32& height) {
  width = height = 0;
  const u32 count = GetCount();
  for (u32 i = 0; i < count; ++i) {
    QvImage* frame = GetFrame(i);
    width = std::max(width, frame->GetWidth());
    height = std::max(height, frame->GetHeight());
  }
}

void QvAnimation::SelectAddFrame(u32 index) { ElementAt(index)->Select(); }

void QvAnimation::SelectRemoveFrame(u32 index) { ElementAt(index)->Deselect(); }

void QvAnimation::SelectFrame(u32 index) {
  DeselectAll();
  SelectAddFrame(index);
}

void QvAnimation::SelectAll() {
  for (QvElement* e = mFrames.GetHead(); e; e = e->Next()) ElementOf(e)->Select();
}

void QvAnimation::DeselectAll() {
  for (QvElement* e = mFrames.GetHead(); e; e = e->Next()) ElementOf(e)->Deselect();
}

bool QvAnimation::AnyFramesSelected() const { return CountSelectedFrames() != 0; }

bool QvAnimation::FrameIsSelected(u32 index) const { return ElementAt(index)->IsSelected(); }

void QvAnimation::SelectRangeOfFrames(u32 first, u32 last) {
  // The counter is 64-bit so that a last of UINT32_MAX ends the loop; a 32-bit counter would wrap
  // to 0 and never stop. ElementAt raises at the first missing index, leaving the earlier frames
  // selected.
  for (u64 i = first; i <= last; ++i) SelectAddFrame(u32(i));
}

u32 QvAnimation::CountSelectedFrames() const {
  u32 count = 0;
  // The bool from IsSelected adds 1 or 0.
  for (QvElement* e = mFrames.GetHead(); e; e = e->Next()) count += ElementOf(e)->IsSelected();
  return count;
}

bool QvAnimation::FindSelectDeselectFrame(u8 state, u32 start, bool forward, u32& index, QvImage** image) {
  if (!image) QV_THROW(kQvErrInternal);
  // Checked first so GetElement is only asked for an index inside the list; this also ends the
  // searches started at GetCount() - 1 on an empty animation, where the subtraction wraps to
  // UINT32_MAX.
  if (start >= GetCount()) return false;
  u32 at = start;
  for (QvElement* e = mFrames.GetElement(start); e; e = forward ? e->Next() : e->Last()) {
    const Element* element = ElementOf(e);
    QvImage* frame = ImageOf(element);
    // state is compared as a flag, so any nonzero state searches for selected frames.
    if (element->IsSelected() == (state != 0)) {
      index = at;
      *image = frame;
      return true;
    }
    at = forward ? at + 1 : at - 1;
  }
  return false;
}

bool QvAnimation::FindForwareSelectDeselectFrame(u8 state, u32 start, u32& index, QvImage** image) {
  return FindSelectDeselectFrame(state, start, true, index, image);
}

bool QvAnimation::FindBackwardSelectDeselectFrame(u8 state, u32 start, u32& index, QvImage** image) {
  return FindSelectDeselectFrame(state, start, false, index, image);
}

bool QvAnimation::GetFirstSelectedFrame(u32& index, QvImage** image) {
  return FindForwareSelectDeselectFrame(1, 0, index, image);
}

bool QvAnimation::GetNextSelectedFrame(u32 after, u32& index, QvImage** image) {
  // A search starting at UINT32_MAX is at or past any count, so it answers false.
  return FindForwareSelectDeselectFrame(1, IndexAfter(after), index, image);
}

bool QvAnimation::GetFirstDeselectedFrame(u32& index, QvImage** image) {
  return FindForwareSelectDeselectFrame(0, 0, index, image);
}

bool QvAnimation::GetNextDeselectedFrame(u32 after, u32& index, QvImage** image) {
  return FindForwareSelectDeselectFrame(0, IndexAfter(after), index, image);
}

bool QvAnimation::GetLastSelectedFrame(u32& index, QvImage** image) {
  return FindBackwardSelectDeselectFrame(1, GetCount() - 1, index, image);
}

bool QvAnimation::GetLastDeselectedFrame(u32& index, QvImage** image) {
  return FindBackwardSelectDeselectFrame(0, GetCount() - 1, index, image);
}
