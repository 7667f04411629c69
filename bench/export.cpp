// The optimised export over the shared animations, side by side with gifsicle -O3 and ImageMagick's
// "-layers Optimize" in the same run. Each input is first made full-frame (every frame the whole
// screen, as a document holds it after editing): by gifsicle --unoptimize when it is installed, else
// by compositing the frames here.
//
// All sides are timed the same way: as whole programs (ours is `gifprobe export`, which reads the
// full-frame file, optimises and writes the result), run as child processes in turn, the order
// rotating from one round to the next, each time the median of the rounds. One row per input: its
// time is ours; the counters give each side's median milliseconds, ours over gifsicle's, each result's
// size, its PSNR against the input's composited frames (99 dB: identical; gifsicle is lossless, so a
// size alone compares unlike things) and the peak memory of each program per pixel-frame of the input
// (one more run each, under GNU time).
//
// Our rows also run the composite check: the full-frame document and our export read back, played
// frame by frame, must agree on every screen pixel within the colour error of the shared palette (the
// largest distance from a document colour to its nearest entry). A ghost or a missing clear shows as
// a larger error and fails the row.
//
// Beside the shared files, two cuts of the long animation made by gifsicle when it is installed: its
// full-frame form scaled 2× (`--scale 2`), and four copies of it one after the other (1,520 full
// frames). For these the export's memory is the figure: `gifprobe export` reports the peak resident
// memory it took beyond the document it read (`beyond doc B`, and over one full frame's bytes as
// `beyond doc frames`); every side's processor time (user and system, from the child's own
// accounting) is given beside its wall time, as the machine may be loaded.
//
// A reference tool that is not installed leaves its rows out, saying so on stderr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/gif/QvGIFOptimize.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

namespace fs = std::filesystem;
using bench::Installed;
using bench::Run;

// Fixed paths, not a search of PATH. ImageMagick's program itself: a wrapper of the same name elsewhere on
// the path may do other things.
#ifndef KINO_GIFSICLE
#define KINO_GIFSICLE "/usr/bin/gifsicle"
#endif
#ifndef KINO_CONVERT
#define KINO_CONVERT "/usr/bin/convert"
#endif
constexpr const char* kGifsicle = KINO_GIFSICLE;
constexpr const char* kConvert = KINO_CONVERT;
// Our side: the probe built with this benchmark.
constexpr const char* kGifprobe = KINO_GIFPROBE;

// GNU time, for the peak memory of a program: a child started from this process would report this
// process's own peak as well, since it is cloned from it before it starts the program.
#ifndef KINO_TIME
#define KINO_TIME "/usr/bin/time"
#endif
constexpr const char* kTime = KINO_TIME;

// The program's peak resident memory in bytes, from one more run under GNU time; 0 when that cannot
// be had.
double PeakBytes(const std::vector<std::string>& args, const std::string& report) {
  if (!Installed(kTime)) return 0;
  std::vector<std::string> timed = {kTime, "-f", "%M", "-o", report};
  timed.insert(timed.end(), args.begin(), args.end());
  if (!Run(timed)) return 0;
  FILE* in = std::fopen(report.c_str(), "r");
  if (!in) return 0;
  double kilobytes = 0;
  const bool read = std::fscanf(in, "%lf", &kilobytes) == 1;
  std::fclose(in);
  return read ? kilobytes * 1024.0 : 0;
}

// One run of a program with its wall and processor seconds; its standard output goes to output
// when given (else it is thrown away).
struct Measured {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;
};

Measured RunMeasured(const std::vector<std::string>& args, const std::string& output = "") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Measured measured;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return measured;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return measured;
  }
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  measured.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return measured;
}

// The bytes after "export_peak_beyond_document=" in gifprobe's output; 0 when it is not there.
double BeyondDocument(const std::string& output) {
  FILE* in = std::fopen(output.c_str(), "r");
  if (!in) return 0;
  char line[256];
  double bytes = 0;
  while (std::fgets(line, sizeof line, in)) std::sscanf(line, "export_peak_beyond_document=%lf", &bytes);
  std::fclose(in);
  return bytes;
}

