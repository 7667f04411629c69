// Saving the document to its file, saving it under another name, and the optimised export. Every
// write goes to a temporary file beside the target (QvFileReplacement), so a failure part-way leaves
// the old file as it was; the background and transparency are resolved on copies handed to the
// writer, so the document's animation and undo are the same after a save or export as before it.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "application/KlNavFilters.h"
#include "application/app/KLFileAlert.h"
#include "application/app/KLKeptCopies.h"
#include "application/app/KLTerminationSignals.h"
#include "application/app/QvHandleError.h"
#include "application/app/StDesktopDeactivated.h"
#include "application/document/CGIFDoc.h"
#include "platform/toolbox/MacTextUtils.h"
#include "mccode2/McNavServices.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/SaveQuestion.h"
#include "platform/framework/UNavServicesDialogs.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacGestalt.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacTextUtils.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileReplacement.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFOptimize.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"

namespace {

constexpr u32 kCreator = FourCC("vUda");
// The questions asked before saving over a file changed behind the program's back (403), one a
// link now stands for (404), and before making anew a file that is gone (405), and their answers.
constexpr SInt16 kChangedFileAlertID = 403;
constexpr SInt16 kLinkedFileAlertID = 404;
constexpr SInt16 kSaveAnywayItem = 2;
constexpr SInt16 kGoneFileAlertID = 405;
constexpr SInt16 kSaveNewFileItem = 1;
constexpr u32 kFileType = FourCC("GIFf");

std::unique_ptr<QvGIFGlobalInfo> CopyGlobalInfo(QvAnimation& animation) {
  const auto* global = dynamic_cast<const QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, kQvErrInternal);
  std::unique_ptr<QvGIFGlobalInfo> copy(static_cast<QvGIFGlobalInfo*>(global->Duplicate()));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  return copy;
}

QvGIFFrame& GIFFrameAt(QvAnimation& animation, u32 index) {
  auto* frame = dynamic_cast<QvGIFFrame*>(animation.GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  return *frame;
}

// Writes animation to location, global (resolved by the caller) as its record. Frames with
// transparency are resolved on copies, unless ownFrames says they are the caller's to change. The
// writer stores its code size into the record it is given, so it is given a copy of each record too.
// A complete write is closed, and so flushed; a failed one is closed quietly and raised on.
void WriteGIF(QvAnimation& animation, std::unique_ptr<QvGIFGlobalInfo> global, const QvFileLocation& location,
              const char* progressText, bool ownFrames) {
  QvGIFFile file;
  const StDesktopDeactivated deactivated;
  QvProgress progress;
  file.SetLocation(location);
  file.SetGlobalSize(animation.GetGlobalWidth(), animation.GetGlobalHeight());
  file.SetGlobalInfo(global.release());
  const u32 count = animation.GetCount();
  QvProgress::Start(static_cast<u16>(count), progressText);
  file.SetNumberOfFrames(count);
  try {
    file.Open(QvFile::kWrite, 1, 0);
    file.SetLength(0);
    for (u32 i = 0; i < count; ++i) {
      QvGIFFrame* frame = &GIFFrameAt(animation, i);
      std::unique_ptr<QvImage> copy;
      if (frame->GetTransparencyFlag()) {
        if (!ownFrames) {
          copy.reset(frame->Duplicate());
          QV_THROW_IF_NULL(copy, kQvErrMemory);
          frame = static_cast<QvGIFFrame*>(copy.get());
        }
        frame->ResolveTransparencyToIndex(0);
      }
      std::unique_ptr<QvImgFmtFrameInfo> record(frame->GetFormatInfo()->Duplicate());
      QV_THROW_IF_NULL(record, kQvErrMemory);
      file.WriteNextFrame(frame->GetImagePtr(), record.get());
      // A write cannot be cancelled half-way: the answer is not asked for.
      QvProgress::Update(static_cast<u16>(i + 1));
    }
    // With no frames the close writes the header and trailer: an empty animation is still a GIF.
    file.Close();
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    QvProgress::Finish();
    throw;
  }
  QvProgress::Finish();
}

// The put-file dialog of the export: the chosen file and whether the user agreed to replace it. False
// when nothing was chosen; a dialog error is raised as the framework's code (-128 for a cancel).
bool AskExportFile(ConstStr255Param proposedName, const FSSpec* startFolder, FSSpec& outSpec, bool& outReplacing) {
  McNavEventUPP eventProc(KlNavEventProc);
  NavReplyRecord reply{};
  OSErr err = noErr;
  bool chosen = false;
  UDesktop::Deactivate();
  if (NavServicesAvailable()) {
    NavDialogOptions options;
    err = NavGetDefaultDialogOptions(&options);
    if (err == noErr) {
      options.dialogOptionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
      options.dialogOptionFlags |= kNavNoTypePopup;
      std::memcpy(options.savedFileName, proposedName, size_t(proposedName[0]) + 1);
      const char message[] = "Export Optimised GIF image to:";
      options.message[0] = sizeof message - 1;
      std::memcpy(options.message + 1, message, sizeof message - 1);
      const UNavServicesDialogs::StStartFolder location(startFolder);
      err = NavPutFile(location.Get(), &reply, &options, eventProc, FourCC("****"), FourCC("????"), nullptr);
      if (err == noErr && reply.validRecord) {
        err = AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &outSpec, sizeof outSpec, nullptr);
        chosen = err == noErr;
        outReplacing = reply.replacing != 0;
      }
      NavDisposeReply(&reply);
    }
  }
  UDesktop::Activate();
  if (err != noErr) throw MakeExceptionCode(err);
  return chosen;
}

