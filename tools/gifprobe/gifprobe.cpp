// gifprobe: looks into GIF files through the program's own GIF reader and writer.
//
//   gifprobe info FILE         the file's header and every frame's record, one line each
//   gifprobe pixels FILE DIR   DIR/frame-NNN.pgm (colour indices) and DIR/frame-NNN.ppm (colours)
//   gifprobe time FILE N       reads every frame N times; prints the pixels decoded and the seconds
//   gifprobe copy IN OUT       reads every frame and writes the animation back to OUT
//   gifprobe render FILE N OUT.ppm
//                              frame N (from 0) drawn as the canvas draws it, over the frame's
//                              background colour
//   gifprobe export IN OUT [LEVEL]
//                              IN read as a document and exported to OUT as the export command does
//                              (LEVEL 0, 1 or 2; 0 when left out); prints both sizes, and the peak
//                              memory the export took beyond the document where Linux tells it
//
// On failure it prints "gifprobe: PATH: error CODE: message" on stderr, PATH the file it was reading
// or writing (left out when the fault is an argument's), and exits with 1. Each command is one
// function in the table at the end; a new command is a new row.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/gif/QvGIFOptimize.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "tools/probe/ProbeFailure.h"

namespace {

QvFileLocation LocationOf(const char* path, bool mustExist) {
  FSSpec spec{};
  const OSErr err = FSSpecFromPath(path, &spec);
  if (err != noErr && !(err == fnfErr && !mustExist)) QV_THROW_OS(QvTranslateFileOSErr(err), err);
  return QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation();
}

// Closes a file after a failure; the first error is the one reported.
void CloseAfterFailure(QvGIFFile& file) {
  if (!file.IsOpen()) return;
  try {
    file.Close();
  } catch (...) {
    // The first error is the one reported.
  }
}

// A GIF file read whole: its global record and every frame with its record.
struct Animation {
  u32 width = 0;
  u32 height = 0;
  std::unique_ptr<QvGIFGlobalInfo> global;
  std::vector<std::unique_ptr<QvIndexedImage>> frames;
};

const QvGIFFrameInfo& RecordOf(const QvIndexedImage& image) {
  const auto* record = dynamic_cast<const QvGIFFrameInfo*>(image.GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return *record;
}

// Reads the file, handing the header (frame null) and then each frame to onFrame as it arrives, so a
// failure shows what came before it. The frames are kept only when asked.
template <class OnFrame>
Animation ReadAnimation(const char* path, bool keep, OnFrame onFrame) {
  return probe::OnFile(path, [&] {
    Animation animation;
    QvGIFFile file(LocationOf(path, true));
    try {
      file.Open(QvFile::kRead, 1, 0);
      animation.width = file.GetGlobalWidth();
      animation.height = file.GetGlobalHeight();
      animation.global.reset(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
      onFrame(animation, nullptr);
      for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) {
        std::unique_ptr<QvIndexedImage> image(static_cast<QvIndexedImage*>(file.ReadNextFrame()));
        onFrame(animation, image.get());
        if (keep) animation.frames.push_back(std::move(image));
      }
      file.Close();
    } catch (...) {
      CloseAfterFailure(file);
      throw;
    }
    return animation;
  });
}

Animation ReadAnimation(const char* path) {
  return ReadAnimation(path, true, [](const Animation&, const QvIndexedImage*) {});
}

int Info(char** args) {
  u32 index = 0;
  ReadAnimation(args[0], false, [&](const Animation& a, const QvIndexedImage* frame) {
    if (!frame) {
      const QvGIFGlobalInfo& g = *a.global;
      std::printf("screen=%ux%u version=%s global=%u bg=%u loop=%u count=%u comments=%u\n", a.width, a.height,
                  g.mVersion ? "89a" : "87a", g.mGlobalCTFlag ? g.mGlobalCT.GetTableSize() : 0u,
                  unsigned(g.mBackgroundIndex), unsigned(g.mLoopingFlag), unsigned(g.mLoopCount),
                  g.mComments.GetCount());
      return;
    }
    const QvGIFFrameInfo& r = RecordOf(*frame);
    std::printf(
        "frame=%u left=%u top=%u size=%ux%u local=%u interlace=%u gc=%u delay=%u disposal=%u user=%u "
        "transparent=%u index=%u\n",
        index++, unsigned(r.mLeft), unsigned(r.mTop), unsigned(r.mWidth), unsigned(r.mHeight),
        r.mLocalCTFlag ? r.mLocalCT.GetTableSize() : 0u, unsigned(r.mInterlaceFlag), unsigned(r.mHasGraphicControl),
        unsigned(r.mDelay), unsigned(r.mDisposal), unsigned(r.mUserInputFlag), unsigned(r.mTransparencyFlag),
        unsigned(r.mTransparentIndex));
  });
  return 0;
}

void WriteNetpbm(const std::filesystem::path& path, const char* magic, u32 width, u32 height,
                 const std::vector<u8>& bytes) {
  probe::OnFile(path, [&] {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) QV_THROW(kQvErrIO);
    std::fprintf(out, "%s\n%u %u\n255\n", magic, width, height);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) QV_THROW(kQvErrIO);
  });
}

