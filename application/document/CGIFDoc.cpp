#include "application/document/CGIFDoc.h"

QvRGBColor CGIFDoc::sDefaultBackground = {255, 255, 255};
std::unique_ptr<QvGIFGlobalInfo> CGIFDoc::sDefaultGlobalInfo;

void CGIFDoc::SetDefaultGlobalInfo(const QvGIFGlobalInfo& info) {
  auto copy = std::make_unique<QvGIFGlobalInfo>(info);
  sDefaultGlobalInfo = std::move(copy);
}

const QvGIFGlobalInfo& CGIFDoc::GetDefaultGlobalInfo() {
  if (!sDefaultGlobalInfo) sDefaultGlobalInfo = std::make_unique<QvGIFGlobalInfo>();
  return *sDefaultGlobalInfo;
}
