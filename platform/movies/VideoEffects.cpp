/*
 * Renders two-source transitions into a destination of 4-byte pad, red, green, blue pixels, and
 * publishes the effect table as an atom-container list and as a single 'what' choice.
 * RenderVideoEffect clamps t and turns it into whole-pixel extents. For most effects it then gives
 * Choose a per-pixel test that picks B or A. Sources bounds every read, so a smaller source falls
 * back to the other one. Push, slide, zoom and the cross fade walk the pixels themselves, because
 * they read moved, scaled or blended places. kEffects is the one table behind VideoEffects,
 * FindVideoEffect, the list builder and the type check in WriteEffectChoice.
 */
#include "platform/movies/VideoEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// The order here is the order of the effects list, and list ids are 1-based positions in it.
constexpr VideoEffect kEffects[] = {
    {kEffectCrossFade, "Cross Fade"},        {kEffectDissolve, "Dissolve"},
    {kEffectWipeRight, "Wipe Right"},        {kEffectWipeLeft, "Wipe Left"},
    {kEffectWipeDown, "Wipe Down"},          {kEffectWipeUp, "Wipe Up"},
    {kEffectPush, "Push"},                   {kEffectSlide, "Slide"},
    {kEffectIrisCircle, "Iris Circle"},      {kEffectIrisRectangle, "Iris Rectangle"},
    {kEffectZoom, "Zoom"},                   {kEffectRadialWipe, "Radial Wipe"},
};

// The two sources over the destination's area: A where the destination lies inside A, B where it
// lies inside B and A elsewhere, so no effect reads past the smaller source.
class Sources {
 public:
  // Holds references only, so it must not outlive the three EffectPixels passed in;
  // RenderVideoEffect keeps it on its stack.
  Sources(const EffectPixels& a, const EffectPixels& b, const EffectPixels& dst) : mA(a), mB(b), mDst(dst) {}

  // Only the upper bounds are tested, because every loop starts at 0 and coordinates are never
  // negative here.
  bool InA(SInt32 x, SInt32 y) const { return x < mA.width && y < mA.height; }
  const UInt8* A(SInt32 x, SInt32 y) const { return Pixel(mA, x, y); }
  // B at a point of the destination; outside B (or outside the destination) A at the same place.
  const UInt8* B(SInt32 x, SInt32 y, SInt32 atX, SInt32 atY) const {
    // A B place outside B, such as a scaled zoom place or a slid column, falls back to A at the
    // destination point, which callers have already found inside A.
    if (x >= 0 && y >= 0 && x < mB.width && y < mB.height) return Pixel(mB, x, y);
    return Pixel(mA, atX, atY);
  }
  // A moved: A at (x, y) when it lies inside A, else B at the same destination place.
  const UInt8* AShifted(SInt32 x, SInt32 y, SInt32 atX, SInt32 atY) const {
    if (x >= 0 && y >= 0 && x < mA.width && y < mA.height) return Pixel(mA, x, y);
    // The place A has left shows B there, or A again when B is smaller too.
    return B(atX, atY, atX, atY);
  }
  // Offsets are built in 64 bits so that row times rowBytes cannot overflow SInt32 on large
  // pictures.
  UInt8* Dst(SInt32 x, SInt32 y) const { return mDst.base + SInt64(y) * mDst.rowBytes + SInt64(x) * 4; }

 private:
  static UInt8* Pixel(const EffectPixels& p, SInt32 x, SInt32 y) { return p.base + SInt64(y) * p.rowBytes + SInt64(x) * 4; }
  const EffectPixels& mA;
  const EffectPixels& mB;
  const EffectPixels& mDst;
};

// Byte 0 is the pad and is written as 0; only red, green and blue come from the source.
void Put(UInt8* out, const UInt8* in) {
  out[0] = 0;
  out[1] = in[1];
  out[2] = in[2];
  out[3] = in[3];
}

// A fixed scramble of the pixel's place, so a dissolve is the same every time.
UInt32 Scatter(SInt32 x, SInt32 y) {
  // Multiplies and xor-shifts mix x and y, and only the low 16 bits are kept, so the result lies
  // in 0 … 65535.
  UInt32 h = UInt32(x) * 0x9E3779B1u ^ (UInt32(y) * 0x85EBCA77u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h & 0xFFFF;
}

// Effects that choose, pixel by pixel, between A and B at the same place.
template <class ShowsB>
void Choose(const Sources& s, SInt32 width, SInt32 height, ShowsB showsB) {
  for (SInt32 y = 0; y < height; ++y) {
    for (SInt32 x = 0; x < width; ++x) {
      // Places past A's extent are skipped, so the destination pixel keeps what it held.
      if (!s.InA(x, y)) continue;
      Put(s.Dst(x, y), showsB(x, y) ? s.B(x, y, x, y) : s.A(x, y));
    }
  }
}

}  // namespace

