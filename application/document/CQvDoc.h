#pragma once
// The document base: the framework document with the location of its file and its one window,
// which it owns. Closing the window closes the whole document.

#include "platform/framework/LDocument.h"
#include "platform/framework/LString.h"
#include "qvcode2/files/QvFileLocator.h"

class LWindow;

class CQvDoc : public LDocument, private QvFileLocator {
 public:
  CQvDoc() = default;
  explicit CQvDoc(LCommander* super) : LDocument(super) {}
  CQvDoc(const CQvDoc&) = delete;
  CQvDoc& operator=(const CQvDoc&) = delete;
  ~CQvDoc() override;

  // Whether the document has a file (the framework's flag, not the locator's).
  using LDocument::IsSpecified;
  // The folder of the document's file, as the folder's own FSSpec; false without a file.
  bool GetFolderSpec(FSSpec& outFolder) const;
  // Whether the document's file is that file: the same path once links are followed.
  Boolean UsesFileSpec(const FSSpec& spec) const override;
  // Shows the document's window in front of the other documents.
  void BringToFront();

  // Removing the document window closes the document instead (through the close Apple event when
  // one is being handled); the window itself is never removed here.
  Boolean AllowSubRemoval(LCommander* sub) override;
  // The window's title; empty without a window.
  void GetDescriptor(Str255 outDescriptor) const override;

  // Titles the window of a new document with the first free "Untitled" name.
  void NameNewDoc();

 protected:
  QvFileLocator& FileLocator() { return *this; }
  const QvFileLocator& FileLocator() const { return *this; }

  LWindow* mWindow = nullptr;
};

// The first framework window, floating windows included, whose title equals `title`; null when none.
// `except` is passed over (a window being named still has its resource's title).
LWindow* FindWindowByTitle(const LStr255& title, const LWindow* except = nullptr);
