#pragma once
// QuickDraw: ports, colours, pens, patterns, shapes, regions, pixel copies and text.
//
// Every call draws into the current port, whose pixel map is a window's backing store, the screen
// or an offscreen's pixels. A rectangle covers left <= x < right, top <= y < bottom; the pen hangs
// right and down from its position; an empty rectangle draws nothing. Rendering is deterministic.

#include "platform/toolbox/MacMemory.h"

// ---------------------------------------------------------------------------------------------
// Types

struct Pattern {
  UInt8 pat[8];
};
using ConstPatternParam = const Pattern*;

using Style = UInt8;
enum : Style {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 16,
  condense = 32,
  extend = 64,
};

// Transfer modes. A source mode given to PenMode acts as the pattern mode with the same low bits.
enum : SInt16 {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  notSrcCopy = 4,
  notSrcOr = 5,
  notSrcXor = 6,
  notSrcBic = 7,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15,
  ditherCopy = 64,
};

// The classic colour numbers of ForeColor and BackColor.
enum : SInt32 {
  blackColor = 33,
  whiteColor = 30,
  redColor = 205,
  greenColor = 341,
  blueColor = 409,
  cyanColor = 273,
  magentaColor = 137,
  yellowColor = 69,
};

struct ColorSpec {
  SInt16 value;
  RGBColor rgb;
};

// Exactly as stored in 'clut' resources and handles: 8 header bytes, then ctSize + 1 entries.
struct ColorTable {
  SInt32 ctSeed;
  SInt16 ctFlags;
  SInt16 ctSize;  // entries - 1
  ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = CTabPtr*;
static_assert(sizeof(ColorSpec) == 8 && sizeof(ColorTable) == 16);

// Row bytes are a full 32-bit value: nothing else is mixed into them.
struct BitMap {
  Ptr baseAddr;
  SInt32 rowBytes;
  Rect bounds;
};

struct PixMap : BitMap {
  SInt16 pmVersion;
  SInt16 packType;
  SInt32 packSize;
  Fixed hRes;
  Fixed vRes;
  SInt16 pixelType;  // 0 indexed, 16 direct (16 and 32 bits)
  SInt16 pixelSize;  // 1, 8, 16 or 32
  SInt16 cmpCount;
  SInt16 cmpSize;
  OSType pixelFormat;
  CTabHandle pmTable;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMapPtr*;

// A region: the header the platform exposes (bounding box), the pixel set behind it.
struct MacRegion {
  UInt16 rgnSize;
  Rect rgnBBox;
};
using RgnPtr = MacRegion*;
using RgnHandle = RgnPtr*;

struct PenState {
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
  Pattern pnPat;
};

struct FontInfo {
  SInt16 ascent;
  SInt16 descent;
  SInt16 widMax;
  SInt16 leading;
};

using Bits16 = UInt16[16];
struct Cursor {
  Bits16 data;
  Bits16 mask;
  Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = CursPtr*;

struct GDevice {
  SInt16 gdType;  // 2: direct colour
  SInt32 gdFlags;
  PixMapHandle gdPMap;
  Rect gdRect;
};
using GDPtr = GDevice*;
using GDHandle = GDPtr*;

// A colour pattern: 8 × 8 one-bit form for shallow surfaces, and its colour pixels.
struct PixPat {
  SInt16 patType;  // 0 one-bit pattern only, 1 full colour
  Pattern pat1Data;
  SInt16 patWidth;
  SInt16 patHeight;
  Handle patData;  // patWidth × patHeight pixels, 4 bytes each: pad, R, G, B
};
using PixPatPtr = PixPat*;
using PixPatHandle = PixPatPtr*;

struct GrafPort {
  PixMapHandle portPixMap;
  Rect portRect;
  RgnHandle visRgn;
  RgnHandle clipRgn;
  RGBColor rgbFgColor;
  RGBColor rgbBkColor;
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
  Pattern pnPat;
  Pattern bkPat;
  SInt16 txFont;
  Style txFace;
  SInt16 txMode;
  SInt16 txSize;
  // Where the pixel map's top-left pixel shows on the screen (the window manager places it);
  // LocalToGlobal and GlobalToLocal go through it.
  Point portGlobalOrigin;
};
using CGrafPort = GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;

struct QDGlobals {
  GrafPtr thePort;
  Pattern white;
  Pattern black;
  Pattern gray;
  Pattern ltGray;
  Pattern dkGray;
  Cursor arrow;
  BitMap screenBits;
  SInt32 randSeed;
};
// The toolbox's QuickDraw globals. screenBits follows the desktop's size.
extern QDGlobals qd;

// ---------------------------------------------------------------------------------------------
// Rectangles and points

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// False, and an empty result, when the rectangles do not overlap.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
void UnionRect(const Rect* a, const Rect* b, Rect* result);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
void SetPt(Point* pt, SInt16 h, SInt16 v);

// ---------------------------------------------------------------------------------------------
// Ports and devices

// Starts the program's screen: the desktop window titled `title`, unless a desktop runs already (a
// test's headless one). With no display it says so in one line and ends the program (status 1).
void StartDesktop(const char* title);

void GetPort(GrafPtr* port);
// A null port is ignored.
void SetPort(GrafPtr port);
// Prepares a port drawing on the screen: default pen, colours, text, clip wide open.
void OpenCPort(CGrafPtr port);
void CloseCPort(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Moves the current port's local coordinates so that its top-left is (h, v).
void SetOrigin(SInt16 h, SInt16 v);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);

GDHandle GetMainDevice();
GDHandle GetGDevice();
void SetGDevice(GDHandle device);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
// The result of the last offscreen call.
OSErr QDError();

// Shows what was drawn into windows on the screen now, rather than at the next event; for
// drawing done while the program does not return to its event loop.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

using DeviceLoopDrawingProcPtr = void (*)(SInt16 depth, SInt16 deviceFlags, GDHandle device, SInt32 userData);
void DeviceLoop(RgnHandle drawingRgn, DeviceLoopDrawingProcPtr proc, SInt32 userData, SInt32 flags);

// ---------------------------------------------------------------------------------------------
// Colours and colour tables

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(SInt32 color);
void BackColor(SInt32 color);

// 8: the standard 256-colour system palette; 40: 256 greys from white to black (seed 40).
// Null for any other id.
CTabHandle GetCTable(SInt16 id);
void DisposeCTable(CTabHandle table);
// A seed unique in the process, never one of the standard tables' ids.
SInt32 GetCTSeed();

// ---------------------------------------------------------------------------------------------
// Pen and patterns

void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);
void PenPat(const Pattern* pat);
void PenNormal();
void BackPat(const Pattern* pat);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void GetPen(Point* pt);

// ---------------------------------------------------------------------------------------------
// Drawing

void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
void LineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);

void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
// The oval inscribed in the rectangle.
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);