// Reports a failed save or export of `file`. A refusal for permissions says which file, and that it
// is the user's permission to write the file or its folder that is missing.
void ReportWriteError(const QvErrorCode& error, const FSSpec& file) {
  const u32 code = error.GetErrorCode();
  const bool permission = code == kQvErrIOPermission || code == 12 || code == 14;
  if (!permission || KLTerminationRequested()) {
    QvHandleError(error);
    return;
  }
  const std::string message =
      "\u201C" + KLDisplayName(file) + "\u201D could not be saved because you do not have permission to write it or its folder.";
  QvErrorDialog(message.c_str(), error);
}

// A path as an alert's parameter (at most 255 bytes): a longer one keeps its start and its end, the
// file's name, around an ellipsis, cut between whole characters.
std::string ShownPath(const std::string& path) {
  constexpr size_t kMost = 255;
  if (path.size() <= kMost) return path;
  const std::string ellipsis = "\u2026";
  const size_t half = (kMost - ellipsis.size()) / 2;
  auto continuation = [&](size_t at) { return (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80; };
  size_t head = half;
  while (head > 0 && continuation(head)) --head;
  size_t tail = path.size() - half;
  while (tail < path.size() && continuation(tail)) ++tail;
  return path.substr(0, head) + ellipsis + path.substr(tail);
}

// Asks alert `id` with the file's whole name as ^0 (the catalogue name stands in for a long one with a
// shortened "…#XXXX" form) and `second` as ^1; answers the item chosen.
SInt16 AskAboutFile(SInt16 id, const FSSpec& file, const std::string& second) {
  const unsigned char empty[1] = {0};
  Str255 name;
  StringToPString(KLDisplayName(file), name);
  Str255 other;
  StringToPString(ShownPath(second), other);
  ParamText(name, other, empty, empty);
  const StDesktopDeactivated deactivated;
  return CautionAlert(id, nullptr);
}

// Whether the user agrees to save over a file that changed since it was opened or last saved. A link
// put in the file's place (a link is never changed, only replaced) is named with the file it leads
// to: that is the file the save would write.
bool AskSaveOverChangedFile(const FSSpec& file, const FileIdentity& known, const FileIdentity& now) {
  const bool sameLink = known.isLink && known.nameDevice == now.nameDevice && known.nameInode == now.nameInode;
  if (now.isLink && !sameLink) {
    FSSpec target = file;
    Boolean isFolder = false;
    Boolean wasAliased = false;
    std::string path;
    if (ResolveAliasFile(&target, true, &isFolder, &wasAliased) == noErr && FSSpecToPath(&target, &path) == noErr) {
      return AskAboutFile(kLinkedFileAlertID, file, path) == kSaveAnywayItem;
    }
  }
  return AskAboutFile(kChangedFileAlertID, file, std::string()) == kSaveAnywayItem;
}

// Whether the user agrees to make the document's file anew where it was: it was moved or deleted.
bool AskSaveGoneFile(const FSSpec& file) {
  std::string path;
  FSSpecToPath(&file, &path);
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? path : slash == 0 ? "/" : path.substr(0, slash);
  return AskAboutFile(kGoneFileAlertID, file, folder) == kSaveNewFileItem;
}

// Whether two names stand for the same file: the same path, or the same file after the links.
bool SameFile(const FSSpec& a, const FSSpec& b) {
  std::string pathA;
  std::string pathB;
  if (FSSpecToPath(&a, &pathA) == noErr && FSSpecToPath(&b, &pathB) == noErr && pathA == pathB) return true;
  FileIdentity first;
  FileIdentity second;
  return GetFileIdentity(&a, &first) == noErr && GetFileIdentity(&b, &second) == noErr && first.resolves &&
         second.resolves && first.device == second.device && first.inode == second.inode;
}

}  // namespace

