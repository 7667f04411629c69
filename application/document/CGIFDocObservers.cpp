// The document's observers and the notifications it sends them.

#include "application/document/CGIFDoc.h"

KLDocObserverList& CGIFDoc::EveryDocumentObservers() {
  static KLDocObserverList list;
  return list;
}

void CGIFDoc::ObserveEveryDocument(KLDocObserver* observer) { EveryDocumentObservers().Add(observer); }

void CGIFDoc::NotifyChanged(const KLDocChange& change) {
  // Frames taken out (a delete, or the undo of an insertion) may leave the current index past the
  // end: the last frame is the current one then, also once frames come back.
  if (change.frameCount) mCurrentFrame = GetCurrentFrame();
  // Each observer hears the whole change before the next one does: the document window redraws
  // before the floating windows show what changed.
  mObservers.ForEach([&](KLDocObserver& observer) {
    if (change.logicalSize) observer.LogicalSizeChanged(*this);
    if (change.frameCount) observer.FrameCountChanged(*this);
    if (change.background) observer.BackgroundChanged(*this);
    if (change.palette) observer.PaletteChanged(*this);
    if (change.frames) observer.FramesChanged(*this, change.framesChange);
  });
}

void CGIFDoc::NotifyFramesChanged(const KLFramesChange& change) {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.FramesChanged(*this, change); });
}

void CGIFDoc::NotifyPaletteEntryChanged(u32 entry, const QvRGBColor& colour, const std::vector<u32>& written) {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.PaletteEntryChanged(*this, entry, colour, written); });
}

void CGIFDoc::NotifyColourPicked(u32 frame, u32 index) {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.ColourPicked(*this, frame, index); });
}

void CGIFDoc::NotifyCurrentFrameChanged(const KLSetFrameRecord& record) {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.CurrentFrameChanged(*this, record); });
}

void CGIFDoc::NotifySelectionChanged() {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.SelectionChanged(*this); });
}

void CGIFDoc::TitleChanged() {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.NameChanged(*this); });
}
