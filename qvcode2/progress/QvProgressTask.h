#pragma once
// One progress run's numbers and text, passed on to an indicator when there is one. Without an
// indicator the task only keeps the numbers and never answers cancel.

#include "qvcode2/progress/QvProgressIndicator.h"

class QvProgressTask {
 public:
  // Longest description kept; longer texts are cut.
  static constexpr u32 kMaxDescLength = 255;

  QvProgressTask();
  explicit QvProgressTask(QvProgressIndicator* indicator);

  void SetIndicatorPtr(QvProgressIndicator* indicator) { mIndicator = indicator; }

  // Amount done goes back to 0. A null text counts as empty.
  void StartProgress(QvProgressTaskType type, u32 total, const char* text);
  void ResetProgress(QvProgressTaskType type, u32 total, const char* text);
  // Answers whether the user asked to cancel.
  bool UpdateProgress(u32 amount);
  bool IncProgress() { return UpdateProgress(mAmountCompleted + 1); }
  void EndProgress();
  void AbortProgress(QvErrorCode error);

  u32 GetTaskID() const { return mTaskID; }
  QvProgressTaskType GetTaskType() const { return mTaskType; }
  u32 GetAmountCompleted() const { return mAmountCompleted; }
  u32 GetTotalAmount() const { return mTotalAmount; }
  const char* GetDescStr() const { return mDescStr; }
  void SetDescStr(const char* text);

  // Ids count up from 1 over the program's life.
  static u32 GetNewTaskID();

 private:
  void SetRun(QvProgressTaskType type, u32 total, const char* text);

  u32 mTaskID;
  QvProgressTaskType mTaskType = kQvProgressDeterminate;
  u32 mAmountCompleted = 0;
  u32 mTotalAmount = 0;
  QvProgressIndicator* mIndicator;  // not owned
  u32 mReserved = 0;
  char mDescStr[kMaxDescLength + 1] = {};

  static u32 sHighestTaskID;
};
