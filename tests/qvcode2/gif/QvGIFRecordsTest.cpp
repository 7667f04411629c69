/*
 * Checks the GIF record layer without touching any file. It covers the bit packing of the
 * image-descriptor and graphic-control flag bytes, the rule from table size to bit depth, and how
 * QvGIFComment, QvGIFGlobalInfo and QvGIFFrameInfo copy, assign and own their text, tables and
 * comment lists. The helpers in the anonymous namespace build comments from C strings and turn a
 * thrown QvErrorCode into its number, so refusals compare with EXPECT_EQ. Two tests derive a local
 * QvGIFFile with empty file steps only to reach the default-record makers. One test changes the
 * shared default frame record and restores it before it returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFormat.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRealImage.h"

namespace {

// A zero length returns an empty string without touching the pointer, since a comment with no text
// holds a null pointer. Otherwise exactly GetTextLength bytes are copied, so a missing terminator
// or an embedded zero does not matter.
std::string TextOf(const QvGIFComment* c) {
  if (c->GetTextLength() == 0) return {};
  return std::string(reinterpret_cast<const char*>(c->GetTextPtr()), c->GetTextLength());
}

const u8* Bytes(const char* text) { return reinterpret_cast<const u8*>(text); }

std::unique_ptr<QvGIFComment> Comment(const char* text) {
  // The length is strlen of the text, so the terminating zero is never part of the comment.
  return std::make_unique<QvGIFComment>(u32(std::strlen(text)), Bytes(text));
}

// release() hands the raw pointer to AppendComment, so the unique_ptr no longer deletes it and the
// record's comment list holds it.
void AddComment(QvGIFGlobalInfo& g, const char* text) { g.AppendComment(Comment(text).release()); }

// Answers the code of a QvErrorCode the action throws, or 0 if it returns normally; other
// exception types pass through. No test expects 0 from a refusal, so a call that wrongly succeeds
// shows up as a mismatch.
u32 CodeOf(auto&& action) {
  try {
    action();
  } catch (const QvErrorCode& error) {
    return error.GetErrorCode();
  }
  return 0;
}

}  // namespace

TEST(QvGIFFormat, ImageDescriptorPackedByte) {
  // The first four fields are the arguments of CalcIBPackedByte in order, and the last is the byte
  // it must produce.
  struct Case {
    u8 local, interlace, sort, bits, packed;
  };
  // The expected bytes put the local flag at 0x80, interlace at 0x40, sort at 0x20 and bits-1 in
  // the low three bits. For example {1,0,1,3} gives 0x80 | 0x20 | 2 = 0xA2, and {1,0,0,1} gives
  // 0x80 because one bit is stored as 0. With the local flag 0, only interlace survives.
  const Case cases[] = {
      {0, 1, 1, 8, 0x40},  // no local table: sort and size stay out
      {0, 0, 1, 5, 0x00},
      {1, 1, 1, 8, 0xE7},
      {1, 0, 0, 1, 0x80},
      {1, 0, 1, 3, 0xA2},
  };
  for (const Case& c : cases) {
    // Labels a failure with the four inputs run together as digits, so the failing row can be
    // found.
    SCOPED_TRACE(testing::Message() << int(c.local) << int(c.interlace) << int(c.sort) << int(c.bits));
    EXPECT_EQ(CalcIBPackedByte(c.local, c.interlace, c.sort, c.bits), c.packed);
  }
  // Taking the byte apart.
  EXPECT_EQ(GetIBPackedLocalCTFlag(0xE7), 1);
  EXPECT_EQ(GetIBPackedInterlaceFlag(0xE7), 1);
  EXPECT_EQ(GetIBPackedSortFlag(0xE7), 1);
  // The size read back is 2 to the power (low three bits + 1): 0xE7 has 7 there, giving 256, and
  // 0x80 has 0, giving 2.
  EXPECT_EQ(GetIBPackedLocalCTSize(0xE7), 256);
  EXPECT_EQ(GetIBPackedLocalCTFlag(0x40), 0);
  EXPECT_EQ(GetIBPackedInterlaceFlag(0x80), 0);
  // 0xC7 sets the two flag bits above the sort position but not 0x20 itself, so only that one bit
  // is read.
  EXPECT_EQ(GetIBPackedSortFlag(0xC7), 0);
  EXPECT_EQ(GetIBPackedLocalCTSize(0x80), 2);
  // 0x1B holds 3 in the low bits, giving 16; its bits 0x18 are ignored.
  EXPECT_EQ(GetIBPackedLocalCTSize(0x1B), 16);  // reserved bits play no part
}

TEST(QvGIFFormat, GraphicControlPackedByte) {
  // Disposal sits at bits 2-4, user input at 0x02 and transparency at 0x01. Background packs to
  // 0x08 | 0x01 = 0x09 and previous with user input to 0x0C | 0x02 = 0x0E, so these expectations
  // make the two constants 2 and 3.
  EXPECT_EQ(CalcGCPackedByte(kGIFDisposalBackground, 0, 1), 0x09);
  EXPECT_EQ(CalcGCPackedByte(kGIFDisposalPrevious, 1, 0), 0x0E);
  // 7 is the largest disposal the three bits hold: 0x1C | 0x02 | 0x01 = 0x1F.
  EXPECT_EQ(CalcGCPackedByte(QvGIFDisposal(7), 1, 1), 0x1F);
  EXPECT_EQ(GetGCPackedDisposal(0x1C), 7);
  EXPECT_EQ(GetGCPackedDisposal(0xE3), 0);  // reserved bits are not the disposal
  EXPECT_EQ(GetGCPackedDisposal(0x09), kGIFDisposalBackground);
  EXPECT_EQ(GetGCPackedUserInputFlag(0x02), 1);
  // 0xFD and 0xFE clear only the bit under test, so a read that leaked from a neighbouring bit
  // would show.
  EXPECT_EQ(GetGCPackedUserInputFlag(0xFD), 0);
  EXPECT_EQ(GetGCPackedTransFlag(0x09), 1);
  EXPECT_EQ(GetGCPackedTransFlag(0xFE), 0);
  // Every value survives the round trip.
  for (u8 d = 0; d < 8; ++d)
    for (u8 u = 0; u < 2; ++u)
      for (u8 t = 0; t < 2; ++t) {
        // All 8 x 2 x 2 = 32 combinations are packed and read back, and the top three bits must
        // stay clear in each.
        const u8 p = CalcGCPackedByte(QvGIFDisposal(d), u, t);
        EXPECT_EQ(p & 0xE0, 0);
        EXPECT_EQ(GetGCPackedDisposal(p), d);
        EXPECT_EQ(GetGCPackedUserInputFlag(p), u);
        EXPECT_EQ(GetGCPackedTransFlag(p), t);
      }
}

TEST(QvGIFFile, BitDepthFromCTSize) {
  struct Case {
    u16 entries;
    u8 bits;
  };
  // Each count maps to the smallest depth whose power of two holds it, and never below 1. For
  // example 5 entries need 8 slots, so 3, and 129 need 256, so 8.
  const Case cases[] = {{1, 1},  {2, 1},  {3, 2},  {4, 2},  {5, 3},   {8, 3},   {9, 4},   {16, 4},
                        {17, 5}, {32, 5}, {33, 6}, {64, 6}, {65, 7}, {128, 7}, {129, 8}, {256, 8}};
  for (const Case& c : cases) EXPECT_EQ(QvGIFFile::BitDepthFromCTSize(c.entries), c.bits) << c.entries;
  // Zero entries and any count past 256, up to the largest u16, are refused with kQvErrParam.
  EXPECT_EQ(CodeOf([] { QvGIFFile::BitDepthFromCTSize(0); }), kQvErrParam);
  EXPECT_EQ(CodeOf([] { QvGIFFile::BitDepthFromCTSize(257); }), kQvErrParam);
  EXPECT_EQ(CodeOf([] { QvGIFFile::BitDepthFromCTSize(65535); }), kQvErrParam);
}

TEST(QvGIFComment, TextIsCopiedAndAppended) {
  const char* hello = "hello";
  // A null pointer yields no text whatever length comes with it, so both the length and the
  // pointer read back empty.
  QvGIFComment nullText(5, nullptr);
  EXPECT_EQ(nullText.GetTextLength(), 0u);
  EXPECT_EQ(nullText.GetTextPtr(), nullptr);

  QvGIFComment c(3, Bytes("xyz"));
  EXPECT_EQ(TextOf(&c), "xyz");
  // A zero length or a null pointer makes AppendText do nothing, as the check after both calls
  // shows.
  c.AppendText(0, Bytes("ab"));
  c.AppendText(2, nullptr);
  EXPECT_EQ(TextOf(&c), "xyz");
  c.AppendText(2, Bytes("ab"));
  EXPECT_EQ(TextOf(&c), "xyzab");

  QvGIFComment empty(0, nullptr);
  empty.AppendText(5, Bytes(hello));
  EXPECT_EQ(TextOf(&empty), "hello");
  // The comment keeps its own copy rather than the caller's pointer.
  EXPECT_NE(empty.GetTextPtr(), Bytes(hello));

  // Copies own their bytes.
  std::unique_ptr<QvGIFComment> dup(c.Duplicate());
  QvGIFComment copied(c);
  EXPECT_EQ(TextOf(dup.get()), "xyzab");
  EXPECT_EQ(TextOf(&copied), "xyzab");
  EXPECT_NE(dup->GetTextPtr(), c.GetTextPtr());
  // SetText with length 0 drops the text back to a null pointer, and the earlier duplicate keeps
  // its bytes.
  c.SetText(0, Bytes("q"));
  EXPECT_EQ(c.GetTextPtr(), nullptr);
  EXPECT_EQ(TextOf(dup.get()), "xyzab");
  // Assigning a comment with no text clears the target as well.
  copied = nullText;
  EXPECT_EQ(copied.GetTextLength(), 0u);
}

TEST(QvGIFComment, SelfAssignmentAndOwnTextAreHarmless) {
  QvGIFComment c(4, Bytes("abcd"));
  QvGIFComment& self = c;
  c = self;
  EXPECT_EQ(TextOf(&c), "abcd");
  // The text handed in may be the comment's own.
  c.SetText(2, c.GetTextPtr() + 1);
  // The source of the SetText above lay inside the buffer being replaced. The result "bc" is
  // reached only if those bytes are taken before the old buffer is released.
  EXPECT_EQ(TextOf(&c), "bc");
  // Appending the comment's own text doubles it. This likewise needs the source read before the
  // buffer grows or moves.
  c.AppendText(c.GetTextLength(), c.GetTextPtr());
  EXPECT_EQ(TextOf(&c), "bcbc");
}

TEST(QvGIFGlobalInfo, ConstructorValuesAndName) {
  QvGIFGlobalInfo g;
  // These are the constructor's values. GetDefaultGlobalInfo gives version, colour resolution and
  // looping flag 0 instead, as DefaultGlobalRecordIsAllZero shows.
  EXPECT_EQ(g.mVersion, 1);
  EXPECT_EQ(g.mGlobalCTFlag, 0);
  EXPECT_EQ(g.mColorResolution, 8);
  EXPECT_EQ(g.mGlobalCTSizeRead, 0);
  EXPECT_EQ(g.mGlobalCT.GetTableSize(), 0u);
  EXPECT_EQ(g.mSortFlag, 0);
  EXPECT_EQ(g.mBackgroundIndex, 0);
  EXPECT_EQ(g.mLoopingFlag, 1);
  EXPECT_EQ(g.mLoopCount, 0);
  EXPECT_EQ(g.mAspectByte, 0);
  EXPECT_EQ(g.mComments.GetCount(), 0u);

  char name[kQvFormatNameSize];
  // Filling the buffer with 'x' first shows how far GetFormatName writes: "GIF", a zero, and
  // nothing at index 4.
  std::memset(name, 'x', sizeof name);
  g.GetFormatName(name);
  EXPECT_EQ(std::memcmp(name, "GIF\0x", 5), 0);
  QvGIFFrameInfo f;
  std::memset(name, 'x', sizeof name);
  f.GetFormatName(name);
  EXPECT_EQ(std::memcmp(name, "GIF\0x", 5), 0);
}

TEST(QvGIFGlobalInfo, AssignmentCopiesDeeply) {
  QvGIFGlobalInfo source;
  source.mVersion = 0;
  source.mGlobalCTFlag = 1;
  source.mColorResolution = 5;
  source.mGlobalCTSizeRead = 4;
  source.mGlobalCT.SetTableSize(4);
  source.mGlobalCT.SetTableColor(2, 10, 20, 30);
  source.mSortFlag = 1;
  source.mBackgroundIndex = 3;
  source.mLoopingFlag = 0;
  source.mLoopCount = 7;
  source.mAspectByte = 49;
  AddComment(source, "first");
  AddComment(source, "second");

  QvGIFGlobalInfo target;
  AddComment(target, "a");
  AddComment(target, "b");
  AddComment(target, "c");
  // The target held three comments before this line. Afterwards it must hold exactly the source's
  // two, so assignment replaces the list rather than appending to it.
  target = source;

  EXPECT_EQ(target.mVersion, 0);
  EXPECT_EQ(target.mGlobalCTFlag, 1);
  EXPECT_EQ(target.mColorResolution, 5);
  EXPECT_EQ(target.mGlobalCTSizeRead, 4);
  EXPECT_TRUE(target.mGlobalCT == source.mGlobalCT);
  // Equal contents but different storage, so the colour table is copied, not shared.
  EXPECT_NE(target.mGlobalCT.GetTablePtr(), source.mGlobalCT.GetTablePtr());
  EXPECT_EQ(target.mSortFlag, 1);
  EXPECT_EQ(target.mBackgroundIndex, 3);
  EXPECT_EQ(target.mLoopingFlag, 0);
  EXPECT_EQ(target.mLoopCount, 7);
  EXPECT_EQ(target.mAspectByte, 49);
  ASSERT_EQ(target.mComments.GetCount(), 2u);
  EXPECT_EQ(TextOf(target.GetComment(0)), "first");
  EXPECT_EQ(TextOf(target.GetComment(1)), "second");
  for (u32 i = 0; i < 2; ++i) {
    // Both the comment objects and their text buffers must differ from the source's.
    EXPECT_NE(target.GetComment(i), source.GetComment(i));
    EXPECT_NE(target.GetComment(i)->GetTextPtr(), source.GetComment(i)->GetTextPtr());
  }

  // Separate owners: changing one leaves the other alone (ASan reports any shared block).
  source.GetComment(0)->SetText(1, Bytes("z"));
  source.DeleteComments();
  EXPECT_EQ(TextOf(target.GetComment(0)), "first");

  // Duplicate answers the base type. The dynamic_cast checks that the copy is still a GIF record
  // before its comments are read.
  std::unique_ptr<QvImgFmtGlobalInfo> dup(target.Duplicate());
  auto* g = dynamic_cast<QvGIFGlobalInfo*>(dup.get());
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->mComments.GetCount(), 2u);
  EXPECT_EQ(TextOf(g->GetComment(1)), "second");
  EXPECT_NE(g->GetComment(1), target.GetComment(1));
  QvGIFGlobalInfo copied(*g);
  EXPECT_EQ(TextOf(copied.GetComment(0)), "first");
  EXPECT_EQ(copied.mLoopCount, 7);
}

TEST(QvGIFGlobalInfo, SelfAssignmentKeepsComments) {
  QvGIFGlobalInfo g;
  g.mLoopCount = 3;
  AddComment(g, "one");
  AddComment(g, "two");
  QvGIFGlobalInfo& self = g;
  // Self-assignment must not empty the comment list before copying from it, or both comments would
  // be lost.
  g = self;
  ASSERT_EQ(g.mComments.GetCount(), 2u);
  EXPECT_EQ(TextOf(g.GetComment(0)), "one");
  EXPECT_EQ(TextOf(g.GetComment(1)), "two");
  EXPECT_EQ(g.mLoopCount, 3);
}

TEST(QvGIFFrameInfo, ConstructorValuesAndDeepCopy) {
  QvGIFFrameInfo f;
  EXPECT_EQ(f.mLeft, 0);
  EXPECT_EQ(f.mTop, 0);
  EXPECT_EQ(f.mWidth, 0);
  EXPECT_EQ(f.mHeight, 0);
  // Unlike the global record, a fresh frame record starts with the local-table and graphic-control
  // flags set and a minimum code size of 8; GetDefaultFrameInfo replaces several of these.
  EXPECT_EQ(f.mLocalCTFlag, 1);
  EXPECT_EQ(f.mLocalCT.GetTableSize(), 0u);
  EXPECT_EQ(f.mSortFlag, 0);
  EXPECT_EQ(f.mInterlaceFlag, 0);
  EXPECT_EQ(f.mLZWMinCodeSize, 8);
  EXPECT_EQ(f.mHasGraphicControl, 1);
  EXPECT_EQ(f.mDelay, 0);
  EXPECT_EQ(f.mUserInputFlag, 0);
  EXPECT_EQ(f.mDisposal, kGIFDisposalNone);
  EXPECT_EQ(f.mTransparencyFlag, 0);
  EXPECT_EQ(f.mTransparentIndex, 0);

  f.mLeft = 5;
  f.mTop = 6;
  f.mWidth = 7;
  f.mHeight = 8;
  f.mLocalCT.SetTableSize(2);
  f.mLocalCT.SetTableColor(1, 9, 8, 7);
  f.mInterlaceFlag = 1;
  f.mLZWMinCodeSize = 2;
  f.mDelay = 250;
  f.mDisposal = kGIFDisposalPrevious;
  f.mTransparencyFlag = 1;
  f.mTransparentIndex = 1;
  std::unique_ptr<QvImgFmtFrameInfo> dup(f.Duplicate());
  auto* g = dynamic_cast<QvGIFFrameInfo*>(dup.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->mLeft, 5);
  EXPECT_EQ(g->mHeight, 8);
  EXPECT_EQ(g->mInterlaceFlag, 1);
  EXPECT_EQ(g->mLZWMinCodeSize, 2);
  EXPECT_EQ(g->mDelay, 250);
  EXPECT_EQ(g->mDisposal, kGIFDisposalPrevious);
  EXPECT_EQ(g->mTransparentIndex, 1);
  EXPECT_TRUE(g->mLocalCT == f.mLocalCT);
  // The duplicate's local table matches in content but not in storage.
  EXPECT_NE(g->mLocalCT.GetTablePtr(), f.mLocalCT.GetTablePtr());
  // Assigning the record to itself must leave its table intact.
  QvGIFFrameInfo& self = *g;
  *g = self;
  EXPECT_TRUE(g->mLocalCT == f.mLocalCT);
}

TEST(QvGIFFile, DefaultGlobalRecordIsAllZero) {
  // Only the record maker is wanted here; the file steps are never run.
  struct File : QvGIFFile {
    void ScanForFrames() override {}
    void ReadGlobalHeader() override {}
    void WriteGlobalHeader() override {}
    void WriteFrame(QvImage*, QvImgFmtFrameInfo*) override {}
    void WriteGlobalTrailer() override {}
    QvImgFmtFrameInfo* ReadFrameInfo() override { return nullptr; }
    QvImage* ReadFrameImage() override { return nullptr; }
    void PositionAtFrame(u32) override {}
  } file;
  // The record comes back as the base type, owned here through the unique_ptr.
  std::unique_ptr<QvImgFmtGlobalInfo> record(file.GetDefaultGlobalInfo());
  auto* g = dynamic_cast<QvGIFGlobalInfo*>(record.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->mVersion, 0);
  EXPECT_EQ(g->mGlobalCTFlag, 0);
  EXPECT_EQ(g->mColorResolution, 0);
  EXPECT_EQ(g->mGlobalCTSizeRead, 0);
  EXPECT_EQ(g->mGlobalCT.GetTableSize(), 0u);
  EXPECT_EQ(g->mSortFlag, 0);
  EXPECT_EQ(g->mBackgroundIndex, 0);
  EXPECT_EQ(g->mLoopingFlag, 0);
  EXPECT_EQ(g->mLoopCount, 0);
  EXPECT_EQ(g->mAspectByte, 0);
  EXPECT_EQ(g->mComments.GetCount(), 0u);
}

TEST(QvGIFFrame, DefaultFrameRecordIsOneSharedRecord) {
  // There is one default frame record shared by every caller, so each call gives the same pointer
  // and a change through it is seen by all.
  QvGIFFrameInfo* record = QvGIFFrame::GetDefaultFrameInfoPtr();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(QvGIFFrame::GetDefaultFrameInfoPtr(), record);
  // The record is saved before the change and restored at the end; otherwise later tests in the
  // same process would see a delay of 12.
  const QvGIFFrameInfo saved = *record;
  EXPECT_EQ(record->mLZWMinCodeSize, 8);
  EXPECT_EQ(record->mHasGraphicControl, 1);
  record->mDelay = 12;
  EXPECT_EQ(QvGIFFrame::GetDefaultFrameInfoPtr()->mDelay, 12);
  *record = saved;
}

TEST(QvGIFFile, DefaultFrameRecordDescribesTheImage) {
  struct File : QvGIFFile {
    void ScanForFrames() override {}
    void ReadGlobalHeader() override {}
    void WriteGlobalHeader() override {}
    void WriteFrame(QvImage*, QvImgFmtFrameInfo*) override {}
    void WriteGlobalTrailer() override {}
    QvImgFmtFrameInfo* ReadFrameInfo() override { return nullptr; }
    QvImage* ReadFrameImage() override { return nullptr; }
    void PositionAtFrame(u32) override {}
  } file;
  QvColorTable palette(5);
  palette.SetTableColor(4, 1, 2, 3);
  // The image is 4 x 3 with a 5-entry palette.
  QvIndexedImage image(4, 3, &palette, QvDefaultRowBytesProc, nullptr, 1);
  std::unique_ptr<QvImgFmtFrameInfo> made(file.GetDefaultFrameInfo(&image));
  auto* f = dynamic_cast<QvGIFFrameInfo*>(made.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mLeft, 0);
  EXPECT_EQ(f->mTop, 0);
  EXPECT_EQ(f->mWidth, 4);
  EXPECT_EQ(f->mHeight, 3);
  EXPECT_EQ(f->mLocalCTFlag, 1);
  EXPECT_TRUE(f->mLocalCT == palette);
  EXPECT_EQ(f->mSortFlag, 0);
  EXPECT_EQ(f->mInterlaceFlag, 0);
  // 5 palette entries give BitDepthFromCTSize(5) = 3, so the minimum code size is 3, not the
  // constructor's 8.
  EXPECT_EQ(f->mLZWMinCodeSize, 3);
  // Graphic control off and disposal kGIFDisposalLeave also differ from the constructor's values.
  EXPECT_EQ(f->mHasGraphicControl, 0);
  EXPECT_EQ(f->mDelay, 0);
  EXPECT_EQ(f->mUserInputFlag, 0);
  EXPECT_EQ(f->mDisposal, kGIFDisposalLeave);
  EXPECT_EQ(f->mTransparencyFlag, 0);
  EXPECT_EQ(f->mTransparentIndex, 0);

  // Images the record cannot describe.
  QvColorTable none;
  QvIndexedImage empty(4, 3, &none, QvDefaultRowBytesProc, nullptr, 1);
  empty.GetColorTablePtr()->Reset();
  // Each call is wrapped in delete so a record returned by mistake is still freed. An empty table,
  // a grayscale image and a null image each give kQvErrParam.
  EXPECT_EQ(CodeOf([&] { delete file.GetDefaultFrameInfo(&empty); }), kQvErrParam);
  QvGrayscaleImage grey(4, 3, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(CodeOf([&] { delete file.GetDefaultFrameInfo(&grey); }), kQvErrParam);
  EXPECT_EQ(CodeOf([&] { delete file.GetDefaultFrameInfo(nullptr); }), kQvErrParam);
}
