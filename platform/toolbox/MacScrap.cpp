#include "platform/toolbox/MacScrap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {

struct Flavor {
  ScrapFlavorFlags flags = 0;
  std::vector<UInt8> data;
};

struct Scrap {
  std::map<ScrapFlavorType, Flavor> flavors;
  // Starts above 0, so no reference is ever null.
  std::uintptr_t changeCount = 1;
};

Scrap& TheScrap() {
  static Scrap scrap;
  return scrap;
}

void Changed() { ++TheScrap().changeCount; }

const Flavor* Find(ScrapRef scrap, ScrapFlavorType type) {
  if (!scrap) return nullptr;
  const auto& flavors = TheScrap().flavors;
  const auto it = flavors.find(type);
  return it == flavors.end() ? nullptr : &it->second;
}

}  // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
  if (!scrap) return paramErr;
  *scrap = reinterpret_cast<ScrapRef>(TheScrap().changeCount);
  return noErr;
}

OSStatus ClearCurrentScrap() {
  TheScrap().flavors.clear();
  Changed();
  return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize,
                        const void* flavorData) {
  if (!scrap || flavorSize < 0 || (flavorSize > 0 && !flavorData)) return paramErr;
  Flavor flavor;
  flavor.flags = flavorFlags;
  try {
    const auto* bytes = static_cast<const UInt8*>(flavorData);
    flavor.data.assign(bytes, bytes + flavorSize);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  TheScrap().flavors[flavorType] = std::move(flavor);
  Changed();
  return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags) {
  if (!scrap) return paramErr;
  const Flavor* f = Find(scrap, flavorType);
  if (flavorFlags) *flavorFlags = f ? f->flags : 0;
  return f ? noErr : scrapFlavorNotFoundErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
  if (!scrap || !byteCount) return paramErr;
  const Flavor* f = Find(scrap, flavorType);
  *byteCount = f ? Size(f->data.size()) : 0;
  return f ? noErr : scrapFlavorNotFoundErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination) {
  if (!scrap || !byteCount || *byteCount < 0 || (*byteCount > 0 && !destination)) return paramErr;
  const Flavor* f = Find(scrap, flavorType);
  if (!f) {
    *byteCount = 0;
    return scrapFlavorNotFoundErr;
  }
  const Size n = std::min<Size>(*byteCount, Size(f->data.size()));
  if (n > 0) std::memcpy(destination, f->data.data(), size_t(n));
  *byteCount = n;
  return noErr;
}