std::span<const VideoEffect> VideoEffects() { return kEffects; }

const VideoEffect* FindVideoEffect(OSType type) {
  for (const VideoEffect& effect : kEffects) {
    if (effect.type == type) return &effect;
  }
  return nullptr;
}

bool RenderVideoEffect(OSType type, const EffectPixels& a, const EffectPixels& b, const EffectPixels& dst, double t) {
  if (!FindVideoEffect(type)) return false;
  // A NaN t becomes 0; for example 1.7 becomes 1 and -0.2 becomes 0.
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  // Negative destination sizes become 0, so no loop runs and nothing is written.
  const SInt32 w = std::max<SInt32>(dst.width, 0);
  const SInt32 h = std::max<SInt32>(dst.height, 0);
  const Sources s(a, b, dst);
  // Edges and extents in whole pixels, so t = 0 shows no pixel of B.
  const SInt32 across = SInt32(std::floor(t * w));
  const SInt32 down = SInt32(std::floor(t * h));
  const double cx = w / 2.0;
  const double cy = h / 2.0;
  switch (type) {
    case kEffectCrossFade: {
      // weight runs 0 … 256, and out = (a·(256−weight) + b·weight + 128) >> 8 rounds to nearest.
      // At t = 0.5 with a = 200, b = 100: (25600 + 12800 + 128) >> 8 = 150. At t = 1 the result is
      // exactly b.
      const UInt32 weight = UInt32(std::lround(t * 256));
      for (SInt32 y = 0; y < h; ++y) {
        for (SInt32 x = 0; x < w; ++x) {
          if (!s.InA(x, y)) continue;
          const UInt8* pa = s.A(x, y);
          const UInt8* pb = s.B(x, y, x, y);
          UInt8* out = s.Dst(x, y);
          out[0] = 0;
          for (int c = 1; c < 4; ++c) out[c] = UInt8((pa[c] * (256 - weight) + pb[c] * weight + 128) >> 8);
        }
      }
      return true;
    }
    case kEffectDissolve: {
      // threshold runs 0 … 65536 against Scatter's 0 … 65535, so t = 0 shows no B pixel and t = 1
      // shows every one. Each pixel switches once and stays switched as t grows.
      const UInt32 threshold = UInt32(std::lround(t * 65536));
      Choose(s, w, h, [&](SInt32 x, SInt32 y) { return Scatter(x, y) < threshold; });
      return true;
    }
    case kEffectWipeRight: Choose(s, w, h, [&](SInt32 x, SInt32) { return x < across; }); return true;
    case kEffectWipeLeft: Choose(s, w, h, [&](SInt32 x, SInt32) { return x >= w - across; }); return true;
    case kEffectWipeDown: Choose(s, w, h, [&](SInt32, SInt32 y) { return y < down; }); return true;
    case kEffectWipeUp: Choose(s, w, h, [&](SInt32, SInt32 y) { return y >= h - down; }); return true;
    case kEffectIrisCircle: {
      // The radius grows to the centre-to-corner distance, and every pixel centre is nearer than
      // that, so t = 1 covers the whole destination.
      const double radius = t * std::hypot(cx, cy);
      Choose(s, w, h, [&](SInt32 x, SInt32 y) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius; });
      return true;
    }
    case kEffectIrisRectangle: {
      // At t = 1 the half extents equal the centre, which covers every pixel centre.
      const double halfW = t * cx;
      const double halfH = t * cy;
      Choose(s, w, h, [&](SInt32 x, SInt32 y) {
        return std::fabs(x + 0.5 - cx) < halfW && std::fabs(y + 0.5 - cy) < halfH;
      });
      return true;
    }
    case kEffectRadialWipe: {
      // A hand sweeping clockwise from twelve o'clock.
      const double sweep = t * 2 * std::numbers::pi;
      Choose(s, w, h, [&](SInt32 x, SInt32 y) {
        // atan2(dx, −dy) is 0 straight above the centre and grows toward the right, since y
        // increases downward. The negative half is lifted into 0 … 2π, so the left side is covered
        // last.
        double angle = std::atan2(x + 0.5 - cx, -(y + 0.5 - cy));
        if (angle < 0) angle += 2 * std::numbers::pi;
        return angle < sweep;
      });
      return true;
    }
    case kEffectPush:
    case kEffectSlide: {
      // B comes in from the right; a push moves A out to the left ahead of it.
      for (SInt32 y = 0; y < h; ++y) {
        for (SInt32 x = 0; x < w; ++x) {
          if (!s.InA(x, y)) continue;
          const UInt8* in = nullptr;
          // B's left edge sits at column w − across: with w = 100 and across = 30, destination
          // column 70 shows B column 0. A push shows A column x + 30 at x, so A's column 30 lands
          // at 0.
          if (x >= w - across) {
            in = s.B(x - (w - across), y, x, y);
          } else {
            in = type == kEffectPush ? s.AShifted(x + across, y, x, y) : s.A(x, y);
          }
          Put(s.Dst(x, y), in);
        }
      }
      return true;
    }
    case kEffectZoom: {
      // B grows from the centre to its full size; its pixels are taken nearest to the scaled place.
      const double halfW = t * cx;
      const double halfH = t * cy;
      for (SInt32 y = 0; y < h; ++y) {
        for (SInt32 x = 0; x < w; ++x) {
          if (!s.InA(x, y)) continue;
          const double dx = x + 0.5 - cx;
          const double dy = y + 0.5 - cy;
          const UInt8* in = s.A(x, y);
          // t > 0 guards the division below. With w = 100 (cx = 50) and t = 0.5, halfW = 25;
          // destination x = 30 gives dx = −19.5, which is inside, and bx = floor(50 − 39) = 11.
          if (t > 0 && std::fabs(dx) < halfW && std::fabs(dy) < halfH) {
            // Clamped to the destination's range; B() then handles places outside a smaller B.
            const SInt32 bx = std::clamp(SInt32(std::floor(cx + dx / t)), 0, w - 1);
            const SInt32 by = std::clamp(SInt32(std::floor(cy + dy / t)), 0, h - 1);
            in = s.B(bx, by, x, y);
          }
          Put(s.Dst(x, y), in);
        }
      }
      return true;
    }
    default: return false;
  }
}