int Pixels(char** args) {
  const std::filesystem::path folder = args[1];
  probe::OnFile(folder, [&] {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) QV_THROW(kQvErrIO);
  });
  u32 index = 0;
  ReadAnimation(args[0], false, [&](const Animation&, const QvIndexedImage* frame) {
    if (!frame) return;
    const u32 w = frame->GetWidth();
    const u32 h = frame->GetHeight();
    std::vector<u8> indices(size_t(w) * h);
    std::vector<u8> colours(indices.size() * 3);
    const QvFullPalette palette(*frame->GetColorTablePtr());
    {
      QvImageLock lock(*frame);
      for (u32 y = 0; y < h; ++y) {
        const u8* row = lock.Pixels() + u64(y) * frame->GetRowBytes();
        std::memcpy(indices.data() + size_t(y) * w, row, w);
        for (u32 x = 0; x < w; ++x) std::memcpy(colours.data() + (size_t(y) * w + x) * 3, palette.rgb + row[x] * 3, 3);
      }
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03u", index++);
    WriteNetpbm(folder / (std::string(name) + ".pgm"), "P5", w, h, indices);
    WriteNetpbm(folder / (std::string(name) + ".ppm"), "P6", w, h, colours);
  });
  return 0;
}

int Time(char** args) {
  char* end = nullptr;
  const unsigned long runs = std::strtoul(args[1], &end, 10);
  if (!end || *end != 0 || runs == 0) QV_THROW(kQvErrParam);
  u64 pixels = 0;
  const auto start = std::chrono::steady_clock::now();
  for (unsigned long i = 0; i < runs; ++i) {
    const Animation a = ReadAnimation(args[0]);
    for (const auto& frame : a.frames) pixels += u64(frame->GetWidth()) * frame->GetHeight();
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%llu %.6f\n", static_cast<unsigned long long>(pixels), seconds.count());
  return 0;
}

int Copy(char** args) {
  Animation a = ReadAnimation(args[0]);
  probe::OnFile(args[1], [&] {
    QvGIFFile file(LocationOf(args[1], false));
    try {
      if (std::filesystem::exists(args[1])) file.Delete();
      file.Create();
      file.SetGlobalSize(a.width, a.height);
      file.SetGlobalInfo(a.global.release());
      file.SetNumberOfFrames(u32(a.frames.size()));
      file.Open(QvFile::kWrite, 1, 0);
      for (const auto& frame : a.frames) file.WriteNextFrame(frame.get(), frame->GetFormatInfo());
      file.Close();
    } catch (...) {
      CloseAfterFailure(file);
      throw;
    }
  });
  return 0;
}

int Render(char** args) {
  char* end = nullptr;
  const unsigned long wanted = std::strtoul(args[1], &end, 10);
  if (!end || *end != 0 || end == args[1]) QV_THROW(kQvErrParam);
  std::unique_ptr<QvGIFFrame> frame;
  unsigned long index = 0;
  ReadAnimation(args[0], false, [&](const Animation&, const QvIndexedImage* image) {
    if (image && index++ == wanted) frame = std::make_unique<QvGIFFrame>(image);
  });
  // Past the last frame.
  if (!frame) QV_THROW(kQvErrParam);

  // The canvas's layout: pad, red, green, blue; the frame's background under its transparent pixels.
  const u32 w = frame->GetWidth();
  const u32 h = frame->GetHeight();
  const QvRGBColor background = frame->GetBackgroundColor();
  std::vector<u8> canvas(size_t(w) * h * 4);
  for (size_t i = 0; i < canvas.size(); i += 4) {
    canvas[i + 1] = background.red;
    canvas[i + 2] = background.green;
    canvas[i + 3] = background.blue;
  }
  frame->DrawGIF(0, QvUnsRect32{0, 0, h, w}, QvUnsPoint32{0, 0}, w * 4, 4, 1, 2, 3, canvas.data());
  std::vector<u8> colours(size_t(w) * h * 3);
  for (size_t p = 0; p < size_t(w) * h; ++p) std::memcpy(colours.data() + p * 3, canvas.data() + p * 4 + 1, 3);
  WriteNetpbm(args[2], "P6", w, h, colours);
  return 0;
}

// The document's background colour: the global table's background entry.
QvRGBColor BackgroundOf(const QvGIFGlobalInfo& global) {
  if (global.mGlobalCTFlag && global.mBackgroundIndex < global.mGlobalCT.GetTableSize())
    return global.mGlobalCT.GetTableColor(global.mBackgroundIndex);
  return QvGIFFrame::kDefaultBackground;
}

// The file read as the document holds it: each frame on the document's background colour. Each frame
// goes into the document as it is read and its decoded image is freed at once, so the document's copy
// is the only one kept.
std::unique_ptr<QvAnimation> ReadDocument(const char* path, QvRGBColor* background) {
  auto document = std::make_unique<QvAnimation>();
  Animation a = ReadAnimation(path, false, [&](const Animation& read, const QvIndexedImage* image) {
    if (!image) {
      *background = BackgroundOf(*read.global);
      document->SetGlobalSize(read.width, read.height);
      return;
    }
    auto frame = std::make_unique<QvGIFFrame>(image);
    frame->SetBackgroundColor(*background);
    document->Append(frame.get(), 0);
    frame.release();
  });
  document->SetFormatInfoPtr(a.global.release());
  return document;
}

// A line of /proc/self/status in bytes (VmRSS: resident now, VmHWM: its peak); 0 when it cannot be read.
u64 ResidentBytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, n) == 0) std::sscanf(line + n, "%llu", &kilobytes);
  std::fclose(status);
  return u64(kilobytes) * 1024;
}

