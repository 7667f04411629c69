#pragma once
// The member lists of broadcasters, attachment hosts and periodicals. Their walks call out to code
// that may add, remove or delete members, so a walk goes over a snapshot and calls a member only
// while the very entry it saw is still in the list. Entries carry a serial number: a member deleted
// during the walk whose address a newly added member reuses is a different entry and is not called.

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T, typename Extra = bool>
class MemberList {
 public:
  struct Member {
    T* item;
    Extra extra;
    std::uint64_t serial;
  };

  bool Contains(const T* item) const { return FindConst(item) != mMembers.end(); }
  bool Empty() const { return mMembers.empty(); }
  const std::vector<Member>& Members() const { return mMembers; }

  // Adds at the end, or just before `before` when that is a member. An item already in the list
  // stays where it is (answers false).
  bool Add(T* item, const T* before = nullptr, Extra extra = Extra()) {
    if (!item || Contains(item)) return false;
    auto at = before ? Find(before) : mMembers.end();
    mMembers.insert(at, Member{item, extra, mNextSerial++});
    ++mChanges;
    return true;
  }

  bool Remove(const T* item) {
    const auto it = Find(item);
    if (it == mMembers.end()) return false;
    mMembers.erase(it);
    ++mChanges;
    return true;
  }

  // Calls visit(member) for each member of the list as it is now, skipping those that left (or
  // were replaced) since; visit answers false to end the walk.
  template <typename Visit>
  void Walk(Visit visit) const {
    const std::vector<Member> snapshot = mMembers;
    const std::uint64_t changes = mChanges;
    for (const Member& m : snapshot) {
      // While nobody joined or left, every entry of the snapshot is still in the list: the search
      // (linear, so a walk over a long list would be quadratic) is needed only after a change.
      if (mChanges == changes) {
        if (!visit(m)) return;
        continue;
      }
      const auto it = FindConst(m.item);
      if (it == mMembers.end() || it->serial != m.serial) continue;
      if (!visit(m)) return;
    }
  }

 private:
  typename std::vector<Member>::iterator Find(const T* item) {
    return std::find_if(mMembers.begin(), mMembers.end(), [item](const Member& m) { return m.item == item; });
  }
  typename std::vector<Member>::const_iterator FindConst(const T* item) const {
    return std::find_if(mMembers.begin(), mMembers.end(), [item](const Member& m) { return m.item == item; });
  }

  std::vector<Member> mMembers;
  std::uint64_t mNextSerial = 1;
  // Counts the members added and removed, so that a walk can tell whether any were.
  std::uint64_t mChanges = 0;
};
