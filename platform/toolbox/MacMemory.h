#pragma once
// Memory Manager: handles whose contents stay put (locking is bookkeeping only), plain pointers,
// and the result of the last call.

#include "platform/toolbox/MacErrors.h"

// Answers null and sets MemError to memFullErr when the block cannot be had; a size of 0 gives a
// valid, empty handle.
Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
// Null is ignored.
void DisposeHandle(Handle h);
// -1 for a null handle (MemError nilHandleErr).
Size GetHandleSize(Handle h);
// Keeps the first min(old, new) bytes; added bytes are zero. The only call that may move the
// contents: callers dereference the handle again afterwards. On failure the handle is unchanged.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HUnlock(Handle h);
void HNoPurge(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);
// Copies the contents into a new handle.
OSErr HandToHand(Handle* h);
OSErr PtrToHand(const void* source, Handle* h, Size size);

Ptr NewPtr(Size size);
Ptr NewPtrClear(Size size);
void DisposePtr(Ptr p);

OSErr MemError();

// Called when a block cannot be had, with the size asked for; answers how many bytes it freed, and
// the Memory Manager then tries again, until the block is had or the procedure frees nothing.
using GrowZoneProcPtr = Size (*)(Size needed);
// Null removes it.
void SetGrowZone(GrowZoneProcPtr proc);
GrowZoneProcPtr GetGrowZone();

// Does nothing: blocks here need no master pointers made in advance.
inline void InitializeHeap(SInt16 /*moreMasters*/) {}

// For tests: the next `count` blocks the Memory Manager allocates fail as if memory had run out
// (the grow zone is asked, and a retry may succeed).
void FailAllocationsForTesting(int count);

void BlockMove(const void* source, void* destination, Size count);
void BlockMoveData(const void* source, void* destination, Size count);

// Lock-state bit of HGetState, as the platform defines it.
inline constexpr SInt8 kHandleLockedBit = SInt8(0x80);
inline constexpr SInt8 kHandlePurgeableBit = 0x40;
