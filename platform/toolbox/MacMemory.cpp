/*
 * Handles are heap records whose first member points at a separately allocated block, so
 * dereferencing a handle gives its contents, and a magic number in the record lets each handle
 * call refuse pointers that are not live handles. Every allocation goes through WithGrowZone,
 * which first consumes any forced test failures, then asks the installed grow-zone procedure to
 * free memory before giving up. Each public call stores its outcome in one shared error value that
 * MemError answers, so callers must read MemError right after the call they care about.
 */
#include "platform/toolbox/MacMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

OSErr gMemError = noErr;

// A handle points at the first member of this record, so *h is the contents address.
struct HandleRecord {
  char* data;
  Size size;
  // Lock and purge bits only; nothing in this file acts on them.
  SInt8 state;
  UInt32 magic;
};

constexpr UInt32 kHandleMagic = 0x486E646C;  // 'Hndl'
// Nothing near the address space's limit can be had anyway; refusing early keeps size arithmetic
// in callers (and the +1 below) from wrapping.
constexpr Size kMaxBlock = Size(1) << 46;

// Null for a null pointer or any record whose magic is not kHandleMagic. DisposeHandle zeroes the
// magic before freeing, and callers turn a null here into nilHandleErr or paramErr.
HandleRecord* RecordOf(Handle h) {
  auto* record = reinterpret_cast<HandleRecord*>(h);
  return (record && record->magic == kHandleMagic) ? record : nullptr;
}

GrowZoneProcPtr gGrowZone = nullptr;
// Consumed one per attempt inside WithGrowZone, including a handle's record allocation and every
// retry, so a count of 2 can fail both blocks of one NewHandle.
int gFailuresForTesting = 0;

// Runs `attempt` (which answers null when memory ran out) until it succeeds or the grow zone has
// nothing more to free.
template <class Attempt>
auto WithGrowZone(Size needed, Attempt attempt) -> decltype(attempt()) {
  for (;;) {
    decltype(attempt()) result = nullptr;
    if (gFailuresForTesting > 0) {
      --gFailuresForTesting;
    } else {
      result = attempt();
    }
    // Stops on success, when no grow zone is set, or when the grow zone reports freeing nothing (0
    // or negative); otherwise the same attempt runs again.
    if (result || !gGrowZone || gGrowZone(needed) <= 0) return result;
  }
}

// Always at least one byte, so an empty block still has an address.
Ptr AllocatePtr(Size size, bool clear) {
  Ptr p = nullptr;
  // Negative or oversized requests fail with memFullErr without asking the grow zone.
  if (size >= 0 && size <= kMaxBlock) {
    p = WithGrowZone(size, [&] {
      // The +1 keeps a request for 0 bytes from answering null: size 0 allocates one byte.
      return static_cast<Ptr>(clear ? std::calloc(std::size_t(size) + 1, 1) : std::malloc(std::size_t(size) + 1));
    });
  }
  gMemError = p ? noErr : memFullErr;
  return p;
}

Handle Allocate(Size size, bool clear) {
  char* data = AllocatePtr(size, clear);
  if (!data) return nullptr;
  // The record is a second allocation; if it cannot be had, the data block is freed, so a failed
  // NewHandle leaves nothing allocated.
  auto* record = WithGrowZone(Size(sizeof(HandleRecord)),
                              [] { return static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord))); });
  if (!record) {
    std::free(data);
    gMemError = memFullErr;
    return nullptr;
  }
  record->data = data;
  record->size = size;
  record->state = 0;
  record->magic = kHandleMagic;
  return reinterpret_cast<Handle>(record);
}

}  // namespace

Handle NewHandle(Size size) { return Allocate(size, false); }

Handle NewHandleClear(Size size) { return Allocate(size, true); }

void DisposeHandle(Handle h) {
  HandleRecord* record = RecordOf(h);
  if (!record) {
    // A null handle counts as nothing to do; any other unrecognised pointer is paramErr.
    gMemError = h ? paramErr : noErr;
    return;
  }
  std::free(record->data);
  record->magic = 0;
  std::free(record);
  gMemError = noErr;
}

