/*
 * Keeps one entry per thumbnail, each with a needs-rendering flag and a failed flag, plus a lower
 * bound on the first waiting entry. The add, remove and regen calls set flags and start the
 * periodical. SpendTime renders one entry per pass and stops the periodical when none is left.
 */
#include "application/controls/CQvImageIconGenerator.h"

#include <algorithm>

#include "application/controls/CQvImageIcon.h"
#include "qvcode2/base/QvErrorCode.h"

CQvImageIconGenerator::~CQvImageIconGenerator() { RemoveAllIcons(); }

// Both idling and repeating run; SpendTime stops both once nothing is left.
void CQvImageIconGenerator::StartWork() {
  StartIdling();
  StartRepeating();
}

void CQvImageIconGenerator::Flag(std::size_t i) {
  mEntries[i].needsRendering = 1;
  // Clearing failed gives a thumbnail that failed before another try.
  mEntries[i].failed = 0;
  mFirstCandidate = std::min(mFirstCandidate, i);
}

void CQvImageIconGenerator::AddIcon(CQvImageIcon* icon) {
  try {
    mEntries.push_back(Entry{icon, 1, 0});
  } catch (const std::bad_alloc&) {
    QV_THROW(kQvErrMemory);
  }
  mFirstCandidate = std::min(mFirstCandidate, mEntries.size() - 1);
  StartWork();
}

void CQvImageIconGenerator::RemoveLastNIcons(u32 n) {
  mEntries.resize(mEntries.size() - std::min<std::size_t>(n, mEntries.size()));
  mFirstCandidate = std::min(mFirstCandidate, mEntries.size());
}

void CQvImageIconGenerator::RemoveAllIcons() {
  mEntries.clear();
  mFirstCandidate = 0;
}

void CQvImageIconGenerator::RegenIcon(u32 i) {
  if (i >= mEntries.size()) return;
  Flag(i);
  StartWork();
}

void CQvImageIconGenerator::RegenAllIcons() {
  if (mEntries.empty()) return;
  for (std::size_t i = 0; i < mEntries.size(); ++i) Flag(i);
  StartWork();
}

std::size_t CQvImageIconGenerator::NextIndex() {
  // Entries before the candidate are known done; the walk moves it past those it finds done too.
  while (mFirstCandidate < mEntries.size() && mEntries[mFirstCandidate].needsRendering == 0) ++mFirstCandidate;
  std::size_t i = mFirstCandidate;
  while (i < mEntries.size() && (mEntries[i].needsRendering == 0 || mEntries[i].failed != 0)) ++i;
  return i;
}

UInt32 CQvImageIconGenerator::TicksUntilDue() const {
  for (std::size_t i = mFirstCandidate; i < mEntries.size(); ++i) {
    if (mEntries[i].needsRendering != 0 && mEntries[i].failed == 0) return 0;
  }
  return kNoDeadline;
}

CQvImageIcon* CQvImageIconGenerator::FirstNeedRegen() {
  const std::size_t i = NextIndex();
  return i < mEntries.size() ? mEntries[i].icon : nullptr;
}

void CQvImageIconGenerator::SpendTime(const EventRecord&) {
  const std::size_t i = NextIndex();
  if (i == mEntries.size()) {
    StopIdling();
    StopRepeating();
    return;
  }
  CQvImageIcon* icon = mEntries[i].icon;
  try {
    icon->CreateIcon();
  } catch (const QvErrorCode&) {
    // Tried again when the frame changes (the entry is flagged anew); until then the others go on.
    mEntries[i].failed = 1;
    return;
  }
  // Cleared only on success. An exception other than QvErrorCode leaves the entry flagged and
  // propagates.
  mEntries[i].needsRendering = 0;
  icon->Draw(nullptr);
}
