#pragma once
// The tool attachments of a document's canvas. The cursor and playback's compositing are the
// document's own; one attachment per tool (zoom, hand, dropper, move, crop and the two brushes)
// serves every document's canvas, and exactly the one of the current tool is on.

#include "application/controls/CGIFDisposalAttachment.h"
#include "application/controls/CKLFrameCursor.h"

class CCropAttachment;
class CQvFrameView;
class LAttachment;

class KLCanvasTools {
 public:
  KLCanvasTools();
  ~KLCanvasTools();
  KLCanvasTools(const KLCanvasTools&) = delete;
  KLCanvasTools& operator=(const KLCanvasTools&) = delete;

  // The attachments join the canvas's list in the order they hear its events: the cursor, the
  // brushes, playback's compositing, zoom, hand, dropper, move, crop, then dragAndDrop (not owned).
  void Attach(CQvFrameView& canvas, LAttachment* dragAndDrop);
  // The document's own attachments leave the canvas, which outlives them.
  void Detach(CQvFrameView& canvas);

  CGIFDisposalAttachment& GetDisposalAttachment() { return mDisposalAttachment; }

  // Turns the tool's attachment on and every other one off (all off for an id outside the tools).
  static void SetTool(long tool);
  static long GetToolID();
  // The crop tool's marquee, one for the whole program.
  static CCropAttachment& GetCropAttachment();

 private:
  CKLFrameCursor mFrameCursor;
  CGIFDisposalAttachment mDisposalAttachment;
};
