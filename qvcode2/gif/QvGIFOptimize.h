#pragma once
// Shrinks an animation as a GIF file before it is exported: frames cut to what they show, one shared
// palette holding the background colour, a post-dither kept where it costs no bytes, and pixels made
// transparent where they repeat what is already on the screen. Works on a copy that the caller then
// writes; the animation must hold a QvGIFGlobalInfo and QvGIFFrames (27 otherwise).
//
// Optimize and Export make the frames one at a time from the document, against the screen the frames
// before left: each frame is cut to the screen, put on the shared table (post-dithered where that is
// lossy and costs no bytes) and cut to the rectangle of the pixels that change the screen. A pixel
// inside it that repeats the screen may be written in its colour or transparent; the frame is counted
// with every such pixel in its colour, with stretches of them that hold more than one colour
// transparent, and with the choice of QvGIFTransparentChoice (the LZW strings run longest), and the
// smallest is written. Each frame's own table is the
// shared one cut after the highest entry it writes (its transparent index included), so that the
// writer codes it in no more bits than it needs; the global table still holds every entry. At level 0
// the shared table is ordered so that the frames' changed colours lie low (frames coded in fewer
// bits). The document's hidden pixels stay hidden.
// The steps below (AddTranspareny and the others) remain for callers that want one of them alone.
//
// When all the frames' colours fit in the shared table, the table holds them exactly and every frame
// keeps its colours; at level 0 the post-dither is then skipped, so the export is lossless (there the
// background colour may also share the last entry of a full table, when it is one of the 256).
// At level 0 the result is never larger than the animation written as it was handed in: when that
// counts fewer bytes and plays the same (frames inside the screen, colours from the tables the file
// gives them, the background colour the one asked for), Optimize puts the animation back as it was
// handed in, with its own records, tables and disposals; the steps below then leave no trace. The
// animation as handed in is kept as a copy for that, unless the caller can give it back itself.
//
// Frames with disposal 2 or 3 keep it, so the export shows what the document shows: such a frame
// keeps its whole rectangle (disposal 2 clears exactly that rectangle), and the screen the optimiser
// compares against is cleared or restored after it as a viewer would. Every other frame ends with
// disposal 1.

#include <functional>
#include <memory>

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvAnimation;
class QvFileLocation;
class QvGIFComment;
class QvGIFFile;
class QvGIFFrame;

class QvGIFOptimize {
 public:
  // Palette levels: at most 255, 127 or 63 shared colours; levels 1 and 2 also hold each frame to
  // 120 or 60 of them. Any other level raises 21 before anything changes.
  static constexpr u32 kMaxLevel = 2;

  static void Optimize(QvAnimation* animation, QvRGBColor background, u32 level);
  // The same for a caller that holds the animation as it was handed in elsewhere (the document beside
  // the copy it exports, or the file it was read from), so that no copy of it is kept here. Only when
  // the animation written as it was handed in is the smaller does Optimize call original, after
  // freeing the optimised frames, for an animation equal to the one handed in; its frames and global
  // record then take the place of animation's (27 when it gives none or another number of frames).
  // An error it raises is passed on, animation then left without frames.
  static void Optimize(QvAnimation* animation, QvRGBColor background, u32 level,
                       const std::function<std::unique_ptr<QvAnimation>()>& original);

  // The export written straight to file (its location set, the file created; opened, written and
  // closed here), frame by frame as Optimize makes them, from a document it reads and leaves as it is.
  // Besides the document it holds the screen as the frames before left it, the frame being made and
  // the file's output buffer, not a copy of the document. At level 0, when the document written as it
  // stands is the smaller, that is written over it. progress, when given, is called with the count
  // of frames written after each. On failure the file may be left open and partly written: the caller
  // closes and deletes it.
  static void Export(QvAnimation* document, QvRGBColor background, u32 level, QvGIFFile& file,
                     const std::function<void(u32)>& progress = {});

  // Each frame cut to the screen, then to its visible portion (frames with disposal 2 keep the whole
  // rectangle they clear).
  static void CropUnusedAreas(QvAnimation* animation);
  // One table for all frames: their colours themselves when they fit the level's table, else the
  // octree's choice; every frame's image is remapped onto it and its local table dropped.
  static void ForceAdjustedGlobalPalette(QvAnimation* animation, u32 level);
  // Repeated entries of the global table folded into their first occurrence, frames remapped.
  static void RemoveGlobalPaletteDuplicates(QvAnimation* animation);
  // The background colour appended to the global table and made its background index; a full table
  // that holds the colour already makes that entry the background index.
  static void ResolveBackground(QvAnimation* animation, QvRGBColor background);
  // Each frame post-dithered unless that makes it larger as a one-frame GIF. Pixels are never
  // exchanged across the transparency mask.
  static void PostDither(QvAnimation* animation);
  // Pixels that repeat, in runs of four or more, what the screen already shows there become
  // transparent. Pixels transparent before stay so.
  static void AddTranspareny(QvAnimation* animation);

  // Writes frame as a complete one-frame GIF at location and returns its length; with create 0 it
  // only counts the bytes (no location needed, nothing touches the disk). tableSize, when given,
  // receives the entry count of the table written. The frame itself is not changed. On failure a
  // file it created is deleted.
  static u32 WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment, u8 create,
                           u32* tableSize);
};
