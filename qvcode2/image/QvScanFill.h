#pragma once
// Polygon fill by scanlines: a closed polygon with floating-point vertices becomes horizontal pixel
// spans, one scanline after another, through an edge table and an active edge list. The caller
// starts a fill with the polygon and then asks for one span at a time; a pixel belongs to a span
// when its centre lies inside the polygon's crossing of that scanline.

#include "qvcode2/base/QvTypes.h"

struct QvFloatPoint {
  float h;
  float v;
};

class QvScanFill {
 public:
  // One edge of the polygon, kept in the list of the scanline of its lower end until it becomes
  // active.
  struct QvSFEdge {
    i64 yUpper;        // last scanline on which the edge is active
    float xIntersect;  // where the edge crosses the current scanline
    float dxPerScan;   // change of x from one scanline to the next
    QvSFEdge* next;
  };

  QvScanFill() = default;
  QvScanFill(const QvScanFill&) = delete;
  QvScanFill& operator=(const QvScanFill&) = delete;
  ~QvScanFill();

  // Ends any fill, then prepares the closed polygon of count vertices (the last joined to the
  // first) over scanlines 0 .. scanlines - 1. Fewer than two vertices, a coordinate that is not a
  // finite number or a vertex outside the scanlines (0 <= v < scanlines) raise 21 and leave no fill;
  // memory that cannot be had raises 2.
  void StartFill(const QvFloatPoint* points, u16 count, u32 scanlines);
  // The next span, from scanline 0 on: true with its scanline y and the columns xStart .. xEnd
  // (inclusive), false once the scanlines are exhausted. A scanline crossed by an odd number of
  // edges cannot be paired into spans and raises 21; the next call goes on with the next scanline.
  bool NextScan(long& y, long& xStart, long& xEnd);
  // Frees every table and edge; the fill is empty again.
  void StopFill();

 private:
  static void InsertEdge(QvSFEdge** link, QvSFEdge* edge);
  void MakeEdge(const QvFloatPoint& lower, const QvFloatPoint& upper, i64 yComp);
  void BuildEdges(const QvFloatPoint* points, u16 count);
  void ActivateScanline(i64 scanline);
  void AdvanceActive();

  QvSFEdge** mEdgeTable = nullptr;
  QvSFEdge* mActive = nullptr;  // head record; its next starts the active list
  i64 mScanline = 0;
  u32 mScanlineCount = 0;
  QvSFEdge* mCursor = nullptr;
  QvSFEdge* mPartner = nullptr;
};
