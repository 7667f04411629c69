/*
 * Tests two McNavServices calls under a headless host. A file chooser cancelled by a callback that
 * posts Escape at its start must return userCanceledErr and leave the caller's result untouched.
 * McSendSelfOpenAE must queue one open-documents event, leave the caller's list intact, and
 * deliver both files to the handler installed here once the queue is drained.
 */
#include "mccode2/McNavServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/HeadlessHost.h"

namespace {

void CancelAtStart(NavEventCallbackMessage selector, NavCBRecPtr, void* data) {
  // data is the host passed as the last argument of McNavSelectFile, so the key is posted once the
  // chooser starts.
  if (selector == kNavCBStart) static_cast<host::HeadlessHost*>(data)->PostSpecialKey(host::kCharEscape);
}

// -1 marks that the handler never ran.
SInt32 gOpened = -1;
OSErr OpenDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
  AEDescList list{};
  // If the direct object is not a list, the error is returned before counting, and gOpened keeps
  // -1.
  const OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
  if (err) return err;
  AECountItems(&list, &gOpened);
  AEDisposeDesc(&list);
  return noErr;
}

}  // namespace

TEST(McNavSelectFile, ACancelledChooserLeavesTheResultAlone) {
  host::HeadlessHost& h = host::StartHeadless(640, 480);
  std::string folder = (std::filesystem::temp_directory_path() / "kinoloop-select-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder then names the folder it created.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  NavSetStartFolderForTesting(folder);
  AEDescList result{};
  // The marker type shows whether McNavSelectFile wrote to the result at all.
  result.descriptorType = FourCC("mark");
  const OSErr err = McNavSelectFile(nullptr, nullptr, 0, 0, 1, &McNavGIFFilter, &CancelAtStart, &result, &h);
  EXPECT_EQ(err, userCanceledErr);
  EXPECT_EQ(result.descriptorType, FourCC("mark"));
  EXPECT_EQ(result.dataHandle, nullptr);
  NavSetStartFolderForTesting("");
  std::filesystem::remove_all(folder);
  host::StopHost();
}

TEST(McSendSelfOpenAE, TheProgramsOwnOpenHandlerGetsTheFiles) {
  host::StartHeadless(64, 64);
  ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, &OpenDocuments, 0, false), noErr);
  AEDescList files{};
  ASSERT_EQ(AECreateList(nullptr, 0, false, &files), noErr);
  FSSpec spec{};
  FSSpecFromPath("/tmp/one.gif", &spec);
  ASSERT_EQ(AEPutPtr(&files, 0, typeFSS, &spec, sizeof spec), noErr);
  // The same file is added twice, and the duplicate is kept as a second item.
  ASSERT_EQ(AEPutPtr(&files, 0, typeFSS, &spec, sizeof spec), noErr);
  const SInt32 before = AEPendingEventCount();
  ASSERT_EQ(McSendSelfOpenAE(files), noErr);
  EXPECT_EQ(AEPendingEventCount(), before + 1);
  // The caller keeps its list.
  SInt32 count = 0;
  EXPECT_EQ(AECountItems(&files, &count), noErr);
  EXPECT_EQ(count, 2);
  AEDisposeDesc(&files);

  EventRecord e{};
  gOpened = -1;
  // The pending events are drained without sleeping, and each high-level event is handed to the
  // Apple Event dispatcher.
  while (WaitNextEvent(highLevelEventMask, &e, 0, nullptr)) {
    if (e.what == kHighLevelEvent) {
      EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
    }
  }
  EXPECT_EQ(gOpened, 2);
  // The handler is removed before the host stops, so it does not outlive this test.
  AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, &OpenDocuments, false);
  host::StopHost();
}
