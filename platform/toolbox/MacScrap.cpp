/*
 * Keeps the process's clipboard as one static map of typed flavours, each a flag word and its own
 * copy of the bytes, and bridges that map to the host's clipboard. Every clear or put bumps a
 * change counter, and GetCurrentScrap hands out that counter's current value as the scrap
 * reference. The Get… calls only check that a reference is non-null and then read the one scrap.
 * Export and import compare the counter with the count recorded at the last exchange, and also
 * remember the image or text last seen on the host, so unchanged content never travels back.
 * Pictures reach the host by being drawn into a 32-bit offscreen, and host images come back as a
 * version 2 picture built band by band.
 */
#include "platform/toolbox/MacScrap.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/host/Host.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/QDPictures.h"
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
  // What the machine's clipboard held when the scrap last met it (exported or imported), so that
  // only a change by another program is taken over and an unchanged scrap is not offered again.
  std::uintptr_t exchangedCount = 0;
  // Starts at all ones, so the first BridgedScrap call resets the bridge state unless the host
  // reports that very value.
  UInt64 hostGeneration = ~UInt64(0);
  // The last image and text exchanged with the current host. Import skips clipboard content equal
  // to these, so the scrap's own export is not taken back as another program's change.
  std::optional<host::Image> knownImage;
  std::optional<std::string> knownText;
};

Scrap& TheScrap() {
  static Scrap scrap;
  return scrap;
}

// Every change to the flavours goes through here, and the new count becomes the next reference
// GetCurrentScrap hands out.
void Changed() { ++TheScrap().changeCount; }

// Images larger than this are neither offered nor taken (a picture's sides are 16-bit anyway).
constexpr UInt64 kMaxBridgedPixels = UInt64(64) << 20;

// A new host starts with a clipboard the scrap has not met.
Scrap& BridgedScrap() {
  Scrap& s = TheScrap();
  // What was known of the old host's clipboard no longer holds. Zeroing exchangedCount means it
  // can never equal changeCount (at least 1), so the next export offers the scrap even if it is
  // unchanged.
  if (s.hostGeneration != host::HostGeneration()) {
    s.hostGeneration = host::HostGeneration();
    s.knownImage.reset();
    s.knownText.reset();
    s.exchangedCount = 0;
  }
  return s;
}

// Compares colours only: the pad byte may not survive a trip through the machine's clipboard.
bool SameImage(const host::Image& a, const host::Image& b) {
  // Byte 0 of each 4-byte pixel is skipped; only bytes 1 to 3, the colour, are compared.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    if (std::memcmp(&a.pixels[i + 1], &b.pixels[i + 1], 3) != 0) return false;
  }
  return true;
}

// The picture played into a white 32-bit offscreen of its frame's size.
bool ImageOfPicture(const std::vector<UInt8>& bytes, host::Image& image) {
  if (bytes.size() < pict::kHeaderBytes) return false;
  // The frame rectangle follows the picture's 2-byte size field.
  Rect frame = pict::GetRect(bytes.data() + 2);
  const SInt32 width = SInt32(frame.right) - frame.left, height = SInt32(frame.bottom) - frame.top;
  // A 640×480 frame is 307,200 pixels, far below the limit of 64 × 2^20 = 67,108,864.
  if (width <= 0 || height <= 0 || UInt64(width) * UInt64(height) > kMaxBridgedPixels) return false;
  // DrawPicture needs a handle, so the bytes are copied into a new one, which is disposed of at
  // the end on every path.
  Handle h = NewHandle(Size(bytes.size()));
  if (!h) return false;
  std::memcpy(*h, bytes.data(), bytes.size());
  // The bounds have the frame's own size, placed at the origin, so the frame maps one-to-one onto
  // the offscreen.
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  GWorldPtr world = nullptr;
  bool ok = false;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr && world) {
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The caller's port and device are restored after drawing, so its drawing state is unchanged.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    DrawPicture(reinterpret_cast<PicHandle>(h), &bounds);
    SetGWorld(savedPort, savedDevice);
    PixMapHandle pm = GetGWorldPixMap(world);
    if (LockPixels(pm) && image.Allocate(width, height)) {
      const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
      const size_t rowBytes = size_t(GetPixRowBytes(pm));
      // Rows are copied one at a time because the pixmap's rowBytes may exceed width × 4.
      for (SInt32 y = 0; y < height; ++y) std::memcpy(image.Row(y), base + size_t(y) * rowBytes, size_t(width) * 4);
      ok = true;
    }
    UnlockPixels(pm);
    DisposeGWorld(world);
  }
  DisposeHandle(h);
  return ok;
}

