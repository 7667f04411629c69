#pragma once
// The document base: the framework document with the location of its file, its name and its one
// window, which it owns. Closing the window closes the whole document. The name is the document's
// own; whoever shows it learns a change through TitleChanged.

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
  // The document's name: its file's name, or a new document's "Untitled" name; empty until it is
  // named.
  void GetDescriptor(Str255 outDescriptor) const override;

  // Names a new document with the first "Untitled" name no other document has.
  void NameNewDoc();

 protected:
  QvFileLocator& FileLocator() { return *this; }
  const QvFileLocator& FileLocator() const { return *this; }
  // Names the document (a counted string, at most 255 bytes); TitleChanged follows.
  void SetTitle(ConstStr255Param title);
  // The name changed: whatever shows it takes it.
  virtual void TitleChanged() {}

  LWindow* mWindow = nullptr;

 private:
  Str255 mTitle = {0};
};

// The first framework window, floating windows included, whose title equals `title`; null when none.
// `except` is passed over (a window being named still has its resource's title).
LWindow* FindWindowByTitle(const LStr255& title, const LWindow* except = nullptr);
