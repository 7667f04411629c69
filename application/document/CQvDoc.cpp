/*
 * Implements the document base's file questions, its window handling and its naming. The file's
 * path and folder come from the locator's FSSpec, and only while the framework flag says the
 * document has a file. Removing the owned window is turned into closing the document, through the
 * close Apple event when that is the event being handled. Names are counted strings copied whole,
 * and NameNewDoc checks each candidate against every other document's descriptor.
 */
#include "application/document/CQvDoc.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/framework/LWindow.h"
#include "platform/framework/UWindows.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

CQvDoc::~CQvDoc() { delete mWindow; }

bool CQvDoc::GetFolderSpec(FSSpec& outFolder) const {
  if (!IsSpecified()) return false;
  FSSpec file;
  FileLocator().GetFSSpec(file);
  const unsigned char noName[1] = {0};
  // An empty name with the file's volume and parent ID gives the FSSpec of the folder itself.
  return FSMakeFSSpec(file.vRefNum, file.parID, noName, &outFolder) == noErr;
}

Boolean CQvDoc::UsesFileSpec(const FSSpec& spec) const {
  if (!IsSpecified()) return false;
  FSSpec own;
  FileLocator().GetFSSpec(own);
  std::string ownPath, otherPath;
  if (FSSpecToPath(&own, &ownPath) != noErr || FSSpecToPath(&spec, &otherPath) != noErr) return false;
  // Each path with its links followed; a file that is gone compares by the path as written.
  auto resolved = [](const std::string& path) {
    std::error_code failed;
    std::filesystem::path real = std::filesystem::canonical(path, failed);
    // canonical fails for a path that does not exist; lexically_normal still folds "a/./b" and
    // "a/x/../b" to "a/b".
    return failed ? std::filesystem::path(path).lexically_normal() : real;
  };
  return resolved(ownPath) == resolved(otherPath);
}

void CQvDoc::BringToFront() {
  if (mWindow != nullptr) mWindow->Select();
}

Boolean CQvDoc::AllowSubRemoval(LCommander* sub) {
  // Only the document's own window gets the close handling below.
  if (mWindow == nullptr || sub != static_cast<LCommander*>(mWindow)) return true;

  AppleEvent event{};
  bool closeEvent = false;
  AEGetTheCurrentEvent(&event);
  if (event.descriptorType != FourCC("null")) {
    // One buffer for both reads: a failed read leaves what was there, which is never 'core' then 'clos'.
    DescType value = FourCC("null");
    DescType actualType = 0;
    Size actualSize = 0;
    AEGetAttributePtr(&event, FourCC("evcl"), FourCC("type"), &actualType, &value, sizeof(value), &actualSize);
    const bool coreClass = value == FourCC("core");
    AEGetAttributePtr(&event, FourCC("evid"), FourCC("type"), &actualType, &value, sizeof(value), &actualSize);
    closeEvent = coreClass && value == FourCC("clos");
  }
  if (closeEvent) {
    DoAEClose(event);
  } else {
    AttemptClose(true);
  }
  // False in both branches, so the framework never removes the window here; the close paths decide
  // what happens to it.
  return false;
}

// Copies the length byte plus that many bytes: a title of length 7 copies 8.
void CQvDoc::GetDescriptor(Str255 outDescriptor) const { std::memcpy(outDescriptor, mTitle, size_t(mTitle[0]) + 1); }

void CQvDoc::SetTitle(ConstStr255Param title) {
  // The source may be the document's own name.
  std::memmove(mTitle, title, size_t(title[0]) + 1);
  TitleChanged();
}

void CQvDoc::NameNewDoc() {
  auto taken = [this](const LStr255& name) {
    for (LDocument* other : LDocument::GetDocumentList()) {
      if (other == this) continue;
      Str255 title;
      other->GetDescriptor(title);
      if (LStr255(title) == name) return true;
    }
    return false;
  };
  LStr255 candidate("Untitled");
  // First "Untitled", then "Untitled 1", "Untitled 2" and on, until no other document has the
  // name.
  for (long n = 1; taken(candidate); ++n) candidate = LStr255(("Untitled " + std::to_string(n)).c_str());
  SetTitle(candidate.ConstTextPtr());
}

LWindow* FindWindowByTitle(const LStr255& title, const LWindow* except) {
  // Windows that are not the framework's (dialogs, alerts) are passed over, not taken as the end.
  for (SInt16 i = 1; i > 0; ++i) {
    WindowPtr window = UWindows::FindNthWindow(i);
    if (window == nullptr) break;
    LWindow* object = LWindow::FetchWindowObject(window);
    if (object == nullptr || object == except) continue;
    Str255 descriptor;
    object->GetDescriptor(descriptor);
    if (LStr255(descriptor) == title) return object;
  }
  return nullptr;
}
