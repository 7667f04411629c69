#pragma once
// Renders the frame list's thumbnails in idle time, one per call, so that a long list or a change
// to many frames never holds up the user. Entry i belongs to the thumbnail of frame i (thumbnails
// register in frame order); the generator owns its entries, never the thumbnails.

#include <vector>

#include "platform/framework/LPeriodical.h"
#include "qvcode2/base/QvTypes.h"

class CQvImageIcon;

class CQvImageIconGenerator : public LPeriodical {
 public:
  CQvImageIconGenerator() = default;
  CQvImageIconGenerator(const CQvImageIconGenerator&) = delete;
  CQvImageIconGenerator& operator=(const CQvImageIconGenerator&) = delete;
  ~CQvImageIconGenerator() override;

  // Appends the thumbnail, flagged for rendering, and starts working.
  virtual void AddIcon(CQvImageIcon* icon);
  // Forgets the last n entries (all when n is larger); the thumbnails are left alone.
  virtual void RemoveLastNIcons(u32 n);
  virtual void RemoveAllIcons();
  // Flags entry i for rendering; an index past the entries is ignored.
  virtual void RegenIcon(u32 i);
  virtual void RegenAllIcons();
  // The first entry that waits for rendering and has not failed since it was last flagged; null
  // when none.
  virtual CQvImageIcon* FirstNeedRegen();

  // Renders one thumbnail and draws it. A thumbnail that fails is skipped until it is flagged
  // again, so it neither holds up the ones after it nor keeps the generator busy.
  void SpendTime(const EventRecord& event) override;
  // While thumbnails wait, the next pass is due at once: the event loop does not sleep between
  // them (input still comes first on every pass).
  UInt32 TicksUntilDue() const override;

  u32 GetCount() const { return u32(mEntries.size()); }
  // Whether entry i waits for rendering (failed ones included).
  bool NeedsRegen(u32 i) const { return i < mEntries.size() && mEntries[i].needsRendering != 0; }

 private:
  struct Entry {
    CQvImageIcon* icon;
    u8 needsRendering;
    u8 failed;
  };
  void Flag(std::size_t i);
  void StartWork();
  // The index of the next entry to render, the count when none.
  std::size_t NextIndex();

  std::vector<Entry> mEntries;
  // No entry before this one waits for rendering: the search starts here.
  std::size_t mFirstCandidate = 0;
};
