#include "platform/framework/LClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/PictFormat.h"

namespace {

// A clipboard that keeps private data and offers a picture of it on export, as the program's does.
class PictureClipboard : public LClipboard {
 public:
  int imports = 0;
  int exports = 0;

 protected:
  void ImportSelf() override { ++imports; }
  void ExportSelf() override {
    ++exports;
    // A 1 × 1 picture of one red pixel beside the marker.
    std::vector<UInt8> picture(pict::ImagePictureSize(1, 1));
    pict::WriteImagePictureHead(picture.data(), 1, 1);
    UInt8* pixel = picture.data() + picture.size() - pict::kEndBytes - 4;
    pixel[0] = 0;
    pixel[1] = 0xFF;
    pixel[2] = 0;
    pixel[3] = 0;
    pict::WriteEnd(picture.data() + picture.size() - pict::kEndBytes);
    pict::SetPictureSize(picture.data(), picture.size());
    SetDataSelf(FourCC("PICT"), reinterpret_cast<Ptr>(picture.data()), SInt32(picture.size()), false);
  }
};

EventRecord SuspendResume(bool resume) {
  EventRecord e{};
  e.what = osEvt;
  e.message = (UInt32(suspendResumeMessage) << 24) | (resume ? UInt32(resumeFlag) : 0u);
  return e;
}

void HostFocus(host::HeadlessHost& h, bool in) {
  host::Event e;
  e.kind = in ? host::EventKind::FocusIn : host::EventKind::FocusOut;
  h.PostEvent(e);
  EventRecord r{};
  while (GetNextEvent(everyEvent, &r)) {
  }
}

}  // namespace

TEST(LClipboard, CopyExportsOnSuspendAndAnotherProgramsImageIsImportedOnResume) {
  host::HeadlessHost& h = host::StartHeadless(64, 64);
  ClearCurrentScrap();
  {
    PictureClipboard clip;
    EXPECT_EQ(LClipboard::GetClipboard(), &clip);
    const char marker[4] = {};
    clip.SetData(FourCC("FScr"), const_cast<Ptr>(marker), 4, true);
    EXPECT_EQ(clip.GetData(FourCC("FScr"), nullptr), 4);
    EXPECT_EQ(clip.GetData(FourCC("PICT"), nullptr), 0);

    // Leaving: the toolbox sees the focus go, then the application hands the clipboard its suspend.
    HostFocus(h, false);
    EventRecord suspend = SuspendResume(false);
    EXPECT_TRUE(clip.Execute(msg_Event, &suspend));
    EXPECT_EQ(clip.exports, 1);
    host::Image exported;
    ASSERT_TRUE(h.GetClipboardImage(exported));
    ASSERT_EQ(exported.width, 1);
    EXPECT_EQ(exported.pixels[1], 0xFF);
    EXPECT_EQ(exported.pixels[2], 0);

    // Coming back with nothing new: no import; a second suspend has nothing pending.
    HostFocus(h, true);
    EventRecord resume = SuspendResume(true);
    clip.Execute(msg_Event, &resume);
    EXPECT_EQ(clip.imports, 0);
    clip.Execute(msg_Event, &suspend);
    EXPECT_EQ(clip.exports, 1);

    // Another program copies an image while we are away: on resume it is imported, and the scrap's
    // picture is that image.
    host::Image theirs;
    ASSERT_TRUE(theirs.Allocate(2, 3));
    h.SetClipboardImage(theirs);
    HostFocus(h, true);
    clip.Execute(msg_Event, &resume);
    EXPECT_EQ(clip.imports, 1);
    EXPECT_EQ(clip.GetData(FourCC("FScr"), nullptr), 0);
    Handle data = NewHandle(0);
    const SInt32 size = clip.GetData(FourCC("PICT"), data);
    ASSERT_GT(size, 0);
    EXPECT_EQ(GetHandleSize(data), size);
    const Rect frame = pict::GetRect(reinterpret_cast<const UInt8*>(*data) + 2);
    EXPECT_EQ(frame.right - frame.left, 2);
    EXPECT_EQ(frame.bottom - frame.top, 3);
    DisposeHandle(data);

    // Our own copy after that is ours again: resuming does not take it for another program's.
    clip.SetData(FourCC("TEXT"), const_cast<Ptr>("abc"), 3, true);
    clip.Execute(msg_Event, &resume);
    EXPECT_EQ(clip.imports, 1);
    // Other messages and other events pass untouched.
    EventRecord key{};
    key.what = keyDown;
    EXPECT_TRUE(clip.Execute(msg_Event, &key));
    EXPECT_TRUE(clip.Execute(msg_Click, &suspend));
    EXPECT_EQ(clip.exports, 1);
  }
  EXPECT_EQ(LClipboard::GetClipboard(), nullptr);
  host::StopHost();
}