QvFileLocation LocationOf(const std::string& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation();
}

struct GIF {
  u32 width = 0, height = 0;
  std::unique_ptr<QvGIFGlobalInfo> global;
  std::vector<std::unique_ptr<QvIndexedImage>> frames;
};

GIF Read(const std::string& path) {
  GIF gif;
  QvGIFFile file(LocationOf(path));
  file.Open(QvFile::kRead, 1, 0);
  gif.width = file.GetGlobalWidth();
  gif.height = file.GetGlobalHeight();
  gif.global.reset(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
  for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i)
    gif.frames.emplace_back(static_cast<QvIndexedImage*>(file.ReadNextFrame()));
  file.Close();
  return gif;
}

const QvGIFFrameInfo& RecordOf(const QvIndexedImage& image) {
  return *static_cast<const QvGIFFrameInfo*>(image.GetFormatInfo());
}

QvRGBColor BackgroundOf(const QvGIFGlobalInfo& global) {
  if (global.mGlobalCTFlag && global.mBackgroundIndex < global.mGlobalCT.GetTableSize())
    return global.mGlobalCT.GetTableColor(global.mBackgroundIndex);
  return QvGIFFrame::kDefaultBackground;
}

void Write(const std::string& path, u32 width, u32 height, const QvGIFGlobalInfo& global,
           const std::vector<QvIndexedImage*>& images) {
  fs::remove(path);
  QvGIFFile file(LocationOf(path));
  file.Create();
  file.SetGlobalSize(width, height);
  file.SetGlobalInfo(global.Duplicate());
  file.SetNumberOfFrames(u32(images.size()));
  file.Open(QvFile::kWrite, 1, 0);
  file.SetLength(0);
  for (QvIndexedImage* image : images) file.WriteNextFrame(image, image->GetFormatInfo());
  file.Close();
}

// ---- Playing a file as a viewer does ----

u32 Pack(QvRGBColor c) { return u32(c.red) << 16 | u32(c.green) << 8 | c.blue; }

// A viewer's screen, frame by frame, colours packed as 0xRRGGBB: it starts as the background colour,
// disposal 2 clears the frame's rectangle to it and disposal 3 brings back what lay under the frame.
// Only the screen and what lay under the frame are held, so long animations play in little memory.
class Player {
 public:
  explicit Player(const GIF& gif)
      : mGif(gif), mBackground(Pack(BackgroundOf(*gif.global))), mScreen(size_t(gif.width) * gif.height, mBackground) {}
  size_t Frames() const { return mGif.frames.size(); }
  // The screen after frame f, which must follow the one shown before.
  const std::vector<u32>& Show(size_t f) {
    const GIF& gif = mGif;
    if (f > 0) Dispose(f - 1);
    const QvIndexedImage& image = *gif.frames[f];
    const QvGIFFrameInfo& r = RecordOf(image);
    const QvColorTable& table = *image.GetColorTablePtr();
    const u32 w = image.GetWidth(), h = image.GetHeight();
    if (r.mDisposal == kGIFDisposalPrevious) mUnder = mScreen;
    QvImageLock lock(image);
    for (u32 y = 0; y < h && r.mTop + y < gif.height; ++y)
      for (u32 x = 0; x < w && r.mLeft + x < gif.width; ++x) {
        const u8 p = lock.Pixels()[u64(y) * image.GetRowBytes() + x];
        if (r.mTransparencyFlag && p == r.mTransparentIndex) continue;
        mScreen[size_t(r.mTop + y) * gif.width + r.mLeft + x] = p < table.GetTableSize() ? Pack(table.GetTableColor(p)) : 0;
      }
    return mScreen;
  }

