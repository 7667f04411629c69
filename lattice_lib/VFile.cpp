/*
 * Opens image files of several formats by testing signatures in a fixed order and handing the
 * location to the first reader that accepts it; it also reads and writes a raw RGB format with a
 * 12-byte header (the eight-byte tag, then width and height as big-endian words) followed by rows
 * of three bytes per pixel. Each reading entry point holds a QvReadBudget for the whole read. The
 * chooser filters open each candidate and run the same signature tests, so what they show matches
 * what ReadImage can open.
 */
#include "lattice_lib/VFile.h"

#include <cstring>
#include <memory>
#include <new>

#include "lattice_lib/ReadJPEGImage.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFOptimize.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/image/QvRealImage.h"
#include "qvcode2/readers/QvReadBMP.h"
#include "qvcode2/readers/QvReadPCX.h"
#include "qvcode2/readers/QvReadPNG.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/QvReadTGA.h"
#include "qvcode2/readers/QvReadTIFF.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr char kRawRGBTag[8] = {'R', 'A', 'W', ' ', 'R', 'G', 'B', ' '};
constexpr u32 kRawRGBHeaderSize = 12;

// Hands the probe's location to a new reader of the format and reads the image with it.
template <class Reader>
QvImage* ReadWith(QvFile& probe, const QvFileLocation& location) {
  // A failed allocation yields null instead of throwing; the next line turns that into
  // kQvErrMemory.
  std::unique_ptr<Reader> reader(new (std::nothrow) Reader);
  QV_THROW_IF_NULL(reader, kQvErrMemory);
  // The probe is closed before the reader opens the same location on its own.
  probe.Close();
  reader->SetLocation(location);
  return reader->ReadSingleImageFile();
}

// The chooser filters' tests in their order; TIFF's is left out for the older chooser.
bool AnyFormatAccepts(QvFile& file, bool withTIFF) {
  // Order does not change the answer, but a test that throws ends the chain, and FileIsImportable
  // then answers false even if a later format would have accepted the file.
  return IsGIFFile(&file) || IsJPEGFile(&file) || IsRRGBFile(&file) || QvReadBMP::FilterFile(&file) ||
         QvReadPCX::FilterFile(&file) || QvReadPNG::FilterFile(&file) || QvReadPSD::FilterFile(&file) ||
         QvReadTGA::FilterFile(&file) || (withTIFF && QvReadTIFF::FilterFile(&file));
}

bool FileIsImportable(const FSSpec& spec, bool withTIFF) {
  QvFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
  try {
    file.Open(QvFile::kRead, 1, 0);
    const bool accepted = AnyFormatAccepts(file, withTIFF);
    file.Close();
    return accepted;
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    return false;
  }
}

}  // namespace

// Answers null, without an error, when no test accepts the file. GIF, JPEG and raw RGB close the
// probe first and reopen the location themselves.
QvImage* ReadImage(const QvFileLocation& location, QvImgFmtGlobalInfo** globalInfo) {
  const QvReadBudget budget;
  QvFile probe(location);
  probe.Open(QvFile::kRead, 1, 0);
  try {
    if (IsGIFFile(&probe)) {
      probe.Close();
      return ReadGIFImage(location, globalInfo);
    }
    if (IsJPEGFile(&probe)) {
      probe.Close();
      return ReadJPEGImage(location, globalInfo);
    }
    if (IsRRGBFile(&probe)) {
      probe.Close();
      return ReadRGBImage(location);
    }
    if (QvReadBMP::FilterFile(&probe)) return ReadWith<QvReadBMP>(probe, location);
    if (QvReadPCX::FilterFile(&probe)) return ReadWith<QvReadPCX>(probe, location);
    if (QvReadPNG::FilterFile(&probe)) return ReadWith<QvReadPNG>(probe, location);
    if (QvReadPSD::FilterFile(&probe)) return ReadWith<QvReadPSD>(probe, location);
    if (QvReadTIFF::FilterFile(&probe)) return ReadWith<QvReadTIFF>(probe, location);
    // Targa has no signature, so it is tried last.
    if (QvReadTGA::FilterFile(&probe)) return ReadWith<QvReadTGA>(probe, location);
    probe.Close();
    return nullptr;
  } catch (...) {
    QvCloseQuietly(probe);
    throw;
  }
}

bool IsGIFFile(QvFile* file) {
  file->SetPosition(0, 0);
  return QvGIFFile::IsThisFormat(*file);
}

QvImage* ReadGIFImage(const QvFileLocation& location, QvImgFmtGlobalInfo** globalInfo) {
  const QvReadBudget budget;
  // Cleared first so that a read that throws leaves the caller's pointer null.
  if (globalInfo) *globalInfo = nullptr;
  QvGIFFile gif;
  QvImgFmtGlobalInfo* global = nullptr;
  // Until the frame exists, both the image and the global record are owned by unique_ptrs, so a
  // throw at any later step frees them.
  std::unique_ptr<QvImage> first(gif.ReadSingeImageFile(location, globalInfo ? &global : nullptr));
  std::unique_ptr<QvImgFmtGlobalInfo> globalOwner(global);
  auto* indexed = dynamic_cast<QvIndexedImage*>(first.get());
  QV_THROW_IF_NULL(indexed, kQvErrInternal);
  // The frame copies the image and adds a mask while the image still lives: both count against
  // this read, so a frame the budget only just held cannot double it.
  QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 8);
  QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 1);
  std::unique_ptr<QvGIFFrame> frame(new (std::nothrow) QvGIFFrame(indexed));
  QV_THROW_IF_NULL(frame, kQvErrMemory);
  // Released only after the frame is made, so the caller receives the record only together with an
  // image.
  if (globalInfo) *globalInfo = globalOwner.release();
  return frame.release();
}