// Colour patterns; FillCRect tiles one from the port's origin. GetPixPat answers null when the
// 'ppat' resource is missing or does not hold a whole, consistent pattern.
PixPatHandle GetPixPat(SInt16 patID);
PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle pat);
void FillCRect(const Rect* r, PixPatHandle pat);

// ---------------------------------------------------------------------------------------------
// Regions (pixel sets)

// Null only when out of memory.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void SetEmptyRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void CopyRgn(RgnHandle src, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
// Positive amounts shrink the region, negative ones grow it, horizontally and vertically.
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EmptyRgn(RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);

void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);

void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);

// ---------------------------------------------------------------------------------------------
// Pixel copies

// Copies with nearest-pixel scaling when the rectangles differ in size; each rectangle is in its
// own pixel map's coordinates. Clipped to the destination's bounds, to the current port's clip
// when the destination is the current port's pixels, and to maskRgn (destination coordinates).
// Modes: srcCopy, ditherCopy (the same here), srcOr (white source pixels leave the destination),
// srcXor (non-white source pixels invert it), srcBic (non-white source pixels erase it), and the
// not- forms, which first invert the source colour.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn);
// Copies source pixels where the one-bit mask is set (black).
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect);
// A mask of any depth: black takes the source, white keeps the destination, greys blend.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);

// ---------------------------------------------------------------------------------------------
// Text (UTF-8; an incomplete sequence at the end is ignored, a broken one inside draws U+FFFD)

enum : SInt16 {
  systemFont = 0,
  applFont = 1,
  kFontIDGeneva = 3,
  kFontIDMonaco = 4,
  kFontIDTimes = 20,
  kFontIDHelvetica = 21,
  kFontIDCourier = 22,
};

void TextFont(SInt16 font);
void TextFace(Style face);
void TextMode(SInt16 mode);
// Pixels; 0 is the default size (12).
void TextSize(SInt16 size);
void GetFontInfo(FontInfo* info);
void GetFNum(ConstStr255Param name, SInt16* familyID);

// Drawn on the baseline at the pen, which then advances by the text's width. srcOr draws glyphs
// only; srcCopy also fills each character's advance box with the back colour.
void DrawString(ConstStr255Param s);
void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount);
// One byte of text: ASCII only (UTF-8 characters need DrawText).
void DrawChar(char ch);
SInt16 StringWidth(ConstStr255Param s);
SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount);
SInt16 CharWidth(char ch);

// ---------------------------------------------------------------------------------------------
// Cursors

// The 'CURS' resource of that id as a cursor (the same handle on every call); null when there is
// none or it is not a whole cursor.
CursHandle GetCursor(SInt16 cursorID);
void SetCursor(const Cursor* cursor);
// The standard arrow, shown.
void InitCursor();
// Hide and show nest: the cursor shows again after as many ShowCursor calls as HideCursor calls.
void HideCursor();
void ShowCursor();
// Hides the cursor until the mouse next moves (the event layer reports that with CursorMoved).
void ObscureCursor();
void CursorMoved();
// The 'CURS' id of the cursor last set, 0 for the arrow or a cursor that is no resource.
SInt16 CurrentCursorID();
