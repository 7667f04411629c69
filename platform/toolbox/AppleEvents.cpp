/*
 * Keeps Apple Events inside the running program. A plain descriptor owns a handle holding its
 * bytes. A list, record or event is a Composite registered in State::live under an empty handle,
 * and its items are deep copies that it disposes along with itself. AESend queues a duplicate of
 * an event addressed to this program and posts a high-level event carrying its class and ID.
 * AEProcessAppleEvent takes the oldest queued event that matches them, or an empty one, and runs
 * the installed handler with it as the current event. Parameters fetched through the get-param
 * calls are marked read for the missed-keyword attribute, and the queue is emptied whenever the
 * host generation changes.
 */
#include "platform/toolbox/AppleEvents.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacFiles.h"

namespace {

// A list item has keyword 0; an event parameter has its own keyword.
struct Item {
  AEKeyword keyword;
  AEDesc desc;
};

// The contents of a list, a record or an event. An event's items are its parameters.
struct Composite {
  DescType type = typeAEList;
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  // An event addressed to another program: sending it fails, since there is none to reach.
  bool toOther = false;
  // Owned descriptors, copied in on every put and disposed with the composite.
  std::vector<Item> items;
  // Parameter keywords fetched so far; keyMissedKeywordAttr reports the first item not in it.
  std::set<AEKeyword> read;
};

struct State {
  // All ones, so the first TheState call records the current host generation.
  UInt64 generation = ~UInt64(0);
  // Lists, records and events by the handle that names them; a handle not in here is refused
  // without being looked into.
  std::map<Handle, Composite*> live;
  struct Handler {
    AEEventHandlerUPP proc;
    SRefCon refCon;
  };
  // One handler per class and ID pair; installing again replaces it.
  std::map<std::pair<AEEventClass, AEEventID>, Handler> handlers;
  // Events sent but not yet processed, in sending order; each owns its own duplicate.
  std::deque<AppleEvent> queue;
  // The event being handled (handlers may send and handle others inside).
  AppleEvent current{typeNull, nullptr};