// The export optimiser measures frames through the same writer, so it lives with the optimiser.
u32 WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment, u8 create,
                  u32* tableSize) {
  return QvGIFOptimize::WriteGIFImage(location, frame, comment, create, tableSize);
}

bool IsRRGBFile(QvFile* file) { return QvFileStartsWith(*file, kRawRGBTag, sizeof kRawRGBTag); }

QvImage* ReadRGBImage(const QvFileLocation& location) {
  const QvReadBudget budget;
  QvFile file(location);
  file.Open(QvFile::kRead, 1, 0);
  try {
    file.SetPosition(0, sizeof kRawRGBTag);
    const u32 width = file.ReadWordBE();
    const u32 height = file.ReadWordBE();
    // Zero sizes are refused before any check; for width 100 and height 50 the file must then hold
    // 15,000 bytes after the 12-byte header.
    if (width == 0 || height == 0) QV_THROW(kQvErrData);
    // What the header promises must be in the file before anything is allocated for it.
    QvCheckFileHolds(file, kRawRGBHeaderSize, u64(width) * height * 3);
    const u64 bytes = QvCheckImageSize(width, height, 24);
    std::unique_ptr<QvRGBImage> image(new (std::nothrow)
                                          QvRGBImage(width, height, QvDefaultRowBytesProc, nullptr, 1));
    QV_THROW_IF_NULL(image, kQvErrMemory);
    {
      QvImageLock lock(*image);
      const u32 rowBytes = width * 3;
      // Rows without padding are read in one call; otherwise each row's width × 3 bytes are read
      // into its own place at the image's row stride.
      if (image->GetRowBytes() == rowBytes) {
        file.ReadData(lock.Pixels(), u32(bytes));
      } else {
        for (u32 y = 0; y < height; ++y) file.ReadData(lock.Pixels() + u64(y) * image->GetRowBytes(), rowBytes);
      }
    }
    file.Close();
    return image.release();
  } catch (...) {
    QvCloseQuietly(file);
    throw;
  }
}

u32 WriteRGBImage(const QvFileLocation& location, QvRealImage* image) {
  QV_THROW_IF_NULL(image, kQvErrParam);
  auto* rgb = dynamic_cast<QvRGBImage*>(image);
  if (!rgb) QV_THROW(kQvErrNotSupported);
  const u32 width = rgb->GetWidth();
  const u32 height = rgb->GetHeight();
  // The header keeps each dimension in 16 bits, so 65,535 is the largest size that can be written.
  if (width > 0xFFFF || height > 0xFFFF) QV_THROW(kQvErrParam);
  QvFile file(location);
  try {
    // If creation fails, the existing file is deleted and created again; a failure in that second
    // attempt propagates.
    file.Create();
  } catch (const QvErrorCode&) {
    file.Delete();
    file.Create();
  }
  file.Open(QvFile::kWrite, 1, 0);
  try {
    // The file is emptied so that nothing from an earlier file remains past the new data.
    file.SetLength(0);
    file.WriteData(kRawRGBTag, sizeof kRawRGBTag);
    file.WriteWordBE(u16(width));
    file.WriteWordBE(u16(height));
    QvImageLock lock(*rgb);
    for (u32 y = 0; y < height; ++y) file.WriteData(lock.Pixels() + u64(y) * rgb->GetRowBytes(), width * 3);
    // Header plus pixels: a 2 × 2 image gives 12 + 12 = 24 bytes.
    const u32 length = file.GetLength();
    file.Close();
    return length;
  } catch (...) {
    QvCloseQuietly(file);
    throw;
  }
}

bool LatticeNavFilterItem(const AEDesc* item, bool isFolder) {
  // Items that are not file specs, and folders, are always shown; an item that cannot be coerced
  // is hidden.
  if (!item || item->descriptorType != typeFSS || isFolder) return true;
  AEDesc coerced{typeNull, nullptr};
  if (AECoerceDesc(item, typeFSS, &coerced) != noErr) return false;
  FSSpec spec{};
  // The descriptor comes from outside the filter: only a whole FSSpec is copied out of it.
  const bool whole = AEGetDescDataSize(&coerced) >= Size(sizeof spec) &&
                     AEGetDescData(&coerced, &spec, sizeof spec) == noErr;
  AEDisposeDesc(&coerced);
  if (!whole) return false;
  return FileIsImportable(spec, true);
}

Boolean LatticeNavFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  // When no info record is given, the item is treated as a file.
  return LatticeNavFilterItem(item, info && static_cast<const NavFileOrFolderInfo*>(info)->isFolder);
}

// Answers true for an item to leave out. Folders are kept. Invisible files, files whose data fork
// is open, and files without a name or a spec are left out. Any other file is left out when no
// format except TIFF accepts it.
bool FilterFile(CInfoPBRec* info) {
  if (!info) return true;
  const CatInfo& cat = info->hFileInfo;
  if (cat.ioFlAttrib & kioFlAttribDirMask) return false;
  if ((cat.ioFlFndrInfo.fdFlags & kIsInvisible) || (cat.ioFlAttrib & kioFlAttribDataOpenMask)) return true;
  if (!cat.ioNamePtr) return true;
  FSSpec spec{};
  if (FSMakeFSSpec(cat.ioVRefNum, cat.ioFlParID, cat.ioNamePtr, &spec) != noErr) return true;
  return !FileIsImportable(spec, false);
}