// A version 2 picture of the image: one 32-bit copy per band of at most pict::kMaxDirectWidth
// columns, side by side.
bool PictureOfImage(const host::Image& image, std::vector<UInt8>& out) {
  const SInt32 width = image.width, height = image.height;
  // Sides are capped at 0x7FFF because the picture stores them as SInt16, and the buffer must hold
  // width × height × 4 bytes.
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF ||
      UInt64(width) * UInt64(height) > kMaxBridgedPixels ||
      image.pixels.size() < size_t(width) * size_t(height) * 4) {
    return false;
  }
  UInt64 total = pict::kHeaderBytes + pict::kEndBytes;
  // This first pass only sizes the whole picture, so the buffer is allocated once; the second pass
  // fills it in the same band order. For example, a width one column over kMaxDirectWidth gives
  // two bands, the second one column wide.
  for (SInt32 x = 0; x < width; x += pict::kMaxDirectWidth) {
    const SInt32 right = std::min(width, x + pict::kMaxDirectWidth);
    total += pict::DirectBitsSize(Rect{0, SInt16(x), SInt16(height), SInt16(right)});
  }
  // Running out of memory answers false instead of throwing.
  try {
    out.assign(size_t(total), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  UInt8* p = out.data();
  pict::WriteHeader(p, Rect{0, 0, SInt16(height), SInt16(width)}, pict::k72dpi, pict::k72dpi);
  p += pict::kHeaderBytes;
  for (SInt32 x = 0; x < width; x += pict::kMaxDirectWidth) {
    const SInt32 right = std::min(width, x + pict::kMaxDirectWidth);
    const Rect band{0, SInt16(x), SInt16(height), SInt16(right)};
    pict::WriteDirectBitsHeader(p, band, band, band, srcCopy);
    p += pict::kDirectBitsBytes;
    for (SInt32 y = 0; y < height; ++y) {
      const UInt8* row = image.Row(y) + size_t(x) * 4;
      for (SInt32 i = 0; i < right - x; ++i, p += 4, row += 4) {
        // The pad byte is written as 0, and the three colour bytes are copied from the image.
        p[0] = 0;
        std::memcpy(p + 1, row + 1, 3);
      }
    }
  }
  pict::WriteEnd(p);
  pict::SetPictureSize(out.data(), total);
  return true;
}

// A flavour other programs may see: only pictures and text, never sender-only data.
const Flavor* Public(ScrapFlavorType type) {
  const auto& flavors = TheScrap().flavors;
  const auto it = flavors.find(type);
  // A missing flavour and a sender-only flavour are treated alike, so export falls through to the
  // next type.
  if (it == flavors.end() || (it->second.flags & kScrapFlavorMaskSenderOnly)) return nullptr;
  return &it->second;
}

const Flavor* Find(ScrapRef scrap, ScrapFlavorType type) {
  // Any non-null reference, however old, reads the current scrap; only null is refused.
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
  // A zero size with null data is accepted and stores an empty flavour.
  if (!scrap || flavorSize < 0 || (flavorSize > 0 && !flavorData)) return paramErr;
  Flavor flavor;
  flavor.flags = flavorFlags;
  try {
    const auto* bytes = static_cast<const UInt8*>(flavorData);
    flavor.data.assign(bytes, bytes + flavorSize);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  // Replaces any earlier flavour of that type whole, flags included. The change is counted even
  // when the bytes are the same.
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
  // Asking for 100 bytes of a 40-byte flavour copies 40 and reports 40; asking for 10 copies 10.
  const Size n = std::min<Size>(*byteCount, Size(f->data.size()));
  if (n > 0) std::memcpy(destination, f->data.data(), size_t(n));
  *byteCount = n;
  return noErr;
}

void ExportScrapToHost() {
  Scrap& s = BridgedScrap();
  // Nothing has changed since the last exchange, so the host's clipboard is left alone.
  if (s.exchangedCount == s.changeCount) return;
  host::Host& h = host::CurrentHost();
  // The picture wins over text. If the picture is missing, sender-only, or cannot be drawn, text
  // is tried instead.
  if (const Flavor* picture = Public(kScrapFlavorTypePicture)) {
    host::Image image;
    if (ImageOfPicture(picture->data, image)) {
      h.SetClipboardImage(image);
      // Remembered so that the next import does not take this same image back. The text is
      // forgotten because the host now holds the image.
      s.knownImage = std::move(image);
      s.knownText.reset();
      s.exchangedCount = s.changeCount;
      return;
    }
  }
  if (const Flavor* text = Public(kScrapFlavorTypeText)) {
    std::string value(text->data.begin(), text->data.end());
    h.SetClipboardText(value);
    s.knownText = std::move(value);
    s.knownImage.reset();
  }
  // A scrap with nothing to offer leaves the clipboard to whoever filled it.
  s.exchangedCount = s.changeCount;
}

bool ImportScrapFromHost() {
  Scrap& s = BridgedScrap();
  host::Host& h = host::CurrentHost();
  host::Image image;
  // A host image is taken only when its colours differ from the last image exchanged. Once an
  // image is found, text is not looked at.
  if (h.GetClipboardImage(image) && !(s.knownImage && SameImage(*s.knownImage, image))) {
    std::vector<UInt8> bytes;
    // Remembered before conversion, so an image too large to convert is not tried again on every
    // resume.
    s.knownImage = image;
    if (PictureOfImage(image, bytes)) {
      // The image replaces every flavour. Matching exchangedCount to the new count keeps the next
      // export from offering it back.
      s.flavors.clear();
      s.flavors[kScrapFlavorTypePicture] = Flavor{kScrapFlavorMaskNone, std::move(bytes)};
      Changed();
      s.exchangedCount = s.changeCount;
      return true;
    }
    return false;
  }
  std::string text;
  if (h.GetClipboardText(text) && !(s.knownText && *s.knownText == text)) {
    s.knownText = text;
    s.flavors.clear();
    try {
      s.flavors[kScrapFlavorTypeText] = Flavor{kScrapFlavorMaskNone, std::vector<UInt8>(text.begin(), text.end())};
    } catch (const std::bad_alloc&) {
      // When copying the text runs out of memory, the scrap is left empty but still counts as
      // changed and taken over.
      s.flavors.clear();
    }
    Changed();
    s.exchangedCount = s.changeCount;
    return true;
  }
  return false;
}
