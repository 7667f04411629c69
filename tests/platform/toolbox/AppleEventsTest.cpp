/*
 * Tests the Apple Event Manager layer in three areas: launch arguments posted as an open-documents
 * event, events sent to the test's own process, and descriptor lists with their coercions and
 * disposal. The fixture offers ProcessNext, which takes one high-level event from the queue and
 * dispatches it. OpenHandler reaches a test's Seen through the handler's refCon. There it records
 * the FSSpecs of the direct object, the result of asking for the missed-keyword attribute, and the
 * ID of the event being handled, so each test checks what the handler saw once processing returns.
 */
#include "platform/toolbox/AppleEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacFiles.h"

namespace {

class AppleEventsTest : public DesktopTest {
 protected:
  // All three core IDs are removed whether installed or not, so a handler whose refCon points at a
  // finished test's local Seen is not left installed for later tests.
  void TearDown() override {
    for (AEEventID id : {kAEOpenDocuments, kAEOpenApplication, kAEQuitApplication}) {
      AERemoveEventHandler(kCoreEventClass, id, nullptr, false);
    }
    DesktopTest::TearDown();
  }
  // Takes the next high-level event from the queue and hands it to the Apple Event Manager.
  OSErr ProcessNext() {
    EventRecord e;
    // Returns -1 when no high-level event is queued, a value apart from noErr and the manager's
    // error codes.
    if (!GetNextEvent(highLevelEventMask, &e)) return -1;
    EXPECT_EQ(e.what, kHighLevelEvent);
    return AEProcessAppleEvent(&e);
  }
};

struct Seen {
  std::vector<FSSpec> files;
  OSErr missing = 0;
  DescType currentClass = 0;
};

OSErr OpenHandler(const AppleEvent* event, AppleEvent*, SRefCon refCon) {
  // The refCon must be the address of a live Seen, as both tests pass at install.
  Seen& seen = *reinterpret_cast<Seen*>(refCon);
  AEDescList list;
  // The direct object is asked for as typeAEList; when it holds a single FSSpec, as in the second
  // test, this call yields a list of one.
  OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
  if (err != noErr) return err;
  SInt32 count = 0;
  AECountItems(&list, &count);
  for (SInt32 i = 1; i <= count; ++i) {
    FSSpec spec;
    Size size = 0;
    AEKeyword key;
    DescType type;
    // List items are numbered from 1; the loop stops at the first item that cannot be read as
    // typeFSS, and that error becomes the handler's result.
    err = AEGetNthPtr(&list, i, typeFSS, &key, &type, &spec, sizeof spec, &size);
    if (err != noErr) break;
    // 70 is the size of a stored FSSpec: 2 bytes of vRefNum, 4 of parID and 64 of name.
    EXPECT_EQ(size, 70);
    seen.files.push_back(spec);
  }
  AEDisposeDesc(&list);
  char buffer[4];
  // Read after the direct object: errAEDescNotFound means every parameter was read, noErr means at
  // least one was not.
  seen.missing = AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, nullptr, buffer, 4, nullptr);
  AppleEvent current;
  AEGetTheCurrentEvent(&current);
  AEGetAttributePtr(&current, keyEventIDAttr, typeType, nullptr, &seen.currentClass, 4, nullptr);
  // noErr unless an item of the list failed to read.
  return err;
}

TEST_F(AppleEventsTest, LaunchArgumentsArriveAsOpenDocuments) {
  namespace fs = std::filesystem;
  // The process ID keeps the folders of concurrent test runs apart.
  const fs::path folder = fs::temp_directory_path() / ("kino_ae_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "one.gif") << "GIF89a";
  const std::string one = (folder / "one.gif").string();
  const std::string missing = (folder / "missing.gif").string();
  // An existing file, a file in a folder that does not exist, and an absent file in an existing
  // folder; only the second is expected to be dropped.
  const char* paths[] = {one.c_str(), "/no/such/folder/x.gif", missing.c_str()};

  Seen seen;
  ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, NewAEEventHandlerUPP(OpenHandler),
                                  reinterpret_cast<SRefCon>(&seen), false),
            noErr);
  ASSERT_EQ(AEPostLaunchEvent(3, paths), noErr);
  EXPECT_EQ(AEPendingEventCount(), 1);
  EXPECT_EQ(ProcessNext(), noErr);
  ASSERT_EQ(seen.files.size(), 2u);  // the one whose folder is missing is left out
  std::string path;
  FSSpecToPath(&seen.files[0], &path);
  EXPECT_EQ(path, one);
  EXPECT_EQ(seen.files[1].name[0], std::strlen("missing.gif"));
  EXPECT_EQ(seen.missing, errAEDescNotFound);  // every parameter was read
  EXPECT_EQ(seen.currentClass, kAEOpenDocuments);
  AppleEvent after;
  AEGetTheCurrentEvent(&after);
  // Once dispatch is over, the current event is back to the null descriptor.
  EXPECT_EQ(after.descriptorType, typeNull);

  // No files: 'oapp', which nobody handles here.
  EXPECT_EQ(AEPostLaunchEvent(0, nullptr), noErr);
  // Zero paths post an open-application event, and with no handler installed for it processing
  // reports errAEEventNotHandled.
  EXPECT_EQ(ProcessNext(), errAEEventNotHandled);
  fs::remove_all(folder);
}

