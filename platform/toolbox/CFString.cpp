/*
 * Implements CFString as a reference-counted heap object holding a UTF-8 copy of the C string.
 * Creation gives null for null text, invalid UTF-8 or failed allocation. Retain and release treat
 * every CFTypeRef as such a string.
 */
#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "platform/toolbox/MacCFString.h"
#include "platform/toolbox/TextLayout.h"

struct CFStringObject {
  mutable std::atomic<SInt32> references{1};
  std::string text;
};

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding) {
  if (!text) return nullptr;
  const std::string_view view(text);
  if (!txt::IsValidUtf8(view)) return nullptr;
  auto* string = new (std::nothrow) CFStringObject;
  if (!string) return nullptr;
  try {
    string->text.assign(view);
  } catch (const std::bad_alloc&) {
    delete string;
    return nullptr;
  }
  return string;
}

CFTypeRef CFRetain(CFTypeRef object) {
  if (object) static_cast<CFStringRef>(object)->references.fetch_add(1);
  return object;
}

void CFRelease(CFTypeRef object) {
  if (!object) return;
  CFStringRef string = static_cast<CFStringRef>(object);
  // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
  // reference and the object is freed.
  if (string->references.fetch_sub(1) == 1) delete string;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding) {
  return string ? string->text.c_str() : nullptr;
}
