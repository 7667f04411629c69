#include "lattice_lib/ReadJPEGImage.h"

#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mccode2/McErrors.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/files/QvFileReplacement.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/progress/QvProgressTask.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr u32 kTransferSize = 4096;

void pro_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<QvJPEGErrorRecord*>(cinfo->err)->jump, 1);
}

// A desktop program has no console to warn on.
void SilentOutput(j_common_ptr) {}

// Data source ---------------------------------------------------------------------------------------

struct SourceManager {
  jpeg_source_mgr pub;
  i16 refNum;
  JOCTET* buffer;
  boolean startOfFile;
  // A cut file makes libjpeg ask again and again after the end; the file is not asked again.
  boolean endOfFile;
};

void init_source(j_decompress_ptr cinfo) {
  SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
  src->startOfFile = TRUE;
  src->endOfFile = FALSE;
}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
  SInt32 count = 0;
  if (!src->endOfFile) {
    count = kTransferSize;
    const OSErr err = FSRead(src->refNum, &count, src->buffer);
    // Only the end of the file is tolerated: anything else would decode garbage as picture.
    if (err != noErr && err != eofErr) ERREXIT(cinfo, JERR_FILE_READ);
    if (err == eofErr) src->endOfFile = TRUE;
  }
  if (count <= 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    count = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = size_t(count);
  src->startOfFile = FALSE;
  return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
  SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    fill_input_buffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

void term_source(j_decompress_ptr) {}

// Data destination ----------------------------------------------------------------------------------

struct DestinationManager {
  jpeg_destination_mgr pub;
  i16 refNum;
  JOCTET* buffer;
};

void init_destination(j_compress_ptr cinfo) {
  DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  dest->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kTransferSize));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kTransferSize;
}

void WriteOut(j_compress_ptr cinfo, SInt32 bytes) {
  DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  SInt32 count = bytes;
  if (FSWrite(dest->refNum, &count, dest->buffer) != noErr || count != bytes) ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
  DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  WriteOut(cinfo, kTransferSize);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kTransferSize;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  const SInt32 used = SInt32(kTransferSize - cinfo->dest->free_in_buffer);
  if (used > 0) WriteOut(cinfo, used);
}

// Memory ---------------------------------------------------------------------------------------------

// libjpeg's own allocations go through its memory manager's methods; wrapped, they draw on the read's
// budget like the image does. Whole-image buffers (kept for progressive and multi-scan files) are
// only requested at first and made all at once when the decompressor starts, so they are summed on
// request and counted before they are made. A refusal is libjpeg's out-of-memory error, reported as
// kQvErrTooLarge.
struct MemoryHooks {
  void* (*allocSmall)(j_common_ptr, int, size_t);
  void* (*allocLarge)(j_common_ptr, int, size_t);
  JSAMPARRAY (*allocSarray)(j_common_ptr, int, JDIMENSION, JDIMENSION);
  JBLOCKARRAY (*allocBarray)(j_common_ptr, int, JDIMENSION, JDIMENSION);
  jvirt_sarray_ptr (*requestVirtSarray)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
  jvirt_barray_ptr (*requestVirtBarray)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
  void (*realizeVirtArrays)(j_common_ptr);
  u64 requestedBytes;
  bool refused = false;  // the budget refused a request: the image is too large, not the memory short
};

MemoryHooks* HooksOf(j_common_ptr cinfo) { return static_cast<MemoryHooks*>(cinfo->client_data); }

void Charge(j_common_ptr cinfo, u64 bytes) {
  if (QvTryChargeReadBytes(bytes)) return;
  HooksOf(cinfo)->refused = true;
  ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// Rows of elements bytes each, with their row pointers.
u64 ArrayBytes(u64 elements, JDIMENSION rows) { return (elements + sizeof(void*)) * rows; }

void* CountedAllocSmall(j_common_ptr cinfo, int pool, size_t size) {
  Charge(cinfo, size);
  return HooksOf(cinfo)->allocSmall(cinfo, pool, size);
}

void* CountedAllocLarge(j_common_ptr cinfo, int pool, size_t size) {
  Charge(cinfo, size);
  return HooksOf(cinfo)->allocLarge(cinfo, pool, size);
}

JSAMPARRAY CountedAllocSarray(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
  Charge(cinfo, ArrayBytes(u64(samplesPerRow) * sizeof(JSAMPLE), rows));
  return HooksOf(cinfo)->allocSarray(cinfo, pool, samplesPerRow, rows);
}

JBLOCKARRAY CountedAllocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows) {
  Charge(cinfo, ArrayBytes(u64(blocksPerRow) * sizeof(JBLOCK), rows));
  return HooksOf(cinfo)->allocBarray(cinfo, pool, blocksPerRow, rows);
}