TEST_F(AppleEventsTest, SendingToSelfQueuesACopyAndUnreadParametersAreReported) {
  Seen seen;
  AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, OpenHandler, reinterpret_cast<SRefCon>(&seen), false);
  // {0, kCurrentProcess} addresses the test's own process.
  const ProcessSerialNumber self{0, kCurrentProcess};
  AEAddressDesc target;
  ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target), noErr);
  AppleEvent event;
  ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, -1, 0, &event), noErr);
  FSSpec spec{};
  spec.vRefNum = -1;
  spec.parID = 2;
  spec.name[0] = 1;
  spec.name[1] = 'a';
  // A single FSSpec is taken as a list of one by the handler.
  AEPutParamPtr(&event, keyDirectObject, typeFSS, &spec, sizeof spec);
  AEPutParamPtr(&event, FourCC("xtra"), typeSInt32, "abcd", 4);
  ASSERT_EQ(AESend(&event, nullptr, 0x31, kAENormalPriority, -1, nullptr, nullptr), noErr);
  AEDisposeDesc(&event);  // the queue holds its own copy
  AEDisposeDesc(&target);
  EXPECT_EQ(ProcessNext(), noErr);
  ASSERT_EQ(seen.files.size(), 1u);
  EXPECT_EQ(SInt32(seen.files[0].parID), 2);  // a packed field: read by value
  EXPECT_EQ(seen.missing, noErr);  // 'xtra' was never read

  // Another program: refused.
  const ProcessSerialNumber other{0, 77};
  AECreateDesc(typeProcessSerialNumber, &other, sizeof other, &target);
  AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, -1, 0, &event);
  // A serial number other than the own process is refused with procNotFound.
  EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, -1, nullptr, nullptr), procNotFound);
  AEDisposeDesc(&event);
  AEDisposeDesc(&target);
}

TEST_F(AppleEventsTest, DescriptorsListsAndCoercions) {
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  SInt32 v = 42;
  AEPutPtr(&list, 0, typeSInt32, &v, 4);
  FSSpec spec{};
  AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec);
  SInt32 count = 0;
  EXPECT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 2);
  char buffer[80];
  Size size;
  // Both index 3, one past the two items, and index 0 are out of range.
  EXPECT_EQ(AEGetNthPtr(&list, 3, typeWildCard, nullptr, nullptr, buffer, 80, &size), errAEBadListItem);
  EXPECT_EQ(AEGetNthPtr(&list, 0, typeWildCard, nullptr, nullptr, buffer, 80, &size), errAEBadListItem);
  // An FSSpec coerces only to itself.
  EXPECT_EQ(AEGetNthPtr(&list, 2, typeChar, nullptr, nullptr, buffer, 80, &size), errAECoercionFail);
  // A short buffer gets what fits; the size is the whole item's.
  EXPECT_EQ(AEGetNthPtr(&list, 2, typeFSS, nullptr, nullptr, buffer, 10, &size), noErr);
  EXPECT_EQ(size, 70);

  AEDesc copy;
  ASSERT_EQ(AEDuplicateDesc(&list, &copy), noErr);
  AEDisposeDesc(&list);
  EXPECT_EQ(AECountItems(&copy, &count), noErr);
  EXPECT_EQ(count, 2);
  // The disposed list's descriptor is the null descriptor; a stale copy of it is refused.
  EXPECT_EQ(list.descriptorType, typeNull);
  // A plain struct copy taken before disposal is no longer recognised as a descriptor afterwards.
  AEDesc stale = copy;
  AEDisposeDesc(&copy);
  EXPECT_EQ(AECountItems(&stale, &count), errAENotAEDesc);

  AEDesc plain;
  AECreateDesc(typeChar, "hi", 2, &plain);
  EXPECT_EQ(AEGetDescDataSize(&plain), 2);
  EXPECT_EQ(AECoerceDesc(&plain, typeFSS, &copy), errAECoercionFail);
  // A list cannot be made through AECreateDesc; AECreateList is the way to make one.
  EXPECT_EQ(AECreateDesc(typeAEList, nullptr, 0, &copy), paramErr);
  AEDisposeDesc(&plain);
}

}  // namespace
