#pragma once
// Atom containers: a tree of typed, numbered atoms kept in one handle, as effect descriptions and
// the effects list travel. Every atom is a 20-byte header (size of the whole atom, type, id, a
// reserved half-word, the number of children, a reserved word; all big-endian) followed either by
// its children or by its data. The container is itself such an atom at offset 0; an atom is named
// by its offset in the handle, so 0 (kParentAtomIsContainer) is the container and never a child.
// Offsets after an insertion point move with an insertion. Atom data is stored as given: callers
// store numbers big-endian.
//
// A container may come from outside (a stored effect), so every walk checks each size against the
// atom that holds it; a container that does not add up is treated as holding nothing below the
// damage.

#include "platform/toolbox/MacTypes.h"

using QTAtomContainer = Handle;
using QTAtom = SInt32;
using QTAtomType = OSType;
using QTAtomID = SInt32;

inline constexpr QTAtom kParentAtomIsContainer = 0;

enum : OSErr {
  cannotFindAtomErr = -2101,
  invalidAtomErr = -2102,
  invalidAtomContainerErr = -2103,
};

OSErr QTNewAtomContainer(QTAtomContainer* container);
// Null is ignored.
OSErr QTDisposeAtomContainer(QTAtomContainer container);

// Inserts a new atom under parent: id 0 picks the next free id of that type; index 0 appends,
// index k puts it before the k-th child of that type (k up to that count + 1). paramErr when the
// type and id already exist under parent, for an index out of range, or when parent holds data.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, SInt16 index,
                    SInt32 dataSize, const void* data, QTAtom* newAtom);
// The index-th (1-based) child of that type; 0 when there is none (id then 0).
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, SInt16 index, QTAtomID* id);
// The child of that type and id; 0 when there is none (index then 0).
QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, SInt16* index);
SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type);
OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* type, QTAtomID* id);
// A pointer into the container at the atom's data, valid until the container changes. paramErr for
// the container itself or an atom that holds children; invalidAtomErr for an offset that is no atom.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData);
// Copies the data; with sizeOrLessOK a shorter atom is copied whole, otherwise its size must be
// exactly size (paramErr).
OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK, SInt32 size, void* ptr,
                          SInt32* actualSize);
OSErr QTLockContainer(QTAtomContainer container);
OSErr QTUnlockContainer(QTAtomContainer container);