  // Events still queued when the program ends, and anything else still alive, go with it.
  ~State() {
    // Item handles that are themselves live composites are skipped here and freed through their
    // own entry, so nothing is disposed twice.
    for (auto& [handle, composite] : live) {
      for (Item& item : composite->items) {
        if (!live.count(item.desc.dataHandle)) DisposeHandle(item.desc.dataHandle);
      }
      delete composite;
      DisposeHandle(handle);
    }
  }
};

OSErr DisposeDesc(AEDesc* desc);

// Every use of the state outside its destructor comes through here, so the generation check runs
// first.
State& TheState() {
  static State state;
  const UInt64 generation = host::HostGeneration();
  if (state.generation != generation) {
    // A new host is a new run of the program: events queued for the old one go.
    state.generation = generation;
    while (!state.queue.empty()) {
      DisposeDesc(&state.queue.front());
      state.queue.pop_front();
    }
  }
  return state;
}

bool IsCompositeType(DescType type) { return type == typeAEList || type == typeAERecord || type == typeAppleEvent; }

Composite* CompositeOf(const AEDesc* desc) {
  // Only a composite type with a registered handle resolves. Anything else gives nullptr, which
  // callers report as errAENotAEDesc.
  if (!desc || !IsCompositeType(desc->descriptorType) || !desc->dataHandle) return nullptr;
  const auto& live = TheState().live;
  const auto it = live.find(desc->dataHandle);
  return it == live.end() ? nullptr : it->second;
}

OSErr MakeComposite(std::unique_ptr<Composite> c, AEDesc* result) {
  // The zero-size handle carries no data; it is only the key that names the composite in live.
  Handle h = NewHandle(0);
  if (!h) return memFullErr;
  // Ownership passes to live only after the handle exists, so a failed NewHandle frees the
  // composite through the unique_ptr.
  Composite* raw = c.release();
  TheState().live[h] = raw;
  *result = AEDesc{raw->type, h};
  return noErr;
}

OSErr DuplicateDesc(const AEDesc* desc, AEDesc* result);

OSErr DisposeDesc(AEDesc* desc) {
  if (!desc) return noErr;
  if (Composite* c = CompositeOf(desc)) {
    // Unregistered before the items are disposed; items that are composites recurse.
    TheState().live.erase(desc->dataHandle);
    for (Item& item : c->items) DisposeDesc(&item.desc);
    delete c;
  }
  DisposeHandle(desc->dataHandle);
  *desc = AEDesc{typeNull, nullptr};
  return noErr;
}

OSErr DuplicateDesc(const AEDesc* desc, AEDesc* result) {
  if (!desc || !result) return paramErr;
  if (IsCompositeType(desc->descriptorType)) {
    const Composite* from = CompositeOf(desc);
    // A composite type whose handle is not live cannot be copied.
    if (!from) return errAENotAEDesc;
    auto copy = std::make_unique<Composite>();
    copy->type = from->type;
    copy->eventClass = from->eventClass;
    copy->eventID = from->eventID;
    copy->toOther = from->toOther;
    // A copy keeps the read marks and the target; AESend clears the read marks of its own copy.
    copy->read = from->read;
    for (const Item& item : from->items) {
      AEDesc d;
      const OSErr err = DuplicateDesc(&item.desc, &d);
      if (err != noErr) {
        // When an item fails, the items already copied are disposed, and the unique_ptr frees the
        // composite.
        for (Item& made : copy->items) DisposeDesc(&made.desc);
        return err;
      }
      copy->items.push_back({item.keyword, d});
    }
    return MakeComposite(std::move(copy), result);
  }
  Handle h = nullptr;
  if (desc->dataHandle) {
    h = desc->dataHandle;
    // Plain data is copied into a new handle; a null handle stays null.
    if (HandToHand(&h) != noErr) return memFullErr;
  }
  *result = AEDesc{desc->descriptorType, h};
  return noErr;
}

Item* FindItem(Composite* c, AEKeyword keyword) {
  for (Item& item : c->items) {
    if (item.keyword == keyword) return &item;
  }
  return nullptr;
}

// Copies a plain descriptor's bytes out, as the get-pointer calls do.
OSErr CopyOut(const AEDesc& desc, DescType desiredType, DescType* actualType, void* data, Size maximumSize,
              Size* actualSize) {
  AEDesc coerced;
  // Coercion can only copy for the same type or typeWildCard, or wrap a plain descriptor as a
  // list, and the list case is refused next.
  OSErr err = AECoerceDesc(&desc, desiredType, &coerced);
  if (err != noErr) return err;
  if (IsCompositeType(coerced.descriptorType)) {
    DisposeDesc(&coerced);
    return errAECoercionFail;
  }
  const Size size = AEGetDescDataSize(&coerced);
  if (actualType) *actualType = coerced.descriptorType;
  if (actualSize) *actualSize = size;
  // At most maximumSize bytes are copied, but *actualSize reports the whole size: 10 bytes into a
  // 4-byte buffer copies 4 and reports 10.
  if (data && maximumSize > 0 && size > 0) std::memcpy(data, *coerced.dataHandle, std::size_t(std::min(size, maximumSize)));
  DisposeDesc(&coerced);
  return noErr;
}

OSErr PutItem(Composite* c, SInt32 index, AEKeyword keyword, const AEDesc* desc) {
  AEDesc copy;
  // The composite stores its own copy; the caller's descriptor is left to the caller.
  const OSErr err = DuplicateDesc(desc, &copy);
  if (err != noErr) return err;
  const SInt32 count = SInt32(c->items.size());
  // With 3 items, index 0 or 4 appends, 1 … 3 replaces (disposing the old item and taking the new
  // keyword), and 5 or a negative index fails.
  if (index == 0 || index == count + 1) {
    c->items.push_back({keyword, copy});
  } else if (index >= 1 && index <= count) {
    DisposeDesc(&c->items[std::size_t(index - 1)].desc);
    c->items[std::size_t(index - 1)] = {keyword, copy};
  } else {
    DisposeDesc(&copy);
    return errAEBadListItem;
  }
  return noErr;
}

bool IsSelf(const AEAddressDesc* target) {
  // A missing or null target means this program.
  if (!target || target->descriptorType == typeNull) return true;
  if (target->descriptorType != typeProcessSerialNumber || !target->dataHandle) return false;
  if (GetHandleSize(target->dataHandle) != Size(sizeof(ProcessSerialNumber))) return false;
  ProcessSerialNumber psn;
  std::memcpy(&psn, *target->dataHandle, sizeof psn);
  // Only the current-process serial number counts as self; any other number or address type makes
  // AESend refuse the event.
  return psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess;
}

}  // namespace