jvirt_sarray_ptr CountedRequestVirtSarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                          JDIMENSION rows, JDIMENSION maxAccess) {
  HooksOf(cinfo)->requestedBytes += ArrayBytes(u64(samplesPerRow) * sizeof(JSAMPLE), rows);
  return HooksOf(cinfo)->requestVirtSarray(cinfo, pool, preZero, samplesPerRow, rows, maxAccess);
}

jvirt_barray_ptr CountedRequestVirtBarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                          JDIMENSION rows, JDIMENSION maxAccess) {
  HooksOf(cinfo)->requestedBytes += ArrayBytes(u64(blocksPerRow) * sizeof(JBLOCK), rows);
  return HooksOf(cinfo)->requestVirtBarray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
}

void CountedRealizeVirtArrays(j_common_ptr cinfo) {
  MemoryHooks* hooks = HooksOf(cinfo);
  const u64 bytes = hooks->requestedBytes;
  hooks->requestedBytes = 0;
  Charge(cinfo, bytes);
  hooks->realizeVirtArrays(cinfo);
}

void CountAllocations(j_common_ptr cinfo, MemoryHooks* hooks) {
  jpeg_memory_mgr* mem = cinfo->mem;
  *hooks = MemoryHooks{mem->alloc_small,
                       mem->alloc_large,
                       mem->alloc_sarray,
                       mem->alloc_barray,
                       mem->request_virt_sarray,
                       mem->request_virt_barray,
                       mem->realize_virt_arrays,
                       0,
                       false};
  cinfo->client_data = hooks;
  mem->alloc_small = CountedAllocSmall;
  mem->alloc_large = CountedAllocLarge;
  mem->alloc_sarray = CountedAllocSarray;
  mem->alloc_barray = CountedAllocBarray;
  mem->request_virt_sarray = CountedRequestVirtSarray;
  mem->request_virt_barray = CountedRequestVirtBarray;
  mem->realize_virt_arrays = CountedRealizeVirtArrays;
}

// Decoding --------------------------------------------------------------------------------------------

// Everything one read makes, kept in plain data so that a jump from libjpeg skips no destructor.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  QvJPEGErrorRecord error;
  i16 refNum;
  bool created;
  bool failed;
  QvErrorCode failure;
  QvRealImage* image;
  bool locked;
  JSAMPARRAY rows;
  MemoryHooks hooks;
};

void Fail(DecodeState* s, u32 code) {
  s->failed = true;
  s->failure = QvErrorCode(code, __FILE__, __LINE__);
}

u64 FileLength(i16 refNum) {
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = refNum;
  if (PBGetEOFSync(&pb) != noErr) return 0;
  return u64(u32(pb.ioParam.ioMisc));
}

// Whether the file is long enough to hold the image its header claims. libjpeg makes up what a cut
// file lacks, so a few hundred bytes claiming 300 million pixels would otherwise be decoded whole.
// With Huffman coding every block of a scan that starts at the DC coefficient costs at least one
// bit (the shortest code), so the file needs at least a bit for each block of the first scan. An
// arithmetic-coded file, or a first scan without DC, has no such floor; the read's budget bounds
// those.
bool FileCanHoldFirstScan(const DecodeState* s) {
  const jpeg_decompress_struct& c = s->cinfo;
  if (c.arith_code || c.Ss != 0) return true;
  u64 blocks = 0;
  for (int i = 0; i < c.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* component = c.cur_comp_info[i];
    if (component) blocks += u64(component->width_in_blocks) * component->height_in_blocks;
  }
  return blocks <= FileLength(s->refNum) * 8;
}

