#pragma once
// The file-wide GIF record: version, logical screen details, global colour table, looping and the
// comments, owned and in file order. A plain value: copies are deep.

#include "qvcode2/base/QvList.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

class QvGIFComment;

class QvGIFGlobalInfo : public QvImgFmtGlobalInfo {
 public:
  QvGIFGlobalInfo() = default;
  QvGIFGlobalInfo(const QvGIFGlobalInfo& other);
  // Replaces the comments by copies of other's; when a copy fails the ones made so far stay and the
  // error goes on.
  QvGIFGlobalInfo& operator=(const QvGIFGlobalInfo& other);

  void GetFormatName(char* name) const override;
  ~QvGIFGlobalInfo() override;
  QvImgFmtGlobalInfo* Duplicate() const override;

  // Comments are QvGIFComment pointers owned by this record.
  QvGIFComment* GetComment(u32 index) const;
  // Takes the comment over once it is in the list; on failure the caller still owns it.
  void AppendComment(QvGIFComment* comment);
  void DeleteComments();

  u8 mVersion = 1;  // 1 writes "89a", 0 "87a"
  u8 mGlobalCTFlag = 0;
  u8 mColorResolution = 8;  // bits per primary of the source, 1 to 8
  u16 mGlobalCTSizeRead = 0;  // entries the file's header announced
  QvColorTable mGlobalCT;
  u8 mSortFlag = 0;
  u8 mBackgroundIndex = 0;
  u8 mLoopingFlag = 1;
  u16 mLoopCount = 0;  // 0 loops forever
  u8 mAspectByte = 0;  // kept exactly as the file had it
  QvList mComments;
};