void AEInitializeDesc(AEDesc* desc) {
  if (desc) *desc = AEDesc{typeNull, nullptr};
}

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
  // Composite types are refused here; lists, records and events come from AECreateList and
  // AECreateAppleEvent instead.
  if (!result || size < 0 || (size > 0 && !data) || IsCompositeType(type)) return paramErr;
  AEInitializeDesc(result);
  // typeNull needs no handle.
  if (type == typeNull) return noErr;
  Handle h = NewHandle(size);
  if (!h) return memFullErr;
  if (size > 0) std::memcpy(*h, data, std::size_t(size));
  *result = AEDesc{type, h};
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) { return DisposeDesc(desc); }

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) { return DuplicateDesc(desc, result); }

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
  if (!desc || !result) return paramErr;
  // Only these conversions exist: to the same type or to typeWildCard (a deep copy), and from a
  // plain descriptor to a one-item list. All others fail.
  if (toType == typeWildCard || toType == desc->descriptorType) return DuplicateDesc(desc, result);
  if (toType == typeAEList && !IsCompositeType(desc->descriptorType)) {
    OSErr err = AECreateList(nullptr, 0, false, result);
    if (err == noErr) err = AEPutDesc(result, 0, desc);
    // A partly built list is disposed on failure.
    if (err != noErr) DisposeDesc(result);
    return err;
  }
  return errAECoercionFail;
}

Size AEGetDescDataSize(const AEDesc* desc) {
  // Composites have no byte data and report 0.
  if (!desc || !desc->dataHandle || IsCompositeType(desc->descriptorType)) return 0;
  return GetHandleSize(desc->dataHandle);
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
  if (!desc || IsCompositeType(desc->descriptorType)) return errAEWrongDataType;
  const Size size = AEGetDescDataSize(desc);
  // Truncates silently to maximumSize and still returns noErr.
  if (dataPtr && maximumSize > 0 && size > 0) std::memcpy(dataPtr, *desc->dataHandle, std::size_t(std::min(size, maximumSize)));
  return noErr;
}

// The factoring arguments are ignored.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result) {
  if (!result) return paramErr;
  auto c = std::make_unique<Composite>();
  c->type = isRecord ? typeAERecord : typeAEList;
  return MakeComposite(std::move(c), result);
}

OSErr AECountItems(const AEDescList* list, SInt32* count) {
  // Counts an event's parameters as well as the items of a list or record.
  Composite* c = CompositeOf(list);
  if (!c || !count) return errAENotAEDesc;
  *count = SInt32(c->items.size());
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size) {
  AEDesc item;
  OSErr err = AECreateDesc(type, data, size, &item);
  if (err != noErr) return err;
  err = AEPutDesc(list, index, &item);
  // AEPutDesc stored a copy, so the temporary is disposed.
  DisposeDesc(&item);
  return err;
}

OSErr AEPutDesc(AEDescList* list, SInt32 index, const AEDesc* desc) {
  Composite* c = CompositeOf(list);
  // Events are refused here; their parameters go through AEPutParamDesc.
  if (!c || c->type == typeAppleEvent) return errAENotAEDesc;
  return PutItem(c, index, 0, desc);
}

OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maximumSize, Size* actualSize) {
  Composite* c = CompositeOf(list);
  if (!c || c->type == typeAppleEvent) return errAENotAEDesc;
  // Indices are 1-based.
  if (index < 1 || index > SInt32(c->items.size())) return errAEBadListItem;
  const Item& item = c->items[std::size_t(index - 1)];
  if (keyword) *keyword = item.keyword;
  return CopyOut(item.desc, desiredType, actualType, data, maximumSize, actualSize);
}

