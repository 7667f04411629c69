/*
 * Keeps tools as nodes in a privately inherited QvList, where each node records whether it deletes
 * its tool. The current tool runs as a start, then steps repeated while the mouse is held, then a
 * finish. The current tool is held only as an index. Adding or removing tools can therefore shift
 * which tool it names or leave it past the end, where the getter answers null.
 */
#include "application/controls/CQvToolManager.h"

#include <new>

#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"

CQvToolManager::CQvToolNode::~CQvToolNode() {
  if (mOwned && mTool != nullptr) delete mTool;
}

// Each node is unlinked before it is deleted, so a node's destructor also deletes a tool it owns.
CQvToolManager::~CQvToolManager() {
  while (GetCount() > 0) {
    CQvToolNode* node = NodeAt(0);
    Delete(0u);
    delete node;
  }
}

void CQvToolManager::UdpateWhileRunning(const QvUnsRect32&) {}

CQvToolManager::CQvToolNode* CQvToolManager::GetNewNode(QvImageTool* tool, u8 owned) {
  return new (std::nothrow) CQvToolNode(tool, owned);
}

void CQvToolManager::AddTool(QvImageTool* tool, u8 owned) {
  CQvToolNode* node = nullptr;
  try {
    node = GetNewNode(tool, owned);
    QV_THROW_IF_NULL(node, 2);
    Append(node);
  } catch (const QvErrorCode& error) {
    // A node that was made already owns the tool. Without a node, an owned tool is deleted here
    // instead, so it is freed once either way.
    if (node != nullptr) {
      delete node;  // deletes an owned tool with it
    } else if (owned && tool != nullptr) {
      delete tool;
    }
    throw QvErrorCode(error);
  }
}

CQvToolManager::CQvToolNode* CQvToolManager::NodeAt(u32 index) const {
  return static_cast<CQvToolNode*>(GetItem(index));
}

QvImageTool* CQvToolManager::RemoveTool(QvImageTool* tool) {
  // A tool that is not in the list has no node to unlink.
  const u32 index = GetToolIndex(tool);
  if (index >= GetCount()) return nullptr;
  return RemoveTool(index);
}

QvImageTool* CQvToolManager::RemoveTool(u32 index) {
  if (index >= GetCount()) return nullptr;
  CQvToolNode* node = NodeAt(index);
  Delete(index);
  // Orphaning the node first keeps its destructor from deleting the tool that is handed back.
  node->OrphanTool();
  QvImageTool* tool = node->GetTool();
  delete node;
  return tool;
}

QvImageTool* CQvToolManager::GetToolPtr(u32 index) {
  CQvToolNode* node = index < GetCount() ? NodeAt(index) : nullptr;
  return node != nullptr ? node->GetTool() : nullptr;
}

u32 CQvToolManager::GetToolIndex(QvImageTool* tool) {
  u32 index = 0;
  for (QvElement* element = GetHead(); element != nullptr; element = element->Next(), ++index) {
    if (static_cast<CQvToolNode*>(element->GetItem())->GetTool() == tool) return index;
  }
  // Falling off the end leaves the index equal to the count, for example 3 in a three-tool list,
  // which callers read as absent.
  return index;
}

QvImageTool* CQvToolManager::GetCurrentToolPtr() { return GetToolPtr(mCurrentTool); }

u32 CQvToolManager::GetCurrentToolIndex() { return mCurrentTool; }

void CQvToolManager::RunCurrentTool(QvImage* image, const QvIntPoint32& point) {
  QvImageTool* tool = GetCurrentToolPtr();
  if (GetCount() == 0 || tool == nullptr) return;
  QvIntPoint32 p = point;
  MouseToImagePoint(p);
  tool->StartTool(image, p);
  // The step runs at least once, even for a click released at once. Each later step uses the
  // mouse's latest position, mapped into the image.
  do {
    UdpateWhileRunning(tool->StepTool(p));
    Point mouse{};
    GetMouse(&mouse);
    p = {mouse.h, mouse.v};
    MouseToImagePoint(p);
  } while (StillDown());
  tool->FinishTool();
}
