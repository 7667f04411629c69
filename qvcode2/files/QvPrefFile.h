#pragma once
// The preference file, "Kinoloop Preferences" in the Preferences folder: records back to back, each
// a key (four characters, big-endian), a value length (u32, big-endian) and the value's bytes as they
// lie in memory. Read whole at construction, kept in memory, written whole by an explicit Write.
// A file that cannot be used (not a readable file, or far larger than the settings ever grow) is
// set aside under another name beside it, never deleted, and the settings start empty.

#include <memory>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"

class QvPrefFile : public QvFile {
 public:
  // Every setting of the program together takes about 52 KB; a larger file is not one of ours, and
  // nothing reads more than this of it.
  static constexpr u32 kMaxFileSize = 1u << 20;

  // Finds the Preferences folder (creating it when missing) and reads the file; a missing file is
  // created empty (holding, once written, the settings of a file that earlier versions kept in
  // <home>/.config, which stays as it is), an unusable one is set aside. When the folder cannot be
  // had or no file can be made in it (no home, a home that is gone or read-only, a file or a dead link
  // in the folder's place), the settings start empty (or as that earlier file had them) and are kept
  // in memory only: FolderUnusable. Never throws for the folder.
  QvPrefFile();
  // Frees the records; never writes and never throws. Whoever wants the settings kept calls Write.
  ~QvPrefFile();
  QvPrefFile(const QvPrefFile&) = delete;
  QvPrefFile& operator=(const QvPrefFile&) = delete;

  // A file that ends inside a record keeps the records before it and logs a warning; the rest reads
  // as absent. A file that cannot be opened or read, or is larger than kMaxFileSize, is renamed
  // beside itself and an empty file made in its place; when it cannot be renamed, the settings are
  // kept in memory only and Write leaves the file alone.
  void Read();
  // Writes every record and cuts the file to them. Nothing to do without records, when an unusable
  // file could not be set aside, or when the file already holds exactly these records (as read or
  // last written, and still that long on disk): quitting without a changed setting touches no disk.
  void Write();
  // Whether Read found the file unusable, and the name it has now (empty when it could not be
  // renamed); the caller tells the user.
  bool FoundUnusable() const { return mFoundUnusable; }
  // Whether the settings folder could not be used, so that settings are not kept; the folder's path
  // (empty when there is no home to put it in). The caller tells the user.
  bool FolderUnusable() const { return mFolderUnusable; }
  const std::string& FolderPath() const { return mFolderPath; }
  const std::string& SetAsideName() const { return mSetAsideName; }
  void UseDefaultPrefs() {}
  bool Empty() const { return mBuffer == nullptr || mBufferSize == 0; }

  // The value bytes of the key's record, or null.
  u8* FindPrefKey(u32 key) const;
  // Copies min(stored length, size) bytes and answers true; a missing key fills size bytes with zeros
  // and answers false.
  bool GetPref(u32 key, void* buffer, u32 size) const;
  bool GetPrefSize(u32 key, u32* size) const;
  // A new key appends a record; an existing one keeps its stored length, so only its first
  // min(stored length, size) bytes change.
  void SetPref(u32 key, const void* data, u32 size);

 private:
  void ReadWhole();
  // Reads the open file's complete records into the buffer and closes it; a file larger than
  // kMaxFileSize raises 28 before anything is read.
  void ReadRecordsFrom(QvFile& file);
  void TakeOverEarlierFile();
  void SetAside(const QvErrorCode& why);
  // Whether the file holds the records as they stand: the same bytes as when last read or written
  // and a length that still matches.
  bool FileHoldsRecords();

  std::unique_ptr<u8[]> mBuffer;
  u32 mBufferSize = 0;
  bool mFoundUnusable = false;
  bool mHaveFolder = false;
  bool mFolderUnusable = false;
  bool mMemoryOnly = false;
  std::string mFolderPath;
  std::string mSetAsideName;
  // The records as the file held them when last read or written; empty when unknown.
  std::vector<u8> mOnDisk;
  bool mOnDiskKnown = false;
};