void CGIFDoc::RememberFile(const FSSpec& file) {
  mKnownFileValid = GetFileIdentity(&file, &mKnownFile) == noErr && mKnownFile.present;
}

void CGIFDoc::WriteFile() {
  FSSpec target;
  FileLocator().GetFSSpec(target);
  // A file that is gone is made again where it was once the user agrees, and a folder, or a link
  // leading nowhere, in its place is refused by the save; a file that is there but not as it was left
  // is asked about.
  FileIdentity now;
  if (mKnownFileValid && GetFileIdentity(&target, &now) == noErr) {
    const bool changed = now.resolves && !now.isFolder && now != mKnownFile;
    if (!now.present && !AskSaveGoneFile(target)) QV_THROW(kQvErrNone);
    if (changed && !AskSaveOverChangedFile(target, mKnownFile, now)) QV_THROW(kQvErrNone);
  }
  try {
    WriteFileTo(target, QvFileReplacement::kUpdateFile);
  } catch (const QvErrorCode&) {
    // A failed save leaves the file as it found it, though a rewrite in place that was put back has a
    // new modification time: still the file the user knows, so the next save does not ask about it.
    RememberFile(target);
    throw;
  }
}

void CGIFDoc::WriteFileTo(const FSSpec& target, QvFileReplacement::Mode mode) {
  QvAnimation* animation = GetAnimPtr();
  std::unique_ptr<QvGIFGlobalInfo> global = CopyGlobalInfo(*animation);
  ResolveBackgroundToIndex(*global);
  QvFileReplacement replacement(target, kCreator, kFileType, mode);
  WriteGIF(*animation, std::move(global), replacement.GetLocation(), "Writing GIF file...", false);
  replacement.Commit();
  RememberFile(target);
  SetModified(false);
}

void CGIFDoc::DoSave() {
  FSSpec file;
  FileLocator().GetFSSpec(file);
  try {
    WriteFile();
  } catch (const QvErrorCode& error) {
    ReportWriteError(error, file);
  }
  // Whatever became of this save, a copy an interrupted one left in the folder is shown.
  KLReportKeptCopies(file);
}

void CGIFDoc::DoAESave(FSSpec& spec, OSType) {
  const QvFileLocation previous = FileLocator().GetLocation();
  const Boolean wasSpecified = IsSpecified();
  const bool mayReplace = mReplaceApproved;
  mReplaceApproved = false;
  auto restore = [&] {
    FileLocator().SetLocation(previous);
    SetSpecified(wasSpecified);
  };
  try {
    FileLocator().Set(spec, kCreator, kFileType, -1);
    SetSpecified(true);
    // Only a file the user agreed to replace is replaced; any other existing file is refused as
    // creating over it is.
    WriteFileTo(spec, mayReplace ? QvFileReplacement::kReplaceFile : QvFileReplacement::kNewFile);
  } catch (const QvErrorCode& error) {
    restore();
    ReportWriteError(error, spec);
    KLReportKeptCopies(spec);
    return;
  } catch (ExceptionCode code) {
    restore();
    QvHandlePPError(static_cast<i32>(code));
    return;
  }
  SetTitle(spec.name);
  KLReportKeptCopies(spec);
}