 private:
  void Dispose(size_t f) {
    const GIF& gif = mGif;
    const QvIndexedImage& image = *gif.frames[f];
    const QvGIFFrameInfo& r = RecordOf(image);
    const u32 w = image.GetWidth(), h = image.GetHeight();
    if (r.mDisposal == kGIFDisposalBackground) {
      for (u32 y = 0; y < h && r.mTop + y < gif.height; ++y)
        for (u32 x = 0; x < w && r.mLeft + x < gif.width; ++x)
          mScreen[size_t(r.mTop + y) * gif.width + r.mLeft + x] = mBackground;
    } else if (r.mDisposal == kGIFDisposalPrevious) {
      mScreen = mUnder;
    }
  }

  const GIF& mGif;
  u32 mBackground;
  std::vector<u32> mScreen, mUnder;
};

int Channel(u32 c, int shift) { return int(c >> shift & 0xFF); }

int Distance(u32 a, u32 b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

int SquaredDistance(u32 a, u32 b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += (Channel(a, shift) - Channel(b, shift)) * (Channel(a, shift) - Channel(b, shift));
  return d;
}

struct Check {
  int largest = 0;  // the largest channel difference between document and export on any pixel
  int palette = 0;  // the shared palette's colour error: its largest distance to a document colour
  u64 beyond = 0;   // pixels further off than that from the document's pixel and its row neighbours
  bool sameFrames = false;
};

Check CompareWithExport(const std::string& document, const std::string& exported) {
  const GIF doc = Read(document);
  const GIF out = Read(exported);
  Check check;
  check.sameFrames = doc.frames.size() == out.frames.size() && doc.width == out.width && doc.height == out.height;
  if (!check.sameFrames) return check;
  std::vector<u32> palette;
  for (u32 i = 0; i < out.global->mGlobalCT.GetTableSize(); ++i)
    palette.push_back(Pack(out.global->mGlobalCT.GetTableColor(i)));
  std::map<u32, int> errorOf;
  Player documentColours(doc);
  for (size_t f = 0; f < documentColours.Frames(); ++f)
    for (u32 c : documentColours.Show(f)) {
      if (errorOf.count(c)) continue;
      u32 nearest = c;
      int best = -1;
      for (u32 p : palette) {
        const int d = SquaredDistance(c, p);
        if (best < 0 || d < best) best = d, nearest = p;
      }
      errorOf[c] = Distance(c, nearest);
      check.palette = std::max(check.palette, errorOf[c]);
    }
  // The post-dither may have exchanged a pixel with its left or right neighbour.
  const u32 w = doc.width;
  Player expected(doc), shown(out);
  for (size_t f = 0; f < expected.Frames(); ++f) {
    const std::vector<u32>& e = expected.Show(f);
    const std::vector<u32>& o = shown.Show(f);
    for (size_t p = 0; p < o.size(); ++p) {
      const int d = Distance(e[p], o[p]);
      check.largest = std::max(check.largest, d);
      if (d <= check.palette) continue;
      const bool swapped = (p % w > 0 && Distance(e[p - 1], o[p]) <= check.palette) ||
                           (p % w + 1 < w && Distance(e[p + 1], o[p]) <= check.palette);
      if (!swapped) ++check.beyond;
    }
  }
  return check;
}

// PSNR of the exported file's frames as played against the document's, over every screen pixel of
// every frame; 99 dB when they are identical. 0 when the two do not have the same frames.
double PsnrAgainst(const std::string& document, const std::string& exported) {
  const GIF doc = Read(document);
  const GIF out = Read(exported);
  if (doc.frames.size() != out.frames.size() || doc.width != out.width || doc.height != out.height) return 0;
  double sum = 0, values = 0;
  Player expected(doc), shown(out);
  for (size_t f = 0; f < expected.Frames(); ++f) {
    const std::vector<u32>& e = expected.Show(f);
    const std::vector<u32>& o = shown.Show(f);
    for (size_t p = 0; p < o.size(); ++p) {
      sum += SquaredDistance(e[p], o[p]);
      values += 3;
    }
  }
  if (sum == 0 || values == 0) return 99.0;
  return 10 * std::log10(255.0 * 255.0 / (sum / values));
}

// Without gifsicle: every frame composited onto the screen and written whole, with a table of its
// own colours. False when a screen shows more than 256 colours.
bool CompositeToFullFrames(const std::string& in, const std::string& out) {
  const GIF gif = Read(in);
  std::vector<std::unique_ptr<QvIndexedImage>> images;
  Player player(gif);
  for (size_t f = 0; f < player.Frames(); ++f) {
    const std::vector<u32>& shot = player.Show(f);
    std::vector<u32> colours(shot);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    if (colours.size() > 256) return false;
    QvColorTable table(u32(colours.size()));
    for (u32 i = 0; i < colours.size(); ++i)
      table.SetTableColor(i, u8(colours[i] >> 16), u8(colours[i] >> 8), u8(colours[i]));
    auto image = std::make_unique<QvIndexedImage>(gif.width, gif.height, &table, QvDefaultRowBytesProc, nullptr, 1);
    {
      QvImageLock lock(*image);
      for (u32 y = 0; y < gif.height; ++y)
        for (u32 x = 0; x < gif.width; ++x) {
          const u32 c = shot[size_t(y) * gif.width + x];
          lock.Pixels()[u64(y) * image->GetRowBytes() + x] =
              u8(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin());
        }
    }
    QvGIFFrameInfo record(RecordOf(*gif.frames[f]));
    record.mLeft = record.mTop = 0;
    record.mWidth = u16(gif.width);
    record.mHeight = u16(gif.height);
    record.mLocalCTFlag = 1;
    record.mLocalCT = table;
    record.mInterlaceFlag = 0;
    record.mTransparencyFlag = 0;
    record.mDisposal = kGIFDisposalNone;
    image->SetFormatInfo(record.Duplicate());
    images.push_back(std::move(image));
  }
  std::vector<QvIndexedImage*> raw;
  for (const auto& image : images) raw.push_back(image.get());
  Write(out, gif.width, gif.height, *gif.global, raw);
  return true;
}

// ---- The inputs ----

struct Input {
  std::string name;      // the bench file's name
  std::string original;  // the bench file
  std::string full;      // its full-frame form in the work folder
  u64 originalBytes = 0, fullBytes = 0;
  double pixelFrames = 0;  // the full-frame input's frames times the screen's pixels
  double framePixels = 0;  // one full frame's pixels (its bytes as the document holds it)
  bool cut = false;        // made here from a shared file; compared with gifsicle only
};

fs::path& WorkFolder() {
  static fs::path folder;
  return folder;
}

std::string WorkPath(const std::string& name, const char* what) {
  return (WorkFolder() / (fs::path(name).stem().string() + "." + what + ".gif")).string();
}

std::vector<Input>& Inputs() {
  static std::vector<Input> inputs;
  return inputs;
}

void Prepare() {
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string pattern = base + "/kinoloop-export-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "cannot make a work folder under %s\n", base.c_str());
    return;
  }
  WorkFolder() = pattern;
  std::vector<fs::path> paths;
  if (fs::is_directory(KINO_BENCH_DATA))
    for (const auto& entry : fs::directory_iterator(KINO_BENCH_DATA))
      if (entry.path().extension() == ".gif") paths.push_back(fs::absolute(entry.path()));
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) std::fprintf(stderr, "no GIF files in %s\n", KINO_BENCH_DATA);
  for (const fs::path& p : paths) {
    Input in;
    in.name = p.filename().string();
    in.original = p.string();
    in.full = WorkPath(in.name, "full");
    in.originalBytes = fs::file_size(p);
    bool made = false;
    try {
      made = Installed(kGifsicle) ? Run({kGifsicle, "--unoptimize", in.original, "-o", in.full})
                                  : CompositeToFullFrames(in.original, in.full);
    } catch (const QvErrorCode& e) {
      std::fprintf(stderr, "%s: error %u\n", in.name.c_str(), e.GetErrorCode());
    }
    if (!made) {
      std::fprintf(stderr, "%s: cannot be made full-frame; left out\n", in.name.c_str());
      continue;
    }
    in.fullBytes = fs::file_size(in.full);
    try {
      const GIF full = Read(in.full);
      in.pixelFrames = double(full.frames.size()) * full.width * full.height;
      in.framePixels = double(full.width) * full.height;
    } catch (const QvErrorCode& e) {
      std::fprintf(stderr, "%s: error %u reading its full-frame form; left out\n", in.name.c_str(), e.GetErrorCode());
      continue;
    }
    Inputs().push_back(in);
  }
  // The cuts of the long animation, made from its full-frame form.
  const auto longOne = std::find_if(Inputs().begin(), Inputs().end(),
                                    [](const Input& in) { return in.name == "gifplayer-muybridge.gif"; });
  if (!Installed(kGifsicle) || longOne == Inputs().end()) {
    std::fprintf(stderr, "the cuts of gifplayer-muybridge.gif need gifsicle and the file: left out\n");
    return;
  }
  const Input source = *longOne;
  struct Cut {
    const char* name;
    std::vector<std::string> args;
  };
  const Cut cuts[] = {
      {"gifplayer-muybridge-2x.gif", {kGifsicle, "--unoptimize", "--scale", "2", source.original}},
      {"gifplayer-muybridge-1520.gif", {kGifsicle, "--merge", source.full, source.full, source.full, source.full}},
  };
  for (const Cut& cut : cuts) {
    Input in;
    in.name = cut.name;
    in.cut = true;
    in.full = WorkPath(in.name, "full");
    // The cut is its own original: exporting it stands for exporting the document.
    in.original = in.full;
    std::vector<std::string> args = cut.args;
    args.insert(args.end(), {"-o", in.full});
    if (!Run(args)) {
      std::fprintf(stderr, "%s: cannot be made; left out\n", in.name.c_str());
      continue;
    }
    in.originalBytes = in.fullBytes = fs::file_size(in.full);
    try {
      const GIF full = Read(in.full);
      in.pixelFrames = double(full.frames.size()) * full.width * full.height;
      in.framePixels = double(full.width) * full.height;
    } catch (const QvErrorCode& e) {
      std::fprintf(stderr, "%s: error %u reading it; left out\n", in.name.c_str(), e.GetErrorCode());
      continue;
    }
    Inputs().push_back(in);
  }
}

