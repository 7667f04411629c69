#pragma once
// Lists of frame copies that own their frames with the list: the clipboard's private frames and the
// fresh copies it hands to each paste. Deleting the list deletes every frame in it.

#include <memory>

#include "qvcode2/base/QvList.h"

class QvImage;

struct KLFrameListDeleter {
  void operator()(QvList* list) const;
};
using KLFrameList = std::unique_ptr<QvList, KLFrameListDeleter>;

// An empty list; 2 when it cannot be made.
KLFrameList KLNewFrameList();
// Appends a duplicate of frame (27 for none); when the copy or its place cannot be made the error
// goes on and the list is as it was.
void KLAppendDuplicate(QvList& list, QvImage* frame);
// Duplicates of every frame of source, in order; nothing is left behind when one copy fails.
KLFrameList KLDuplicateFrames(const QvList& source);
