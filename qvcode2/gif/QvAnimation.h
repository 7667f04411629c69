#pragma once
// The editable animation: frames in playing order, each with a selected flag, the logical screen
// size, the file-wide format record and one opaque value for the owner. The animation owns its
// frames and its record. Frames are reached by index (0 is the first); a missing frame raises 27.
//
// The selection walks of the edit actions are GetFirstSelectedFrame, then GetNextSelectedFrame with
// the index just found until it answers false.

#include <cstdint>

#include "qvcode2/base/QvList.h"
#include "qvcode2/base/QvTypes.h"

class QvImage;
class QvImageFile;
class QvImgFmtGlobalInfo;

class QvAnimation {
 public:
  // One frame's place in the list. It never deletes its image: the animation does.
  class QvAnimationElement {
   public:
    explicit QvAnimationElement(QvImage* image) : mImage(image) {}
    QvAnimationElement(const QvAnimationElement&) = delete;
    QvAnimationElement& operator=(const QvAnimationElement&) = delete;
    virtual ~QvAnimationElement() = default;

    QvImage* GetImagePtr() const { return mImage; }
    // Stores the new image and returns the previous one; 27 for a null image or when none is held.
    QvImage* SetImagePtr(QvImage* image);
    bool IsSelected() const { return mSelected != 0; }
    void Select() { mSelected = 1; }
    void Deselect() { mSelected = 0; }

   private:
    QvImage* mImage;
    u8 mSelected = 0;
  };

  QvAnimation() = default;
  QvAnimation(const QvAnimation&) = delete;
  QvAnimation& operator=(const QvAnimation&) = delete;
  virtual ~QvAnimation();

  // The frame, still the animation's.
  virtual QvImage* GetFrame(u32 index);
  // Removes the frame and deletes its image.
  virtual void Delete(u32 index);
  // Removes the frame and hands its image to the caller.
  virtual QvImage* Cut(u32 index);
  // Takes image into the frame's place and hands the previous image to the caller.
  virtual QvImage* Swap(u32 index, QvImage* image);
  // Where imported and pasted frames go: the first unselected frame after the first selected one,
  // otherwise the end.
  virtual u32 GetInsertionPoint();
  // The image then sits at index (index may equal the count) and is the animation's. When it raises
  // (27 for a null image or an index past the count, 2 when no element can be made), the image
  // stays the caller's and the frames are as they were.
  virtual void InsertAtIndex(u32 index, QvImage* image, u8 selected);

  // The generic path through a multi-frame file. Read wants a file open for reading; Write a file
  // opened for writing by the caller and an animation with a global record (27 otherwise).
  virtual void Read(QvImageFile* file);
  // The file's next frame, inserted unselected; the image is deleted when the insertion fails.
  virtual void ReadFrameIntoIndex(QvImageFile* file, u32 index);
  virtual void ReadFrameAppend(QvImageFile* file);
  // Returns the number of frames written.
  virtual u32 Write(QvImageFile* file);
  // With the file format's default frame record.
  virtual void WriteFrameFromIndex(QvImageFile* file, u32 index);

  // The global record, still the animation's; may be null.
  virtual QvImgFmtGlobalInfo* GetFormatInfoPtr();
  // Deletes the held record and takes info (null allowed); the record already held stays as it is.
  virtual void SetFormatInfoPtr(QvImgFmtGlobalInfo* info);
  // Hands the record to the caller and holds none.
  virtual QvImgFmtGlobalInfo* ReleaseFormatInfoPtr();
  // Takes info and hands back the record held before. Swapping in the record already held keeps it
  // and hands back null, so that it never has two owners.
  virtual QvImgFmtGlobalInfo* SwapFormatInfoPtr(QvImgFmtGlobalInfo* info);

  virtual u32 GetGlobalWidth() const { return mGlobalWidth; }
  virtual u32 GetGlobalHeight() const { return mGlobalHeight; }
  // The frames are not compared with it.
  virtual void SetGlobalSize(u32 width, u32 height);
  // The largest frame width and the largest frame height, perhaps of different frames; 0 x 0 without
  // frames.
  virtual void FindGreatestDimensions(u32& width, u32& height);
  // A new unselected element holding image; 2 when it cannot be made.
  virtual QvAnimationElement* NewDefaultElement(QvImage* image);

  u32 GetCount() const { return mFrames.GetCount(); }
  void Append(QvImage* image, u8 selected) { InsertAtIndex(GetCount(), image, selected); }

  // Opaque to the animation; wide enough for an address.
  uintptr_t GetUserValue() const { return mUserValue; }
  void SetUserValue(uintptr_t value) { mUserValue = value; }

  // Selection; only the flags change.
  void SelectAddFrame(u32 index);
  void SelectRemoveFrame(u32 index);
  void SelectFrame(u32 index);
  void SelectAll();
  void DeselectAll();
  bool AnyFramesSelected() const;
  bool FrameIsSelected(u32 index) const;
  // Selects first to last inclusive; a range running past the last frame selects up to the end and
  // then raises 27.
  void SelectRangeOfFrames(u32 first, u32 last);
  u32 CountSelectedFrames() const;

  // From start towards the last frame (or towards frame 0), the first frame whose selected flag is
  // state; false when there is none or start is at or past the count. A null image argument raises
  // 27 before anything else.
  bool FindForwareSelectDeselectFrame(u8 state, u32 start, u32& index, QvImage** image);
  bool FindBackwardSelectDeselectFrame(u8 state, u32 start, u32& index, QvImage** image);
  bool GetFirstSelectedFrame(u32& index, QvImage** image);
  bool GetNextSelectedFrame(u32 after, u32& index, QvImage** image);
  bool GetFirstDeselectedFrame(u32& index, QvImage** image);
  bool GetNextDeselectedFrame(u32 after, u32& index, QvImage** image);
  bool GetLastSelectedFrame(u32& index, QvImage** image);
  bool GetLastDeselectedFrame(u32& index, QvImage** image);

 private:
  // The element at index; 27 when missing.
  QvAnimationElement* ElementAt(u32 index) const;
  // The element's image; 27 when it holds none.
  static QvImage* ImageOf(const QvAnimationElement* element);
  bool FindSelectDeselectFrame(u8 state, u32 start, bool forward, u32& index, QvImage** image);
  // Unlinks and deletes the element at index and returns its image.
  QvImage* Unlink(u32 index);

  QvList mFrames;  // of QvAnimationElement*
  u32 mGlobalWidth = 0;
  u32 mGlobalHeight = 0;
  QvImgFmtGlobalInfo* mFormatInfo = nullptr;
  uintptr_t mUserValue = 0;
};
