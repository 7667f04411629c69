/*
 * Keeps one run's type, total, amount done and text, and forwards each change to the indicator
 * when one is bound. Without an indicator every call only records, and UpdateProgress answers
 * false. Start and reset share the same setup through SetRun and differ only in the indicator
 * event they send.
 */
#include "qvcode2/progress/QvProgressTask.h"

#include <cstring>

// Starts at 0 and is pre-incremented, so the first task gets id 1.
u32 QvProgressTask::sHighestTaskID = 0;

QvProgressTask::QvProgressTask() : QvProgressTask(nullptr) {}

QvProgressTask::QvProgressTask(QvProgressIndicator* indicator) : mTaskID(GetNewTaskID()), mIndicator(indicator) {}

u32 QvProgressTask::GetNewTaskID() { return ++sHighestTaskID; }

void QvProgressTask::SetDescStr(const char* text) {
  if (text == nullptr) text = "";
  // strnlen stops at 255, so a 300-character text keeps its first 255 and the 256-byte buffer
  // always has room for the terminator.
  const std::size_t length = strnlen(text, kMaxDescLength);
  std::memcpy(mDescStr, text, length);
  mDescStr[length] = '\0';
}

void QvProgressTask::SetRun(QvProgressTaskType type, u32 total, const char* text) {
  mTaskType = type;
  mAmountCompleted = 0;
  mTotalAmount = total;
  SetDescStr(text);
}

void QvProgressTask::StartProgress(QvProgressTaskType type, u32 total, const char* text) {
  SetRun(type, total, text);
  if (mIndicator) mIndicator->TaskStart(this);
}

void QvProgressTask::ResetProgress(QvProgressTaskType type, u32 total, const char* text) {
  SetRun(type, total, text);
  if (mIndicator) mIndicator->TaskReset(this);
}

bool QvProgressTask::UpdateProgress(u32 amount) {
  // Stored before the indicator is called, because the indicator reads the amount back through the
  // task.
  mAmountCompleted = amount;
  return mIndicator ? mIndicator->TaskUpdate(this) : false;
}

void QvProgressTask::EndProgress() {
  if (mIndicator) mIndicator->TaskDone(this);
}

void QvProgressTask::AbortProgress(QvErrorCode error) {
  if (mIndicator) mIndicator->TaskAbort(this, error);
}