// The flags are ignored. Every effect here takes two sources, so the list is either all of
// kEffects or empty: min 1, max 1 gives an empty container, and min 0, max −1 gives all of them.
OSErr QTGetEffectsList(QTAtomContainer* list, SInt32 minSources, SInt32 maxSources, UInt32 /*getEffectFlags*/) {
  if (!list) return paramErr;
  *list = nullptr;
  // Built aside and stored in *list only on success, so on error *list stays null.
  QTAtomContainer made = nullptr;
  if (OSErr err = QTNewAtomContainer(&made); err != noErr) return err;
  const bool twoSources = minSources <= 2 && (maxSources < 0 || maxSources >= 2);
  QTAtomID id = 0;
  for (const VideoEffect& effect : kEffects) {
    if (!twoSources) break;
    ++id;
    // The type is stored most significant byte first, whatever the host's byte order.
    const UInt8 type[4] = {UInt8(effect.type >> 24), UInt8(effect.type >> 16), UInt8(effect.type >> 8),
                           UInt8(effect.type)};
    // Each effect's 'name' and 'type' atoms share its id; the name is stored without a terminator.
    OSErr err = QTInsertChild(made, kParentAtomIsContainer, kEffectListNameAtom, id, 0,
                              SInt32(std::strlen(effect.name)), effect.name, nullptr);
    if (err == noErr) err = QTInsertChild(made, kParentAtomIsContainer, kEffectListTypeAtom, id, 0, 4, type, nullptr);
    if (err != noErr) {
      // A failed insert throws away the partly built container.
      QTDisposeAtomContainer(made);
      return err;
    }
  }
  *list = made;
  return noErr;
}

OSErr WriteEffectChoice(QTAtomContainer description, OSType effectType) {
  // Unknown types are refused before the description is touched.
  if (!FindVideoEffect(effectType)) return paramErr;
  const UInt8 type[4] = {UInt8(effectType >> 24), UInt8(effectType >> 16), UInt8(effectType >> 8), UInt8(effectType)};
  const QTAtom existing = QTFindChildByIndex(description, kParentAtomIsContainer, kEffectTypeAtom, 1, nullptr);
  // A zero atom means there is no 'what' atom yet, so one of id 1 is inserted.
  if (existing == 0) return QTInsertChild(description, kParentAtomIsContainer, kEffectTypeAtom, 1, 0, 4, type, nullptr);
  SInt32 size = 0;
  Ptr data = nullptr;
  if (OSErr err = QTGetAtomDataPtr(description, existing, &size, &data); err != noErr) return err;
  // An existing atom is overwritten in place, and only when it already holds 4 bytes.
  if (size != 4) return paramErr;
  std::memcpy(data, type, 4);
  return noErr;
}

OSErr ReadEffectChoice(QTAtomContainer description, OSType* effectType) {
  if (!effectType) return paramErr;
  *effectType = 0;
  const QTAtom atom = QTFindChildByIndex(description, kParentAtomIsContainer, kEffectTypeAtom, 1, nullptr);
  UInt8 type[4] = {};
  SInt32 got = 0;
  if (OSErr err = QTCopyAtomDataToPtr(description, atom, false, 4, type, &got); err != noErr) return err;
  *effectType = (OSType(type[0]) << 24) | (OSType(type[1]) << 16) | (OSType(type[2]) << 8) | type[3];
  return noErr;
}