Size GetHandleSize(Handle h) {
  HandleRecord* record = RecordOf(h);
  if (!record) {
    gMemError = nilHandleErr;
    return -1;
  }
  gMemError = noErr;
  return record->size;
}

void SetHandleSize(Handle h, Size newSize) {
  HandleRecord* record = RecordOf(h);
  if (!record) {
    gMemError = nilHandleErr;
    return;
  }
  if (newSize < 0 || newSize > kMaxBlock) {
    gMemError = memFullErr;
    return;
  }
  // realloc leaves the old block in place when it fails, so on memFullErr the handle keeps its
  // contents and size.
  char* data = WithGrowZone(newSize, [&] { return static_cast<char*>(std::realloc(record->data, std::size_t(newSize) + 1)); });
  if (!data) {
    gMemError = memFullErr;
    return;
  }
  if (newSize > record->size) {
    // Growing from 10 to 16 bytes zeroes bytes 10 through 15; shrinking touches nothing.
    std::memset(data + record->size, 0, std::size_t(newSize - record->size));
  }
  record->data = data;
  record->size = newSize;
  gMemError = noErr;
}

void HLock(Handle h) {
  if (HandleRecord* record = RecordOf(h)) {
    // Only the state bit changes; the block is not pinned in any other way.
    record->state = SInt8(record->state | kHandleLockedBit);
    gMemError = noErr;
  } else {
    gMemError = nilHandleErr;
  }
}

void HUnlock(Handle h) {
  if (HandleRecord* record = RecordOf(h)) {
    record->state = SInt8(record->state & ~kHandleLockedBit);
    gMemError = noErr;
  } else {
    gMemError = nilHandleErr;
  }
}

void HNoPurge(Handle h) {
  if (HandleRecord* record = RecordOf(h)) {
    record->state = SInt8(record->state & ~kHandlePurgeableBit);
    gMemError = noErr;
  } else {
    gMemError = nilHandleErr;
  }
}

SInt8 HGetState(Handle h) {
  if (HandleRecord* record = RecordOf(h)) {
    gMemError = noErr;
    return record->state;
  }
  gMemError = nilHandleErr;
  return 0;
}

void HSetState(Handle h, SInt8 state) {
  if (HandleRecord* record = RecordOf(h)) {
    record->state = state;
    gMemError = noErr;
  } else {
    gMemError = nilHandleErr;
  }
}

OSErr HandToHand(Handle* h) {
  // On success *h is replaced by the copy and the original is not disposed, so the caller must
  // still hold the original to free it.
  if (!h || !RecordOf(*h)) return gMemError = nilHandleErr;
  Handle source = *h;
  Size size = GetHandleSize(source);
  Handle copy = NewHandle(size);
  // NewHandle has already set memFullErr.
  if (!copy) return gMemError;
  std::memcpy(*copy, *source, std::size_t(size));
  *h = copy;
  return gMemError = noErr;
}

OSErr PtrToHand(const void* source, Handle* h, Size size) {
  if (!h) return gMemError = paramErr;
  // A negative size fails here with memFullErr; a size of 0 gives an empty handle and source is
  // never read.
  Handle copy = NewHandle(size);
  if (!copy) return gMemError;
  if (size > 0) std::memcpy(*copy, source, std::size_t(size));
  *h = copy;
  return gMemError = noErr;
}

Ptr NewPtr(Size size) { return AllocatePtr(size, false); }

Ptr NewPtrClear(Size size) { return AllocatePtr(size, true); }

void DisposePtr(Ptr p) {
  // free ignores null, so disposing a null pointer is noErr.
  std::free(p);
  gMemError = noErr;
}

OSErr MemError() { return gMemError; }

void SetGrowZone(GrowZoneProcPtr proc) { gGrowZone = proc; }

GrowZoneProcPtr GetGrowZone() { return gGrowZone; }

void FailAllocationsForTesting(int count) { gFailuresForTesting = count; }

void BlockMove(const void* source, void* destination, Size count) {
  // memmove, so overlapping ranges copy correctly; a count of 0 or less does nothing.
  if (count > 0) std::memmove(destination, source, std::size_t(count));
}

void BlockMoveData(const void* source, void* destination, Size count) { BlockMove(source, destination, count); }
