/*
 * Reads a 'Txtr' resource's big-endian fields into a TextTraitsRecord and applies such records to
 * the current port.
 */
#include "platform/framework/UTextTraits.h"

#include <cstring>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacResources.h"

namespace {

// size, style, justification, mode, colour (3 × u16), font number, then the name's length byte.
constexpr Size kFixedPart = 2 * 4 + 6 + 2 + 1;

// Big-endian: bytes 0x01 0x2C give 300, and 0xFF 0xFF gives -1.
SInt16 ReadI16(const UInt8* p) { return SInt16(UInt16(p[0] << 8 | p[1])); }

}  // namespace

Boolean UTextTraits::LoadTextTraits(ResIDT id, TextTraitsRecord& outTraits) {
  outTraits = TextTraitsRecord{};
  if (id == 0) return false;
  Handle resource = GetResource(FourCC("Txtr"), id);
  if (!resource) return false;
  const Size size = GetHandleSize(resource);
  const auto* p = reinterpret_cast<const UInt8*>(*resource);
  Boolean loaded = false;
  // The second test keeps the name's copy inside the handle: with a length byte of 5 at offset 16,
  // the resource needs 17 + 5 = 22 bytes.
  if (size >= kFixedPart && size >= kFixedPart + p[kFixedPart - 1]) {
    TextTraitsRecord t;
    t.size = ReadI16(p);
    t.style = ReadI16(p + 2);
    t.justification = ReadI16(p + 4);
    t.mode = ReadI16(p + 6);
    t.color = {UInt16(ReadI16(p + 8)), UInt16(ReadI16(p + 10)), UInt16(ReadI16(p + 12))};
    t.fontNumber = ReadI16(p + 14);
    std::memcpy(t.fontName, p + 16, std::size_t(p[16]) + 1);
    // A named font replaces the stored number with the one GetFNum finds for the name.
    if (t.fontName[0] != 0) GetFNum(t.fontName, &t.fontNumber);
    outTraits = t;
    loaded = true;
  }
  // Left loaded: other code may hold the same handle (a Get… of a loaded resource answers it).
  return loaded;
}

SInt16 UTextTraits::SetPortTextTraits(const TextTraitsRecord& traits) {
  TextFont(traits.fontNumber);
  TextSize(traits.size);
  TextFace(Style(traits.style));
  TextMode(traits.mode);
  RGBForeColor(&traits.color);
  return traits.justification;
}

SInt16 UTextTraits::SetPortTextTraits(ResIDT id) {
  TextTraitsRecord traits;
  // The answer is ignored: a failed load leaves the default traits in `traits`, and those are
  // applied.
  LoadTextTraits(id, traits);
  return SetPortTextTraits(traits);
}