// Makes the image the header calls for; a refusal is recorded, never thrown through libjpeg.
void MakeImage(DecodeState* s, bool grey) {
  try {
    const u32 width = s->cinfo.image_width;
    const u32 height = s->cinfo.image_height;
    QvCheckImageSize(width, height, grey ? 8 : 24, kQvErrData);
    if (!FileCanHoldFirstScan(s)) QV_THROW(kQvErrEndOfFile);
    if (grey)
      s->image = new QvGrayscaleImage(width, height, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
    else
      s->image = new QvRGBImage(width, height, QvDefaultRowBytesProc, nullptr, 1);
  } catch (const QvErrorCode& e) {
    s->failed = true;
    s->failure = e;
  } catch (const std::bad_alloc&) {
    Fail(s, kQvErrMemory);
  }
}

void LockRows(DecodeState* s) {
  const u32 height = s->image->GetHeight();
  s->rows = static_cast<JSAMPARRAY>(std::malloc(sizeof(JSAMPROW) * (height ? height : 1)));
  if (!s->rows) {
    Fail(s, kQvErrMemory);
    return;
  }
  u8* pixels = static_cast<u8*>(s->image->LockImage());
  s->locked = true;
  const u32 rowBytes = s->image->GetRowBytes();
  for (u32 y = 0; y < height; ++y) s->rows[y] = pixels + u64(y) * rowBytes;
}

void ReleaseRows(DecodeState* s) {
  std::free(s->rows);
  s->rows = nullptr;
  if (s->locked) s->image->UnlockImage();
  s->locked = false;
}

// Steps from creating the decompressor to finishing it. A jump from libjpeg's error exit lands at the
// setjmp and ends the steps with the library's message code recorded.
void RunDecode(DecodeState* s) {
  if (setjmp(s->error.jump)) {
    s->failed = true;
    s->failure =
        s->hooks.refused ? QvErrorCode(kQvErrTooLarge, __FILE__, __LINE__) : WkJPEGErrorToQv(s->error.pub.msg_code);
    return;
  }
  s->created = true;
  jpeg_create_decompress(&s->cinfo);
  CountAllocations(reinterpret_cast<j_common_ptr>(&s->cinfo), &s->hooks);
  // Large progressive files keep every coefficient in memory; the cap makes them an error instead.
  s->cinfo.mem->max_memory_to_use = long(kQvMaxReaderBytes);
  jpeg_fs_src(&s->cinfo, s->refNum);
  jpeg_read_header(&s->cinfo, TRUE);

  switch (s->cinfo.out_color_space) {
    case JCS_RGB: MakeImage(s, false); break;
    case JCS_GRAYSCALE: MakeImage(s, true); break;
    // CMYK and anything else the reader cannot show: a real error, never a quiet one, which would end
    // a whole import of several files without a word.
    default: Fail(s, kQvErrVersion); break;
  }
  if (s->failed) return;

  jpeg_start_decompress(&s->cinfo);
  if (s->cinfo.output_width != s->image->GetWidth() || s->cinfo.output_height != s->image->GetHeight() ||
      s->cinfo.output_components != (s->cinfo.out_color_space == JCS_RGB ? 3 : 1)) {
    Fail(s, kQvErrData);
    return;
  }
  LockRows(s);
  if (s->failed) return;
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    const JDIMENSION ask = std::min<JDIMENSION>(s->cinfo.output_height - s->cinfo.output_scanline,
                                                JDIMENSION(std::max(s->cinfo.rec_outbuf_height, 1)));
    if (jpeg_read_scanlines(&s->cinfo, s->rows + s->cinfo.output_scanline, ask) == 0) {
      Fail(s, kQvErrData);
      return;
    }
  }
  ReleaseRows(s);
  jpeg_finish_decompress(&s->cinfo);
}

// Encoding --------------------------------------------------------------------------------------------

struct EncodeState {
  jpeg_compress_struct cinfo;
  QvJPEGErrorRecord error;
  bool created;
  bool cancelled;
  bool failed;
  QvErrorCode failure;
};

// Reports one row done; true when the user asked to stop. An error from the indicator stops too.
bool ReportRow(QvProgressTask* task, EncodeState* s, u32 done) {
  try {
    return task->UpdateProgress(done);
  } catch (const QvErrorCode& e) {
    s->failed = true;
    s->failure = e;
    return true;
  }
}

