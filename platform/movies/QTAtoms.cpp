/*
 * Keeps a tree of atoms in one handle. Each atom is a 20-byte header, with its size at byte 0,
 * type at 4, id at 8 and child count at 14, followed by either data or its child atoms. The root
 * container atom is at offset 0. A QTAtom is an atom's byte offset in the handle, so 0 names the
 * root. Every lookup walks down from the root through Locate and checks each header against its
 * parent's extent, so an offset that is not an atom's start answers an error or 0 instead of
 * reading stray bytes. Inserting grows the handle, shifts the bytes after the insertion point and
 * adds the new atom's size to every ancestor.
 */
#include "platform/movies/QTAtoms.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictFormat.h"

namespace {

constexpr SInt32 kHeaderBytes = 20;
constexpr QTAtomType kContainerType = FourCC("sean");

// A decoded header. Bytes 12 and 13 are not read. A leaf of exactly 20 bytes holds no data, so it
// can still take children.
struct Node {
  SInt64 offset = 0;
  SInt64 size = 0;
  QTAtomType type = 0;
  QTAtomID id = 0;
  UInt16 childCount = 0;
  SInt64 End() const { return offset + size; }
  bool HoldsData() const { return childCount == 0 && size > kHeaderBytes; }
};

const UInt8* Bytes(QTAtomContainer container) { return reinterpret_cast<const UInt8*>(*container); }

// The atom at offset, if its header and its whole extent lie within limit.
bool ReadNode(QTAtomContainer container, SInt64 offset, SInt64 limit, Node* node) {
  // The header must fit first; then its size must be at least 20 and end within limit. With limit
  // 100, offset 90 fails because 90 + 20 is past 100.
  if (offset < 0 || offset + kHeaderBytes > limit) return false;
  const UInt8* p = Bytes(container) + offset;
  node->offset = offset;
  node->size = pict::Get32(p);
  node->type = pict::Get32(p + 4);
  node->id = QTAtomID(pict::Get32(p + 8));
  node->childCount = pict::Get16(p + 14);
  return node->size >= kHeaderBytes && offset + node->size <= limit;
}

bool ReadRoot(QTAtomContainer container, Node* root) {
  if (!container || !*container) return false;
  return ReadNode(container, 0, GetHandleSize(container), root);
}

// The children that a parent's extent really holds, in order; a damaged one ends the list.
std::vector<Node> Children(QTAtomContainer container, const Node& parent) {
  std::vector<Node> kids;
  SInt64 at = parent.offset + kHeaderBytes;
  for (UInt16 i = 0; i < parent.childCount; ++i) {
    Node kid;
    if (!ReadNode(container, at, parent.End(), &kid)) break;
    kids.push_back(kid);
    at = kid.End();
  }
  return kids;
}

// The atoms from the container down to atom, both included; false when atom is not the offset of
// an atom in the tree.
bool Locate(QTAtomContainer container, QTAtom atom, std::vector<Node>* path) {
  path->clear();
  Node node;
  if (!ReadRoot(container, &node)) return false;
  path->push_back(node);
  // Descends into the child whose extent contains atom. An offset inside an atom's data reaches a
  // leaf with no matching child and fails: offset 30 inside an atom at 20 gives false.
  while (node.offset != atom) {
    bool descended = false;
    for (const Node& kid : Children(container, node)) {
      if (kid.offset <= atom && atom < kid.End()) {
        path->push_back(kid);
        node = kid;
        descended = true;
        break;
      }
    }
    if (!descended) return false;
  }
  return true;
}

bool FindParent(QTAtomContainer container, QTAtom parent, Node* node) {
  std::vector<Node> path;
  if (!Locate(container, parent, &path)) return false;
  *node = path.back();
  return true;
}

}  // namespace

OSErr QTNewAtomContainer(QTAtomContainer* container) {
  if (!container) return paramErr;
  *container = NewHandleClear(kHeaderBytes);
  if (!*container) return MemError();
  UInt8* p = reinterpret_cast<UInt8*>(**container);
  pict::Put32(p, kHeaderBytes);
  pict::Put32(p + 4, kContainerType);
  // The root's id is 1, and its size is just its own header.
  pict::Put32(p + 8, 1);
  return noErr;
}

OSErr QTDisposeAtomContainer(QTAtomContainer container) {
  DisposeHandle(container);
  return noErr;
}

OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, SInt16 index,
                    SInt32 dataSize, const void* data, QTAtom* newAtom) {
  if (newAtom) *newAtom = 0;
  if (!container || !*container) return invalidAtomContainerErr;
  if (dataSize < 0 || index < 0 || (dataSize > 0 && !data)) return paramErr;
  std::vector<Node> path;
  if (!Locate(container, parent, &path)) return invalidAtomErr;
  const Node holder = path.back();
  // An atom holding data cannot take children, and the 16-bit child count caps them at 0xFFFF.
  if (holder.HoldsData() || holder.childCount == 0xFFFF) return paramErr;
  const std::vector<Node> kids = Children(container, holder);
  // A count that disagrees with the readable children marks the container as damaged before
  // anything is written.
  if (kids.size() != holder.childCount) return invalidAtomContainerErr;
  std::vector<Node> sameType;
  for (const Node& kid : kids) {
    if (kid.type == type) sameType.push_back(kid);
  }
  // Id 0 asks for one above the largest id of this type: ids 3 and 7 give 8.
  if (id == 0) {
    for (const Node& kid : sameType) id = std::max(id, kid.id);
    if (id == INT32_MAX) return paramErr;
    ++id;
  } else if (std::any_of(sameType.begin(), sameType.end(), [id](const Node& n) { return n.id == id; })) {
    return paramErr;
  }
  SInt64 at = holder.End();
  // Index 0 appends at the parent's end. Index k from 1 to n goes before the k-th child of this
  // type, and n + 1 goes after the last one. With children A1, B1, A2, type A at index 2 goes at
  // A2's offset, and at index 3 it goes after A2.
  if (index > 0) {
    if (size_t(index) > sameType.size() + 1) return paramErr;
    at = size_t(index) <= sameType.size() ? sameType[size_t(index) - 1].offset
                                          : (sameType.empty() ? holder.End() : sameType.back().End());
  }
  const SInt64 oldSize = GetHandleSize(container);
  const SInt64 added = SInt64(kHeaderBytes) + dataSize;
  // The handle's size is kept within SInt32.
  if (oldSize + added > INT32_MAX) return memFullErr;
  SetHandleSize(container, oldSize + added);
  if (OSErr err = MemError(); err != noErr) return err;
  UInt8* bytes = reinterpret_cast<UInt8*>(*container);
  // Everything from the insertion point moves up by added bytes, so QTAtom values at or after it
  // now name other atoms.
  std::memmove(bytes + at + added, bytes + at, size_t(oldSize - at));
  UInt8* atom = bytes + at;
  // Zeroing the header gives the new atom zero children.
  std::memset(atom, 0, kHeaderBytes);
  pict::Put32(atom, UInt32(added));
  pict::Put32(atom + 4, type);
  pict::Put32(atom + 8, UInt32(id));
  if (dataSize > 0) std::memcpy(atom + kHeaderBytes, data, size_t(dataSize));
  // Sizes in path were read before the insert, so each ancestor, including the parent, grows by
  // exactly added.
  for (const Node& ancestor : path) pict::Put32(bytes + ancestor.offset, UInt32(ancestor.size + added));
  pict::Put16(bytes + holder.offset + 14, UInt32(holder.childCount + 1));
  if (newAtom) *newAtom = QTAtom(at);
  return noErr;
}

QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, SInt16 index, QTAtomID* id) {
  if (id) *id = 0;
  Node holder;
  if (index < 1 || !FindParent(container, parent, &holder)) return 0;
  SInt16 seen = 0;
  for (const Node& kid : Children(container, holder)) {
    // Index counts only children of this type, starting at 1.
    if (kid.type == type && ++seen == index) {
      if (id) *id = kid.id;
      return QTAtom(kid.offset);
    }
  }
  return 0;
}

QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, SInt16* index) {
  if (index) *index = 0;
  Node holder;
  if (!FindParent(container, parent, &holder)) return 0;
  SInt16 seen = 0;
  for (const Node& kid : Children(container, holder)) {
    if (kid.type != type) continue;
    ++seen;
    if (kid.id == id) {
      // The index reported is the 1-based position among children of this type.
      if (index) *index = seen;
      return QTAtom(kid.offset);
    }
  }
  return 0;
}

SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type) {
  Node holder;
  if (!FindParent(container, parent, &holder)) return 0;
  SInt16 count = 0;
  // Only children readable within the parent's extent are counted.
  for (const Node& kid : Children(container, holder)) count += kid.type == type;
  return count;
}

OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* type, QTAtomID* id) {
  std::vector<Node> path;
  if (!Locate(container, atom, &path)) return invalidAtomErr;
  if (type) *type = path.back().type;
  if (id) *id = path.back().id;
  return noErr;
}

OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData) {
  if (dataSize) *dataSize = 0;
  if (atomData) *atomData = nullptr;
  // The root holds children, never data.
  if (atom == kParentAtomIsContainer) return paramErr;
  std::vector<Node> path;
  if (!Locate(container, atom, &path)) return invalidAtomErr;
  const Node& node = path.back();
  if (node.childCount > 0) return paramErr;
  if (dataSize) *dataSize = SInt32(node.size - kHeaderBytes);
  // Points into the handle's block, so a later QTInsertChild that shifts bytes can leave it
  // pointing elsewhere. An empty leaf gives size 0 and a pointer just past its header.
  if (atomData) *atomData = *container + node.offset + kHeaderBytes;
  return noErr;
}

OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK, SInt32 size, void* ptr,
                          SInt32* actualSize) {
  if (actualSize) *actualSize = 0;
  SInt32 have = 0;
  Ptr data = nullptr;
  if (OSErr err = QTGetAtomDataPtr(container, atom, &have, &data); err != noErr) return err;
  // With sizeOrLessOK the buffer must be at least the data size, otherwise exactly that size. Data
  // of 8 bytes with size 16 copies 8 bytes and sets actualSize to 8, and without the flag it gives
  // paramErr.
  if (size < 0 || (!ptr && size > 0) || (sizeOrLessOK ? have > size : have != size)) return paramErr;
  if (have > 0) std::memcpy(ptr, data, size_t(have));
  if (actualSize) *actualSize = have;
  return noErr;
}

OSErr QTLockContainer(QTAtomContainer container) {
  if (!container) return invalidAtomContainerErr;
  HLock(container);
  return noErr;
}

OSErr QTUnlockContainer(QTAtomContainer container) {
  if (!container) return invalidAtomContainerErr;
  HUnlock(container);
  return noErr;
}