int Export(char** args) {
  u32 level = 0;
  if (args[2]) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(args[2], &end, 10);
    if (!end || *end != 0 || end == args[2] || value > QvGIFOptimize::kMaxLevel) QV_THROW(kQvErrParam);
    level = u32(value);
  }
  QvRGBColor background{};
  std::unique_ptr<QvAnimation> document = ReadDocument(args[0], &background);
  // The export's own memory: the peak resident size is set back to what the document holds now.
  // Pages of the program's code and libraries that the export is the first to run come in as well;
  // they are not memory it holds, and their growth (the file-backed pages, which stay) is taken off.
  const u64 before = ResidentBytes("VmRSS:");
  const u64 filePagesBefore = ResidentBytes("RssFile:");
  std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  const bool reset = clear && std::fputs("5", clear) >= 0;
  if (clear) std::fclose(clear);
  probe::OnFile(args[1], [&] {
    QvGIFFile file(LocationOf(args[1], false));
    bool created = false;
    try {
      if (std::filesystem::exists(args[1])) file.Delete();
      file.Create();
      created = true;
      QvGIFOptimize::Export(document.get(), background, level, file);
    } catch (...) {
      CloseAfterFailure(file);
      try {
        if (created) file.Delete();
      } catch (...) {
        // The first error is the one reported.
      }
      throw;
    }
  });
  const u64 peak = ResidentBytes("VmHWM:");
  const u64 filePagesAfter = ResidentBytes("RssFile:");
  const u64 code = filePagesAfter > filePagesBefore ? filePagesAfter - filePagesBefore : 0;
  if (reset && peak >= before + code)
    std::printf("export_peak_beyond_document=%llu\n", static_cast<unsigned long long>(peak - before - code));
  std::printf("in=%llu out=%llu frames=%u\n", static_cast<unsigned long long>(std::filesystem::file_size(args[0])),
              static_cast<unsigned long long>(std::filesystem::file_size(args[1])), document->GetCount());
  return 0;
}

struct Command {
  const char* name;
  const char* arguments;
  int count;
  int optional;  // arguments that may follow the required ones
  int (*run)(char** args);
};

constexpr Command kCommands[] = {
    {"info", "FILE", 1, 0, Info},
    {"pixels", "FILE DIR", 2, 0, Pixels},
    {"time", "FILE N", 2, 0, Time},
    {"copy", "IN OUT", 2, 0, Copy},
    {"render", "FILE N OUT.ppm", 3, 0, Render},
    {"export", "IN OUT [LEVEL]", 2, 1, Export},
};

int Usage() {
  for (const Command& c : kCommands) std::fprintf(stderr, "usage: gifprobe %s %s\n", c.name, c.arguments);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // argv ends with a null, so an optional argument left out reads as null.
    if (argc - 2 < c.count || argc - 2 > c.count + c.optional) return Usage();
    try {
      return c.run(argv + 2);
    } catch (...) {
      return probe::ReportFailure("gifprobe");
    }
  }
  return Usage();
}