void RunEncode(EncodeState* s, const u8* pixels, u32 rowBytes, u32 width, u32 height, u8 grey,
               const QvJPEGGlobalInfo* settings, i16 refNum, QvProgressTask* task) {
  if (setjmp(s->error.jump)) {
    s->failed = true;
    s->failure = WkJPEGErrorToQv(s->error.pub.msg_code);
    return;
  }
  s->created = true;
  jpeg_create_compress(&s->cinfo);
  jpeg_fs_dest(&s->cinfo, refNum);
  s->cinfo.image_width = width;
  s->cinfo.image_height = height;
  s->cinfo.input_components = grey ? 1 : 3;
  s->cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&s->cinfo);
  s->cinfo.density_unit = 1;
  s->cinfo.X_density = UINT16(std::min<u32>(settings->mHDensity, 0xFFFF));
  s->cinfo.Y_density = UINT16(std::min<u32>(settings->mVDensity, 0xFFFF));
  jpeg_set_quality(&s->cinfo, settings->mQuality, TRUE);
  if (settings->mProgressive) jpeg_simple_progression(&s->cinfo);
  s->cinfo.optimize_coding = settings->mOptimizeCoding ? TRUE : FALSE;
  if (settings->mFullResColor) {
    s->cinfo.comp_info[0].h_samp_factor = 1;
    s->cinfo.comp_info[0].v_samp_factor = 1;
  }
  s->cinfo.smoothing_factor = std::min<int>(settings->mSmoothing, 100);
  jpeg_start_compress(&s->cinfo, TRUE);
  for (u32 y = 0; y < height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + u64(y) * rowBytes);
    jpeg_write_scanlines(&s->cinfo, &row, 1);
    if (ReportRow(task, s, y + 1)) {
      if (!s->failed) s->cancelled = true;
      jpeg_abort_compress(&s->cinfo);
      return;
    }
  }
  jpeg_finish_compress(&s->cinfo);
}

}  // namespace

// Settings ---------------------------------------------------------------------------------------------

void QvJPEGGlobalInfo::GetFormatName(char* name) const { std::strcpy(name, "JPEG"); }

QvImgFmtGlobalInfo* QvJPEGGlobalInfo::Duplicate() const {
  QvJPEGGlobalInfo* copy = new (std::nothrow) QvJPEGGlobalInfo(*this);
  if (!copy) QV_THROW(kQvErrMemory);
  return copy;
}

void DefaultJPEGSettings(QvJPEGGlobalInfo& settings) {
  settings.mProgressive = 0;
  settings.mOptimizeCoding = 1;
  settings.mFullResColor = 0;
  settings.mQuality = 60;
  settings.mSmoothing = 20;
  settings.mHDensity = 72;
  settings.mVDensity = 72;
}

// Shared pieces ------------------------------------------------------------------------------------------

jpeg_error_mgr* QvJPEGInitErrorRecord(QvJPEGErrorRecord& record) {
  jpeg_error_mgr* err = jpeg_std_error(&record.pub);
  err->error_exit = pro_error_exit;
  err->output_message = SilentOutput;
  return err;
}

QvErrorCode WkJPEGErrorToQv(int messageCode) {
  u32 code = kQvErrUnknown;
  switch (messageCode) {
    case JERR_FILE_READ: code = kQvErrIO; break;
    case JERR_FILE_WRITE: code = kQvErrDiskFull; break;
    case JERR_INPUT_EOF: code = kQvErrEndOfFile; break;
    case JERR_OUT_OF_MEMORY: code = kQvErrMemory; break;
    // Where the memory cap stops a large image, the library asks for backing store it does not have.
    case JERR_NO_BACKING_STORE: code = kQvErrMemory; break;
    default: break;
  }
  return QvErrorCode(code, __FILE__, __LINE__);
}

void jpeg_fs_src(j_decompress_ptr cinfo, i16 refNum) {
  if (!cinfo->src) {
    cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                   JPOOL_PERMANENT, kTransferSize));
  }
  SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
  src->pub.init_source = init_source;
  src->pub.fill_input_buffer = fill_input_buffer;
  src->pub.skip_input_data = skip_input_data;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = term_source;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  src->refNum = refNum;
  src->startOfFile = TRUE;
  src->endOfFile = FALSE;
}

