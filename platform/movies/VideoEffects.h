#pragma once
// The video effects: the layer's own two-source transitions, each a function of the two source
// pictures and the time t (0 shows source A, 1 source B), and the effects list that names them.
// Effects have no parameters besides their type; an effect description is an atom container whose
// 'what' atom holds the type (4 bytes, big-endian).

#include <span>

#include "platform/movies/QTAtoms.h"

struct VideoEffect {
  OSType type;
  const char* name;
};

inline constexpr OSType kEffectCrossFade = FourCC("xfad");
inline constexpr OSType kEffectDissolve = FourCC("dslv");
inline constexpr OSType kEffectWipeRight = FourCC("wprt");
inline constexpr OSType kEffectWipeLeft = FourCC("wplf");
inline constexpr OSType kEffectWipeDown = FourCC("wpdn");
inline constexpr OSType kEffectWipeUp = FourCC("wpup");
inline constexpr OSType kEffectPush = FourCC("push");
inline constexpr OSType kEffectSlide = FourCC("slid");
inline constexpr OSType kEffectIrisCircle = FourCC("irsc");
inline constexpr OSType kEffectIrisRectangle = FourCC("irsr");
inline constexpr OSType kEffectZoom = FourCC("zoom");
inline constexpr OSType kEffectRadialWipe = FourCC("radw");

// Atom types of effect descriptions and of the effects list.
inline constexpr QTAtomType kEffectTypeAtom = FourCC("what");
inline constexpr QTAtomType kEffectSourceAtom = FourCC("src ");
inline constexpr QTAtomType kEffectListNameAtom = FourCC("name");
inline constexpr QTAtomType kEffectListTypeAtom = FourCC("type");

// In the order the effects list gives them.
std::span<const VideoEffect> VideoEffects();
const VideoEffect* FindVideoEffect(OSType type);

// Pixels of pad, red, green, blue.
struct EffectPixels {
  UInt8* base;
  SInt32 rowBytes;
  SInt32 width;
  SInt32 height;
};

// Draws the effect at t (clamped to 0 … 1) into dst. Source A is read over the destination's area
// and source B over its own: a destination pixel outside B shows A there, one outside A is left as
// it was. false for an unknown effect type.
bool RenderVideoEffect(OSType type, const EffectPixels& a, const EffectPixels& b, const EffectPixels& dst, double t);

// A new container listing the effects with between minSources and maxSources sources (a negative
// maximum: no limit): for the i-th effect a 'name' atom of id i (its name, UTF-8, no terminator) and
// a 'type' atom of id i (its type, big-endian). All of ours take two sources.
OSErr QTGetEffectsList(QTAtomContainer* list, SInt32 minSources, SInt32 maxSources, UInt32 getEffectFlags);

// What the standard parameter dialog writes into an effect description when it is confirmed:
// the chosen effect's 'what' atom (replacing any there) and its parameters, of which ours have none.
OSErr WriteEffectChoice(QTAtomContainer description, OSType effectType);
// The type in the description's first top-level 'what' atom: paramErr when it is missing or not
// 4 bytes long.
OSErr ReadEffectChoice(QTAtomContainer description, OSType* effectType);
