#pragma once
// The program's memory reserve: a block set aside at start-up and given back when memory runs out,
// so that the path that failed still has room to report. Both kinds of allocation reach it: the
// Memory Manager asks it before answering null (its grow zone), and `new` asks it before throwing
// (its new handler). Once the reserve is gone the next failure is a failure: null from the Memory
// Manager, std::bad_alloc from `new`.
//
// One object for the program, made early and kept to the end; the object made last is the one in
// force, and its destruction puts back whatever was in force before it.

#include <atomic>
#include <new>

#include "platform/toolbox/MacMemory.h"

class LGrowZone {
 public:
  explicit LGrowZone(Size reserveSize);
  ~LGrowZone();
  LGrowZone(const LGrowZone&) = delete;
  LGrowZone& operator=(const LGrowZone&) = delete;

  // The object in force, or null.
  static LGrowZone* GetGrowZone();

  // Gives back the reserve; answers the bytes freed, 0 when there is nothing left to give.
  Size GrowZone(Size bytesNeeded);
  // True once the reserve is gone (or could not be set aside at all).
  bool MemoryIsLow() const;

 private:
  static Size GrowZoneProc(Size bytesNeeded);
  static void NewHandler();

  std::atomic<void*> mReserve;
  Size mReserveSize;
  LGrowZone* mPrevious;
  GrowZoneProcPtr mPreviousGrowZone;
  std::new_handler mPreviousNewHandler;
};