LDocument::SaveAnswer CGIFDoc::AskSaveChanges(SaveQuestionKind kind) {
  Str255 name;
  GetDescriptor(name);
  if (IsSpecified()) {
    FSSpec spec{};
    FileLocator().GetFSSpec(spec);
    StringToPString(KLDisplayName(spec), name);
  }
  return SaveAnswer(AskSaveQuestion(kind == question_Quitting, name));
}

Boolean CGIFDoc::AskSaveAs(FSSpec& outSpec, Boolean recordIt) {
  Boolean replacing = false;
  // The chooser starts beside the document's file; a new document's where the last file was chosen.
  FSSpec folder;
  Str255 proposed;
  ProposedFileName(proposed);
  if (!ChooseSaveFile(outSpec, replacing, recordIt, GetFolderSpec(folder) ? &folder : nullptr, proposed)) return false;
  // The file being replaced is not deleted first: the new one takes its place once it is complete.
  mReplaceApproved = replacing != 0;
  DoAESave(outSpec, FourCC("****"));
  return true;
}

void CGIFDoc::ProposedFileName(Str255 outName, bool exporting) const {
  GetDescriptor(outName);
  std::string name(reinterpret_cast<const char*>(outName + 1), outName[0]);
  const size_t dot = name.rfind('.');
  const bool extension = dot != std::string::npos && dot != 0;
  if (extension && exporting) {
    // An export is a GIF file whatever the document's own name says.
    std::string ending = name.substr(dot);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending != ".gif") name.erase(dot);
  }
  if (!extension || (exporting && name.size() == dot)) name += ".gif";
  if (name.size() > 255) return;
  outName[0] = u8(name.size());
  std::memcpy(outName + 1, name.data(), name.size());
}

void CGIFDoc::DoExport() {
  Str255 name;
  ProposedFileName(name, true);
  FSSpec spec{};
  bool replacing = false;
  FSSpec folder;
  if (!AskExportFile(name, GetFolderSpec(folder) ? &folder : nullptr, spec, replacing)) return;
  // The document's own file, replaced by the program at the user's word: a later Save knows it as the
  // file it left, not as one another program changed.
  FSSpec ownFile{};
  FileLocator().GetFSSpec(ownFile);
  const bool overOwnFile = IsSpecified() && SameFile(spec, ownFile);

  // The export reads the document frame by frame and writes each frame as it is made: the document
  // stays as it is, and no copy of it is made.
  QvAnimation* animation = GetAnimPtr();
  try {
    QvFileReplacement replacement(spec, kCreator, kFileType,
                                  replacing ? QvFileReplacement::kReplaceFile : QvFileReplacement::kNewFile);
    {
      QvGIFFile file;
      const StDesktopDeactivated deactivated;
      QvProgress progress;
      file.SetLocation(replacement.GetLocation());
      QvProgress::Start(static_cast<u16>(animation->GetCount()), "Exporting Optimised GIF file...");
      try {
        // A write cannot be cancelled half-way: the answer is not asked for.
        QvGIFOptimize::Export(animation, *GetBackgroundColor(), 0, file,
                              [](u32 done) { QvProgress::Update(static_cast<u16>(done)); });
      } catch (const QvErrorCode&) {
        QvCloseQuietly(file);
        QvProgress::Finish();
        throw;
      }
      QvProgress::Finish();
    }
    replacement.Commit();
    if (overOwnFile) RememberFile(ownFile);
  } catch (const QvErrorCode& error) {
    const u32 code = error.GetErrorCode();
    if (code != kQvErrIOPermission && code != 12 && code != 14) throw;
    ReportWriteError(error, spec);
    QV_THROW(kQvErrNone);  // reported
  }
}
