// Edit fields cut and copy through the program's clipboard, which keeps the suspend and resume
// cycle right for text copied in a field.
#include "ControlTestSupport.h"
#include "platform/framework/LClipboard.h"
#include "platform/framework/LEditField.h"

namespace {

class CountingClipboard : public LClipboard {
 public:
  int imports = 0;

 protected:
  void ImportSelf() override { ++imports; }
};

std::string Text(LEditField* field) {
  Str255 text;
  field->GetDescriptor(text);
  return FromPStr(text);
}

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
  while (GetNextEvent(EventMask(everyEvent & ~updateMask), &r)) {
  }
}

class EditFieldClipboardTest : public ControlTest {};

}  // namespace

TEST_F(EditFieldClipboardTest, CutCopyAndPasteGoThroughTheClipboard) {
  ASSERT_NE(Build(400), nullptr);
  CountingClipboard clipboard;
  auto* field = Pane<LEditField>(17);
  const std::string original = Text(field);
  ASSERT_FALSE(original.empty());

  field->SelectAll();
  field->ObeyCommand(cmd_Copy, nullptr);
  EXPECT_EQ(clipboard.GetData(FourCC("TEXT"), nullptr), SInt32(original.size()));
  // Leaving offers the copied text to other programs; coming back, it is not taken for theirs.
  HostFocus(*mHost, false);
  EventRecord suspend = SuspendResume(false), resume = SuspendResume(true);
  clipboard.Execute(msg_Event, &suspend);
  std::string outside;
  ASSERT_TRUE(mHost->GetClipboardText(outside));
  EXPECT_EQ(outside, original);
  HostFocus(*mHost, true);
  clipboard.Execute(msg_Event, &resume);
  EXPECT_EQ(clipboard.imports, 0);

  field->SelectAll();
  field->ObeyCommand(cmd_Cut, nullptr);
  EXPECT_EQ(Text(field), "");
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name{};
  field->FindCommandStatus(cmd_Paste, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  field->ObeyCommand(cmd_Paste, nullptr);
  field->ObeyCommand(cmd_Paste, nullptr);
  EXPECT_EQ(Text(field), original + original);

  // Text another program copied arrives on resume and is what Paste gives.
  mHost->SetClipboardText("12");
  HostFocus(*mHost, true);
  clipboard.Execute(msg_Event, &resume);
  EXPECT_EQ(clipboard.imports, 1);
  field->SelectAll();
  field->ObeyCommand(cmd_Paste, nullptr);
  EXPECT_EQ(Text(field), "12");
}