bool Passes(benchmark::State& state, const Check& check, const char* what) {
  const std::string prefix = std::string("composite check ") + what + ": ";
  if (!check.sameFrames) {
    state.SkipWithError((prefix + "another screen or frame count").c_str());
    return false;
  }
  if (check.beyond) {
    std::fprintf(stderr, "%slargest error %d, palette error %d, %llu pixels beyond\n", prefix.c_str(), check.largest,
                 check.palette, static_cast<unsigned long long>(check.beyond));
    state.SkipWithError((prefix + std::to_string(check.beyond) + " pixels beyond the palette's error").c_str());
    return false;
  }
  return true;
}

// One side of a row: the program line that exports the full-frame input to out.
struct Side {
  std::string name;
  std::string out;
  std::vector<std::string> args;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every side exports the input once per round, in an order that rotates from round to round, so that
// a change of load on the machine falls on all of them alike. The benchmark's own time is ours.
void Export(benchmark::State& state, const Input* in) {
  std::vector<Side> sides;
  sides.push_back({"ours", WorkPath(in->name, "ours"), {}, {}, {}});
  sides.back().args = {kGifprobe, "export", in->full, sides.back().out};
  if (Installed(kGifsicle)) {
    sides.push_back({"gifsicle", WorkPath(in->name, "gifsicle"), {}, {}, {}});
    sides.back().args = {kGifsicle, "-O3", in->full, "-o", sides.back().out};
  }
  // ImageMagick takes minutes over the long cuts: they are compared with gifsicle alone.
  if (Installed(kConvert) && !in->cut) {
    sides.push_back({"imagemagick", WorkPath(in->name, "imagemagick"), {}, {}, {}});
    sides.back().args = {kConvert, in->full, "-layers", "Optimize", sides.back().out};
  }
  size_t round = 0;
  std::vector<double> beyond;
  for (auto _ : state) {
    for (size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(round + k) % sides.size()];
      const bool ours = &side == &sides[0];
      const std::string output = ours ? WorkPath(in->name, "probe") + ".txt" : std::string();
      const Measured timed = RunMeasured(side.args, output);
      if (!timed.ok) {
        state.SkipWithError((side.name + " failed").c_str());
        return;
      }
      side.seconds.push_back(timed.seconds);
      side.cpuSeconds.push_back(timed.cpuSeconds);
      if (ours) {
        state.SetIterationTime(timed.seconds);
        beyond.push_back(BeyondDocument(output));
      }
    }
    ++round;
  }
  state.SetLabel(in->name);
  try {
    const Check check = CompareWithExport(in->full, sides[0].out);
    state.counters["max err"] = check.largest;
    state.counters["palette err"] = check.palette;
    if (!Passes(state, check, "(full-frame)")) return;
    // The original file exported as a document read from it would be: its size against the original
    // is the "never larger than the input" figure.
    const std::string fromOriginal = WorkPath(in->name, "ours-original");
    if (!Run({kGifprobe, "export", in->original, fromOriginal})) {
      state.SkipWithError("ours failed on the original file");
      return;
    }
    if (!Passes(state, CompareWithExport(in->original, fromOriginal), "(original)")) return;
    state.counters["original export x original"] = double(fs::file_size(fromOriginal)) / double(in->originalBytes);
    for (const Side& side : sides) {
      const double bytes = double(fs::file_size(side.out));
      state.counters[side.name + " ms"] = Median(side.seconds) * 1000;
      state.counters[side.name + " cpu ms"] = Median(side.cpuSeconds) * 1000;
      state.counters[side.name + " bytes"] = bytes;
      state.counters[side.name + " dB"] = PsnrAgainst(in->full, side.out);
      const double peak = PeakBytes(side.args, WorkPath(in->name, "time") + ".txt");
      if (peak > 0) state.counters[side.name + " peak B/px"] = peak / in->pixelFrames;
    }
  } catch (const QvErrorCode& e) {
    state.SkipWithError(("error " + std::to_string(e.GetErrorCode())).c_str());
    return;
  }
  state.counters["x original"] = double(fs::file_size(sides[0].out)) / double(in->originalBytes);
  if (!beyond.empty() && Median(beyond) > 0) {
    state.counters["beyond doc B"] = Median(beyond);
    state.counters["beyond doc frames"] = Median(beyond) / in->framePixels;
  }
  if (sides.size() > 1 && sides[1].name == "gifsicle") {
    state.counters["time x gifsicle"] = Median(sides[0].seconds) / Median(sides[1].seconds);
    state.counters["cpu x gifsicle"] = Median(sides[0].cpuSeconds) / Median(sides[1].cpuSeconds);
    state.counters["bytes x gifsicle"] = double(fs::file_size(sides[0].out)) / double(fs::file_size(sides[1].out));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Prepare();
  const bool gifsicle = Installed(kGifsicle);
  const bool convert = Installed(kConvert);
  if (!gifsicle) std::fprintf(stderr, "%s is not installed: its rows are left out\n", kGifsicle);
  if (!convert) std::fprintf(stderr, "%s is not installed: its rows are left out\n", kConvert);
  if (!Installed(kGifprobe)) std::fprintf(stderr, "%s is not built: nothing to measure\n", kGifprobe);
  // Times are wall-clock, each side a whole program; the rounds are fixed so that every side runs
  // as often as the others (KINO_EXPORT_ROUNDS overrides the 9).
  const char* rounds = std::getenv("KINO_EXPORT_ROUNDS");
  const long n = rounds ? std::strtol(rounds, nullptr, 10) : 9;
  for (const Input& in : Inputs()) {
    if (!Installed(kGifprobe)) break;
    benchmark::RegisterBenchmark(("Export/" + in.name).c_str(), Export, &in)
        ->UseManualTime()
        ->Iterations(std::max(1L, n))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!WorkFolder().empty()) {
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
  }
  return 0;
}
