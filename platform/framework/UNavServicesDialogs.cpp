/*
 * Wraps the Navigation Services put-file dialog. StStartFolder turns an optional folder FSSpec
 * into the AEDesc used as the default location and disposes of it afterwards. AskSaveFile fills
 * the options, runs NavPutFile with the desktop deactivated, and reads the first selected FSSpec
 * from the reply.
 */
#include "platform/framework/UNavServicesDialogs.h"

#include <cstring>

#include "platform/framework/UDesktop.h"
#include "platform/toolbox/AppleEvents.h"

namespace UNavServicesDialogs {

StStartFolder::StStartFolder(const FSSpec* folder) {
  AEInitializeDesc(&mDesc);
  // The descriptor is initialized first, so the destructor can dispose of it whether or not it was
  // created.
  mHave = folder != nullptr && AECreateDesc(typeFSS, folder, sizeof *folder, &mDesc) == noErr;
}

StStartFolder::~StStartFolder() { AEDisposeDesc(&mDesc); }

Boolean AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec, Boolean& outReplacing,
                    NavDialogOptionFlags flags, const FSSpec* startFolder) {
  outReplacing = false;
  NavDialogOptions options;
  if (NavGetDefaultDialogOptions(&options) != noErr) return false;
  options.dialogOptionFlags = flags;
  if (defaultName) std::memcpy(options.savedFileName, defaultName, size_t(defaultName[0]) + 1);
  NavReplyRecord reply{};
  UDesktop::Deactivate();
  const StStartFolder location(startFolder);
  const OSErr err = NavPutFile(location.Get(), &reply, &options, nullptr, fileType, FourCC("????"), nullptr);
  UDesktop::Activate();
  if (err != noErr || !reply.validRecord) {
    NavDisposeReply(&reply);
    // A cancel, or an invalid reply, returns false; any other error is thrown only after the reply
    // has been disposed.
    if (err != noErr && err != userCanceledErr) throw MakeExceptionCode(err);
    return false;
  }
  FSSpec spec{};
  const OSErr read = AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr);
  // The replacing flag is copied before the reply is disposed, and the outputs are written only
  // after the read has succeeded.
  const Boolean replacing = reply.replacing;
  NavDisposeReply(&reply);
  if (read != noErr) throw MakeExceptionCode(read);
  outFileSpec = spec;
  outReplacing = replacing;
  return true;
}

Boolean AskSaveFileForDocument(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec,
                               Boolean& outReplacing, const FSSpec* startFolder) {
  return AskSaveFile(defaultName, fileType, outFileSpec, outReplacing, kNavNoTypePopup, startFolder);
}

}  // namespace UNavServicesDialogs