OSErr AEGetNthDesc(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
  Composite* c = CompositeOf(list);
  if (!c || c->type == typeAppleEvent) return errAENotAEDesc;
  if (index < 1 || index > SInt32(c->items.size())) return errAEBadListItem;
  const Item& item = c->items[std::size_t(index - 1)];
  if (keyword) *keyword = item.keyword;
  return AECoerceDesc(&item.desc, desiredType, result);
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, AEReturnID,
                         AETransactionID, AppleEvent* result) {
  if (!result) return paramErr;
  auto c = std::make_unique<Composite>();
  c->type = typeAppleEvent;
  // Decided once, at creation; AESend then refuses the event with procNotFound.
  c->toOther = !IsSelf(target);
  c->eventClass = eventClass;
  c->eventID = eventID;
  return MakeComposite(std::move(c), result);
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size) {
  AEDesc item;
  OSErr err = AECreateDesc(type, data, size, &item);
  if (err != noErr) return err;
  err = AEPutParamDesc(event, keyword, &item);
  DisposeDesc(&item);
  return err;
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
  Composite* c = CompositeOf(event);
  if (!c || c->type != typeAppleEvent) return errAENotAEDesc;
  // A keyword already present is replaced in its place. The copy is made first, so a failure
  // leaves the old value.
  if (Item* item = FindItem(c, keyword)) {
    AEDesc copy;
    const OSErr err = DuplicateDesc(desc, &copy);
    if (err != noErr) return err;
    DisposeDesc(&item->desc);
    item->desc = copy;
    // The new value has not been read yet.
    c->read.erase(keyword);
    return noErr;
  }
  return PutItem(c, 0, keyword, desc);
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize) {
  Composite* c = CompositeOf(event);
  if (!c || c->type != typeAppleEvent) return errAENotAEDesc;
  const Item* item = FindItem(c, keyword);
  if (!item) return errAEDescNotFound;
  // Marked read before the coercion, so a failed fetch still counts as read.
  c->read.insert(keyword);
  return CopyOut(item->desc, desiredType, actualType, data, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
  Composite* c = CompositeOf(event);
  if (!c || c->type != typeAppleEvent) return errAENotAEDesc;
  const Item* item = FindItem(c, keyword);
  if (!item) return errAEDescNotFound;
  c->read.insert(keyword);
  return AECoerceDesc(&item->desc, desiredType, result);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maximumSize, Size* actualSize) {
  Composite* c = CompositeOf(event);
  if (!c || c->type != typeAppleEvent) return errAENotAEDesc;
  AEKeyword value = 0;
  // Class, ID and missed keyword are all returned as 4 bytes of typeType data.
  if (keyword == keyEventClassAttr) {
    value = c->eventClass;
  } else if (keyword == keyEventIDAttr) {
    value = c->eventID;
  } else if (keyword == keyMissedKeywordAttr) {
    // The first unread parameter in insertion order; when all have been read, errAEDescNotFound.
    const auto unread = std::find_if(c->items.begin(), c->items.end(),
                                     [c](const Item& item) { return !c->read.count(item.keyword); });
    if (unread == c->items.end()) return errAEDescNotFound;
    value = unread->keyword;
  } else {
    return errAEDescNotFound;
  }
  AEDesc desc;
  OSErr err = AECreateDesc(typeType, &value, sizeof value, &desc);
  if (err != noErr) return err;
  err = CopyOut(desc, desiredType, actualType, data, maximumSize, actualSize);
  DisposeDesc(&desc);
  return err;
}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, SRefCon refCon,
                            Boolean) {
  if (!handler) return paramErr;
  // Installing again for the same pair replaces both the handler and the refCon; the
  // system-handler flag is ignored.
  TheState().handlers[{eventClass, eventID}] = {handler, refCon};
  return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean) {
  auto& handlers = TheState().handlers;
  const auto it = handlers.find({eventClass, eventID});
  // A null handler removes whatever is installed; a different handler leaves the installed one in
  // place.
  if (it == handlers.end() || (handler && it->second.proc != handler)) return errAEEventNotHandled;
  handlers.erase(it);
  return noErr;
}

OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* handler, SRefCon* refCon,
                        Boolean) {
  auto& handlers = TheState().handlers;
  const auto it = handlers.find({eventClass, eventID});
  if (it == handlers.end()) return errAEEventNotHandled;
  if (handler) *handler = it->second.proc;
  if (refCon) *refCon = it->second.refCon;
  return noErr;
}

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority, SInt32, AEIdleUPP,
             AEFilterUPP) {
  // The reply stays a null descriptor, because handlers' replies are never passed back.
  if (reply) AEInitializeDesc(reply);
  Composite* c = CompositeOf(event);
  if (!c || c->type != typeAppleEvent) return errAENotAEDesc;
  // kAEDontExecute succeeds without queuing anything.
  if (sendMode & kAEDontExecute) return noErr;
  if (c->toOther) return procNotFound;
  AppleEvent copy;
  const OSErr err = DuplicateDesc(event, &copy);
  if (err != noErr) return err;
  // Parameters read by the sender do not count as read by the receiver.
  CompositeOf(&copy)->read.clear();
  // The queue owns the duplicate, and the caller still owns the original.
  TheState().queue.push_back(copy);
  // Only the class and ID go to the event queue; AEProcessAppleEvent finds the queued descriptor
  // by them.
  evq::PostHighLevel(c->eventClass, c->eventID);
  return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord* record) {
  if (!record || record->what != kHighLevelEvent) return paramErr;
  State& state = TheState();
  const AEEventClass eventClass = record->message;
  // The ID is rebuilt with where.v as the high 16 bits and where.h as the low 16: v = 0x1234 and h
  // = 0x5678 give 0x12345678.
  const AEEventID eventID = (UInt32(UInt16(record->where.v)) << 16) | UInt16(record->where.h);
  AppleEvent event;
  AEInitializeDesc(&event);
  // The oldest queued event with that class and ID is taken, so two alike are handled in sending
  // order.
  const auto queued = std::find_if(state.queue.begin(), state.queue.end(), [&](const AppleEvent& e) {
    const Composite* c = CompositeOf(&e);
    return c && c->eventClass == eventClass && c->eventID == eventID;
  });
  if (queued != state.queue.end()) {
    event = *queued;
    state.queue.erase(queued);
  } else {
    // With none queued, a new event of that class and ID is made, with no parameters.
    const OSErr err = AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err != noErr) return err;
  }
  OSErr result = errAEEventNotHandled;
  const auto handler = state.handlers.find({eventClass, eventID});
  if (handler != state.handlers.end()) {
    // Copied, so a handler that installs or removes handlers cannot invalidate it.
    const auto entry = handler->second;
    AppleEvent reply;
    AEInitializeDesc(&reply);
    // Saved and restored, so when nested handling returns, the outer event is current again.
    const AppleEvent outer = state.current;
    state.current = event;
    try {
      result = entry.proc(&event, &reply, entry.refCon);
    } catch (...) {
      // On an exception, the current event is restored and this event is disposed before
      // rethrowing.
      state.current = outer;
      DisposeDesc(&event);
      throw;
    }
    state.current = outer;
    // Whatever the handler put into its reply is discarded.
    DisposeDesc(&reply);
  }
  // Disposed whether or not a handler ran; with no handler the result is errAEEventNotHandled.
  DisposeDesc(&event);
  return result;
}

OSErr AEGetTheCurrentEvent(AppleEvent* event) {
  if (!event) return paramErr;
  *event = TheState().current;
  return noErr;
}

OSErr AEPostLaunchEvent(int fileCount, const char* const* paths) {
  AEDescList files;
  OSErr err = AECreateList(nullptr, 0, false, &files);
  if (err != noErr) return err;
  for (int i = 0; i < fileCount; ++i) {
    FSSpec spec;
    const OSErr found = FSSpecFromPath(paths[i], &spec);
    // A path answered with fnfErr is still added; paths that fail in any other way are skipped.
    if (found != noErr && found != fnfErr) continue;
    err = AEPutPtr(&files, 0, typeFSS, &spec, sizeof spec);
    if (err != noErr) break;
  }
  SInt32 count = 0;
  AECountItems(&files, &count);
  AppleEvent event;
  if (err == noErr) {
    // With any file the event opens documents; with none it opens the application.
    err = AECreateAppleEvent(kCoreEventClass, count > 0 ? kAEOpenDocuments : kAEOpenApplication, nullptr,
                             kAutoGenerateReturnID, kAnyTransactionID, &event);
  }
  if (err == noErr) {
    if (count > 0) err = AEPutParamDesc(&event, keyDirectObject, &files);
    // Sent to this program with no reply. AESend queues its own copy, so both local descriptors
    // are disposed here.
    if (err == noErr) err = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    DisposeDesc(&event);
  }
  DisposeDesc(&files);
  return err;
}

// Counted after the generation check, so events from an older host are not included.
SInt32 AEPendingEventCount() { return SInt32(TheState().queue.size()); }