void jpeg_fs_dest(j_compress_ptr cinfo, i16 refNum) {
  if (!cinfo->dest)
    cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(DestinationManager)));
  DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
  dest->pub.init_destination = init_destination;
  dest->pub.empty_output_buffer = empty_output_buffer;
  dest->pub.term_destination = term_destination;
  dest->refNum = refNum;
  dest->buffer = nullptr;
}

// Reading ----------------------------------------------------------------------------------------------

bool IsJPEGFile(QvFile* file) {
  // Cameras, phones and image editors put Exif, Adobe or other segments first, not only JFIF: any
  // marker after the start of image will do, and libjpeg tells the rest.
  u8 start[4];
  try {
    file->SetPosition(0, 0);
    file->Read(start, sizeof start);
  } catch (const QvErrorCode&) {
    return false;
  }
  return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF && start[3] >= 0xC0 && start[3] != 0xFF;
}

QvImage* ReadJPEGImage(const QvFileLocation& location, QvImgFmtGlobalInfo**) {
  const QvReadBudget budget;
  FSSpec spec{};
  QvFileLocator(location).GetFSSpec(spec);
  DecodeState s{};
  s.cinfo.err = QvJPEGInitErrorRecord(s.error);
  const OSErr err = FSpOpenDF(&spec, fsRdPerm, &s.refNum);
  if (err != noErr) QV_THROW_OS(McMacErrorToQv(err), err);

  RunDecode(&s);
  if (s.locked || s.rows) ReleaseRows(&s);
  if (s.created) jpeg_destroy_decompress(&s.cinfo);
  FSClose(s.refNum);
  if (!s.failed) return s.image;
  delete s.image;
  throw QvErrorCode(s.failure, __FILE__, __LINE__);
}

// Writing ----------------------------------------------------------------------------------------------

QvErrorCode CompressImage(const u8* pixels, u32 rowBytes, u32 width, u32 height, u8 grey,
                          const QvJPEGGlobalInfo& settings, i16 refNum, QvProgressIndicator* indicator) {
  QvProgressTask task(indicator);
  task.StartProgress(kQvProgressDeterminate, height, "Saving JPEG");
  EncodeState s{};
  s.cinfo.err = QvJPEGInitErrorRecord(s.error);
  RunEncode(&s, pixels, rowBytes, width, height, grey, &settings, refNum, &task);
  if (s.created) jpeg_destroy_compress(&s.cinfo);
  if (s.cancelled) {
    task.EndProgress();
    return QvErrorCode(kQvErrCancelled, __FILE__, __LINE__);
  }
  if (s.failed) {
    task.AbortProgress(s.failure);
    return s.failure;
  }
  task.EndProgress();
  return QvErrorCode();
}

void WriteJPEGImage(const QvFileLocation& location, QvRealImage* image, QvImgFmtGlobalInfo* settings) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  QvJPEGGlobalInfo defaults;
  DefaultJPEGSettings(defaults);
  const QvJPEGGlobalInfo* use = settings ? dynamic_cast<const QvJPEGGlobalInfo*>(settings) : nullptr;
  if (!use) use = &defaults;
  // Only whole bytes per sample in one or three channels can be handed to the compressor as rows.
  const bool grey = image->GetImageType() == kQvImageTypeGray;
  if (image->GetBitsPerChannel() != 8 || image->GetChannels() != (grey ? 1 : 3)) QV_THROW(kQvErrNotSupported);

  // An existing file is written over, but only by a complete one: the image is compressed into a
  // temporary file beside it, which takes its name once written and closed. A failure leaves the old
  // file as it was.
  FSSpec target{};
  u32 creator = 0, type = 0;
  i16 extra = 0;
  QvFileLocator(location).Get(target, creator, type, extra);
  QvFileReplacement replacement(target, creator, type, QvFileReplacement::kReplaceFile);
  QvFile file(replacement.GetLocation());
  file.Open(QvFile::kWrite, 1, 0);
  try {
    QvErrorCode result;
    {
      QvImageLock lock(*image);
      result = CompressImage(lock.Pixels(), image->GetRowBytes(), image->GetWidth(), image->GetHeight(), grey ? 1 : 0,
                             *use, file.GetFileRef(), nullptr);
    }
    if (result.GetErrorCode() != 0) throw result;
    file.Close();
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    throw;
  }
  replacement.Commit();
}
