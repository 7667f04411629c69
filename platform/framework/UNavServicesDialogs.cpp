#include "platform/framework/UNavServicesDialogs.h"

#include <cstring>

#include "platform/framework/UDesktop.h"

namespace UNavServicesDialogs {

Boolean AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec, Boolean& outReplacing,
                    NavDialogOptionFlags flags) {
  outReplacing = false;
  NavDialogOptions options;
  if (NavGetDefaultDialogOptions(&options) != noErr) return false;
  options.dialogOptionFlags = flags;
  if (defaultName) std::memcpy(options.savedFileName, defaultName, size_t(defaultName[0]) + 1);
  NavReplyRecord reply{};
  UDesktop::Deactivate();
  const OSErr err = NavPutFile(nullptr, &reply, &options, nullptr, fileType, FourCC("????"), nullptr);
  UDesktop::Activate();
  if (err != noErr || !reply.validRecord) {
    NavDisposeReply(&reply);
    if (err != noErr && err != userCanceledErr) throw MakeExceptionCode(err);
    return false;
  }
  FSSpec spec{};
  const OSErr read = AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr);
  const Boolean replacing = reply.replacing;
  NavDisposeReply(&reply);
  if (read != noErr) throw MakeExceptionCode(read);
  outFileSpec = spec;
  outReplacing = replacing;
  return true;
}

Boolean AskSaveFileForDocument(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec,
                               Boolean& outReplacing) {
  return AskSaveFile(defaultName, fileType, outFileSpec, outReplacing);
}

}  // namespace UNavServicesDialogs
