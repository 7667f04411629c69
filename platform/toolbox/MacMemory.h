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

void BlockMove(const void* source, void* destination, Size count);
void BlockMoveData(const void* source, void* destination, Size count);

// Lock-state bit of HGetState, as the platform defines it.
inline constexpr SInt8 kHandleLockedBit = SInt8(0x80);
inline constexpr SInt8 kHandlePurgeableBit = 0x40;
