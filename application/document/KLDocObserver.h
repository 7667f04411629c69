#pragma once
// What a document tells the views that show it. The document and the actions that edit it know
// nothing of windows: after a change they call the document, and the document calls each of its
// observers (its own window, the floating windows) with the notifications below. Every
// notification has an empty default, so an observer overrides only what it shows.
//
// One change of an action reaches each observer, in the order they were added, as these
// notifications in this order: logical size, frame count, background, palette, frames. The
// document window is added first, then the floating windows, so the document window has redrawn
// before any floating window hears of the change.
//
// Lifetimes: an observer that is destroyed leaves every document it observes, and a document that
// is destroyed is forgotten by its observers; either may go first. An observer may be added or
// removed while a notification runs; one removed is not called again, one added hears the next
// notification.

#include <cstddef>
#include <vector>

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class KLDocObserverList;
struct KLSetFrameRecord;

// Which thumbnails of the frames window are rendered again.
enum class KLThumbnails : u8 {
  kNone,
  kAll,
  kListed,  // those of the frames named in KLFramesChange::frames
};

// What changed in the frames of the animation.
struct KLFramesChange {
  bool window = false;  // what the canvas shows changed: the document window redraws
  bool canvas = false;  // the same for the canvas alone
  bool list = false;    // the frames' records changed: the frame list is refreshed and redrawn
  // The frame count or the logical screen changed in the same step: every thumbnail is rendered
  // again, which redraws the list, and `thumbnails` is not looked at.
  bool allRows = false;
  KLThumbnails thumbnails = KLThumbnails::kNone;
  std::vector<u32> frames;  // 0-based indexes, for kListed
};

// A change of one update step, for CGIFDoc::NotifyChanged; what is false is not notified.
struct KLDocChange {
  bool logicalSize = false;
  bool frameCount = false;
  bool background = false;
  bool palette = false;
  bool frames = false;
  KLFramesChange framesChange;
};

class KLDocObserver {
 public:
  KLDocObserver() = default;
  KLDocObserver(const KLDocObserver&) = delete;
  KLDocObserver& operator=(const KLDocObserver&) = delete;
  // Leaves every document it observes.
  virtual ~KLDocObserver();

  // The logical screen's size changed.
  virtual void LogicalSizeChanged(CGIFDoc&) {}
  // Frames were added or taken out.
  virtual void FrameCountChanged(CGIFDoc&) {}
  // The background colour may have changed.
  virtual void BackgroundChanged(CGIFDoc&) {}
  // The current frame's colour table may have changed: whoever shows it reads it again.
  virtual void PaletteChanged(CGIFDoc&) {}
  virtual void FramesChanged(CGIFDoc&, const KLFramesChange&) {}
  // Entry `entry` of the colour table of the frames `written` took `colour`.
  virtual void PaletteEntryChanged(CGIFDoc&, u32 /*entry*/, const QvRGBColor& /*colour*/,
                                   const std::vector<u32>& /*written*/) {}
  // The dropper took colour index `index` of frame `frame`.
  virtual void ColourPicked(CGIFDoc&, u32 /*frame*/, u32 /*index*/) {}
  // The canvas shows another frame; the record says who moved it and where to. Told where the one
  // who moved it tells the floating windows (the frame slider, the frames list).
  virtual void CurrentFrameChanged(CGIFDoc&, const KLSetFrameRecord&) {}
  // The current frame was asked to become *asked.frameIndex (by asked.sender; by the document
  // window's frame slider when bySlider), also when it is that frame already or the index lies past
  // the frames: GetCurrentFrame() says what is current now. Whatever shows the document's own frame
  // follows (the canvas, the frame slider unless it asked, the title).
  virtual void CurrentFrameSet(CGIFDoc&, const KLSetFrameRecord& /*asked*/, bool /*bySlider*/) {}
  // Playback passed over frame `index` (a later one is due already): it is current, and composited
  // where it is shown, but not drawn on the screen.
  virtual void FramePassedOver(CGIFDoc&, u32 /*index*/) {}
  // ChangeLogicalSize set a new logical screen and asks what draws it to take it before the frames
  // move; a throw refuses it, and the document sets the old size back. LogicalSizeChanged follows
  // with the edit's update step.
  virtual void LogicalSizeSet(CGIFDoc&) {}
  // The onion-skin mode changed (GetOnionSkinningMode).
  virtual void OnionSkinningChanged(CGIFDoc&) {}
  // SetBackgroundColor stored a colour: what draws the frames over it takes it at once.
  // BackgroundChanged follows when an edit's update step says so.
  virtual void BackgroundColourSet(CGIFDoc&) {}
  // The simulated transfer rate changed: `item` is the transfer-rate pop-up's item that shows it.
  virtual void TransferRateChanged(CGIFDoc&, u8 /*item*/) {}
  // The canvas's magnification may have changed (a zoom).
  virtual void ScaleChanged(CGIFDoc&) {}
  // Playback starts: the document's window prepares its compositing and shows it playing. A throw
  // refuses the start (the observer undoes its own part first), and the document stays stopped.
  virtual void PlaybackStarted(CGIFDoc&) {}
  // Playback stops; the document then goes back to the frame it started from (GetPlayStartFrame)
  // when that is another one still there.
  virtual void PlaybackStopped(CGIFDoc&) {}
  // What shows whether the document plays shows `playing` (a pause shows as not playing).
  virtual void PlayingShown(CGIFDoc&, bool /*playing*/) {}
  // The document is being destroyed, its animation still whole: what holds on to it lets go.
  virtual void DocumentClosing(CGIFDoc&) {}
  // Whether this observer shows `doc` as the document of the floating windows.
  virtual bool ShowsDocument(const CGIFDoc&) const { return false; }
  // Frames were selected or deselected.
  virtual void SelectionChanged(CGIFDoc&) {}
  // The modified flag was set (changed or not): an edit stores it before anything redraws.
  virtual void ModifiedChanged(CGIFDoc&) {}
  // The document was named (a new document's "Untitled" name, an opened file's) or saved under
  // another name: what shows the name takes GetDescriptor.
  virtual void NameChanged(CGIFDoc&) {}

 private:
  friend class KLDocObserverList;
  // The lists this observer is on.
  std::vector<KLDocObserverList*> mLists;
};

// The observers of one document (or of every document), in the order they were added.
class KLDocObserverList {
 public:
  KLDocObserverList() = default;
  KLDocObserverList(const KLDocObserverList&) = delete;
  KLDocObserverList& operator=(const KLDocObserverList&) = delete;
  // Its observers forget it.
  ~KLDocObserverList();

  // Adding an observer already on the list, or null, does nothing.
  void Add(KLDocObserver* observer);
  void Remove(KLDocObserver* observer);
  bool Contains(const KLDocObserver* observer) const;
  // The observers in the order they were added, taken when the call starts.
  std::vector<KLDocObserver*> Snapshot() const;

  // Calls notify(observer) for each observer on the list when the call starts and still on it.
  template <class Notify>
  void ForEach(Notify notify) {
    const std::size_t count = mObservers.size();
    ++mNotifying;
    try {
      for (std::size_t i = 0; i < count; ++i) {
        if (mObservers[i] != nullptr) notify(*mObservers[i]);
      }
    } catch (...) {
      EndNotifying();
      throw;
    }
    EndNotifying();
  }

 private:
  void EndNotifying();

  // A removed observer leaves a null behind while a notification runs, so that indexes stay.
  std::vector<KLDocObserver*> mObservers;
  int mNotifying = 0;
};
