#include "qvcode2/image/QvScanFill.h"

#include <cmath>
#include <limits>
#include <new>

#include "qvcode2/base/QvErrorCode.h"

namespace {

i64 Trunc(float v) { return i64(std::trunc(v)); }

// Columns far outside any image stay at the ends of the range instead of overflowing it.
long SaturatedLong(double v) {
  constexpr double kLimit = 4.0e18;
  if (std::isnan(v)) return 0;
  if (v <= -kLimit) return -long(kLimit);
  if (v >= kLimit) return long(kLimit);
  return long(v);
}

// First column whose centre lies right of x.
long FirstColumn(float x) {
  const double whole = std::trunc(double(x));
  return SaturatedLong(double(x) - whole < 0.5 ? whole : whole + 1);
}

// Last column whose centre lies at or left of x.
long LastColumn(float x) {
  const double whole = std::trunc(double(x));
  return SaturatedLong(double(x) - whole < 0.5 ? whole - 1 : whole);
}

void FreeList(QvScanFill::QvSFEdge* edge) {
  while (edge) {
    QvScanFill::QvSFEdge* next = edge->next;
    delete edge;
    edge = next;
  }
}

}  // namespace

QvScanFill::~QvScanFill() { StopFill(); }

void QvScanFill::StopFill() {
  if (mEdgeTable) {
    for (u32 i = 0; i < mScanlineCount; ++i) FreeList(mEdgeTable[i]);
    delete[] mEdgeTable;
    mEdgeTable = nullptr;
  }
  if (mActive) {
    FreeList(mActive->next);
    delete mActive;
    mActive = nullptr;
  }
  mScanlineCount = 0;
  mScanline = 0;
  mCursor = nullptr;
  mPartner = nullptr;
}

void QvScanFill::StartFill(const QvFloatPoint* points, u16 count, u32 scanlines) {
  StopFill();
  if (!points || count < 2) QV_THROW(kQvErrParam);
  for (u16 i = 0; i < count; ++i) {
    const QvFloatPoint& p = points[i];
    if (!std::isfinite(p.h) || !(p.v >= 0 && double(p.v) < double(scanlines))) QV_THROW(kQvErrParam);
  }
  try {
    mEdgeTable = new (std::nothrow) QvSFEdge*[scanlines]();
    QV_THROW_IF_NULL(mEdgeTable, kQvErrMemory);
    mScanlineCount = scanlines;
    mActive = new (std::nothrow) QvSFEdge{0, 0, 0, nullptr};
    QV_THROW_IF_NULL(mActive, kQvErrMemory);
    BuildEdges(points, count);
  } catch (...) {
    StopFill();
    throw;
  }
  ActivateScanline(0);
  mScanline = 0;
  // Scanline 0's edges are already in place: its spans come first.
  mCursor = mActive->next;
  mPartner = nullptr;
}

void QvScanFill::BuildEdges(const QvFloatPoint* points, u16 count) {
  // The y after vertex i along the outline that differs from its own: tells whether the outline
  // goes on towards larger y past an edge's upper vertex.
  auto nextY = [&](u16 i) {
    u16 j = u16((i + 1) % count);
    for (u16 steps = 0; steps < count && points[j].v == points[i].v; ++steps) j = u16((j + 1) % count);
    return Trunc(points[j].v);
  };

  QvFloatPoint previous = points[count - 1];
  i64 yBeforePrevious = Trunc(points[count - 2].v);
  for (u16 i = 0; i < count; ++i) {
    const QvFloatPoint& vertex = points[i];
    if (vertex.v != previous.v) {
      if (previous.v < vertex.v)
        MakeEdge(previous, vertex, nextY(i));
      else
        MakeEdge(vertex, previous, yBeforePrevious);
    }
    yBeforePrevious = Trunc(previous.v);
    previous = vertex;
  }
}

void QvScanFill::MakeEdge(const QvFloatPoint& lower, const QvFloatPoint& upper, i64 yComp) {
  auto* edge = new (std::nothrow) QvSFEdge;
  QV_THROW_IF_NULL(edge, kQvErrMemory);
  edge->dxPerScan = (upper.h - lower.h) / (upper.v - lower.v);
  edge->xIntersect = lower.h;
  // Where the outline goes on upwards, the next edge starts on this vertex's scanline: stopping one
  // scanline early keeps that scanline crossed once, not twice.
  edge->yUpper = double(yComp) > double(upper.v) ? Trunc(upper.v - 1) : Trunc(upper.v);
  edge->next = nullptr;
  InsertEdge(&mEdgeTable[Trunc(lower.v)], edge);
}

void QvScanFill::InsertEdge(QvSFEdge** link, QvSFEdge* edge) {
  while (*link && (*link)->xIntersect <= edge->xIntersect) link = &(*link)->next;
  edge->next = *link;
  *link = edge;
}

void QvScanFill::ActivateScanline(i64 scanline) {
  QvSFEdge* edge = mEdgeTable[scanline];
  mEdgeTable[scanline] = nullptr;
  while (edge) {
    QvSFEdge* next = edge->next;
    InsertEdge(&mActive->next, edge);
    edge = next;
  }
}

void QvScanFill::AdvanceActive() {
  QvSFEdge* previous = mActive;
  QvSFEdge* edge = mActive->next;
  while (edge) {
    if (mScanline < edge->yUpper) {
      edge->xIntersect += edge->dxPerScan;
      previous = edge;
      edge = edge->next;
    } else {
      previous->next = edge->next;
      delete edge;
      edge = previous->next;
    }
  }
  QvSFEdge* unsorted = mActive->next;
  mActive->next = nullptr;
  while (unsorted) {
    QvSFEdge* next = unsorted->next;
    InsertEdge(&mActive->next, unsorted);
    unsorted = next;
  }
}

bool QvScanFill::NextScan(long& y, long& xStart, long& xEnd) {
  if (!mActive) return false;
  for (;;) {
    if (mCursor) {
      QvSFEdge* partner = mCursor->next;
      if (!partner) {
        mCursor = nullptr;
        QV_THROW(kQvErrParam);
      }
      mPartner = partner;
      const long first = FirstColumn(mCursor->xIntersect);
      const long last = LastColumn(partner->xIntersect);
      mCursor = partner->next;
      if (last < first) continue;
      y = long(mScanline);
      xStart = first;
      xEnd = last;
      return true;
    }
    if (mScanline >= i64(mScanlineCount)) return false;
    AdvanceActive();
    do {
      if (++mScanline >= i64(mScanlineCount)) return false;
      ActivateScanline(mScanline);
    } while (!mActive->next);
    mCursor = mActive->next;
  }
}
