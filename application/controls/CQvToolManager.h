#pragma once
// A mix-in of the editing canvas that keeps a list of tools and runs the current one over a mouse
// drag. The canvas supplies the mapping from the mouse to image coordinates and the redraw.

#include "application/controls/QvImageTool.h"
#include "qvcode2/base/QvList.h"

class CQvToolManager : private QvList {
 public:
  class CQvToolNode {
   public:
    CQvToolNode(QvImageTool* tool, u8 owned) : mOwned(owned), mTool(tool) {}
    CQvToolNode(const CQvToolNode&) = delete;
    CQvToolNode& operator=(const CQvToolNode&) = delete;
    virtual ~CQvToolNode();

    // The node no longer deletes its tool.
    virtual void OrphanTool() { mOwned = 0; }
    QvImageTool* GetTool() const { return mTool; }
    u8 IsOwned() const { return mOwned; }

   private:
    u8 mOwned;
    QvImageTool* mTool;
  };

  CQvToolManager() = default;
  CQvToolManager(const CQvToolManager&) = delete;
  CQvToolManager& operator=(const CQvToolManager&) = delete;
  virtual ~CQvToolManager();

  virtual bool MouseToImagePoint(QvIntPoint32& point) = 0;
  virtual void UdpateWhileRunning(const QvUnsRect32& changed);
  virtual CQvToolNode* GetNewNode(QvImageTool* tool, u8 owned);

  // Appends the tool; on failure an owned tool is deleted before the error goes on.
  virtual void AddTool(QvImageTool* tool, u8 owned);
  // Both hand the tool back to the caller; a tool or index not in the list leaves it unchanged and
  // answers null.
  virtual QvImageTool* RemoveTool(QvImageTool* tool);
  virtual QvImageTool* RemoveTool(u32 index);
  virtual QvImageTool* GetToolPtr(u32 index);
  // The position of the first node holding the tool; the tool count when it is absent.
  virtual u32 GetToolIndex(QvImageTool* tool);
  virtual QvImageTool* GetCurrentToolPtr();
  virtual u32 GetCurrentToolIndex();
  virtual void RunCurrentTool(QvImage* image, const QvIntPoint32& point);

  void SetCurrentTool(u32 index) { mCurrentTool = index; }
  void SetCurrentTool(QvImageTool* tool) { mCurrentTool = GetToolIndex(tool); }
  u32 GetToolCount() const { return GetCount(); }

 private:
  CQvToolNode* NodeAt(u32 index) const;

  u32 mCurrentTool = 0;
};
