// Inserting harvesters.png into a document as a new frame with a local palette of 256 colours and
// error diffusion (the image file import, as the multi-file import command runs it: the file read,
// the palette made, the image remapped, the frame inserted), side by side with ImageMagick's
// `convert harvesters.png -colors 256` on the same image.
//
// Our side runs in this process on the application started headless; ImageMagick's runs as a whole
// program (reading the PNG, reducing it and writing a PPM to a temporary folder), so its time also
// holds the start of a process. The row's time is ours; the counters give ImageMagick's median
// milliseconds over the same number of rounds, and the PSNR of each result against the source image
// (both read back as RGB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HeadlessApp.h"
#include "application/actions/CKLImportPTX.h"
#include "application/app/CKinoloopApp.h"
#include "application/document/CGIFDoc.h"
#include "lattice_lib/VFile.h"
#include "platform/framework/LArray.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

namespace fs = std::filesystem;

#ifndef KINO_CONVERT
#define KINO_CONVERT "/usr/bin/convert"
#endif
constexpr const char* kConvert = KINO_CONVERT;

const std::string kImage = std::string(KINO_BENCH_DATA) + "/harvesters.png";

// Pixels as R, G, B bytes, rows packed.
struct RGB {
  u32 width = 0, height = 0;
  std::vector<u8> pixels;
};

RGB FromImage(const QvImage* image) {
  std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(image, nullptr));
  RGB out{rgb->GetWidth(), rgb->GetHeight(), {}};
  QvImageLock lock(*rgb);
  for (u32 y = 0; y < out.height; ++y) {
    const u8* row = lock.Pixels() + u64(y) * rgb->GetRowBytes();
    out.pixels.insert(out.pixels.end(), row, row + 3 * out.width);
  }
  return out;
}

// A binary PPM (P6, maximum 255) as ImageMagick writes it; empty when it is anything else.
RGB ReadPPM(const std::string& path) {
  RGB out;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return out;
  unsigned w = 0, h = 0, max = 0;
  if (std::fscanf(in, "P6 %u %u %u", &w, &h, &max) == 3 && max == 255 && std::fgetc(in) != EOF) {
    out.pixels.resize(size_t(w) * h * 3);
    if (std::fread(out.pixels.data(), 1, out.pixels.size(), in) == out.pixels.size()) {
      out.width = w;
      out.height = h;
    } else {
      out.pixels.clear();
    }
  }
  std::fclose(in);
  return out;
}

double Psnr(const RGB& a, const RGB& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = double(a.pixels[i]) - double(b.pixels[i]);
    sum += d * d;
  }
  const double mse = sum / double(a.pixels.size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

QvImage* ReadSource() {
  FSSpec spec{};
  FSSpecFromPath(kImage.c_str(), &spec);
  QvImgFmtGlobalInfo* global = nullptr;
  QvImage* image = ReadImage(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), 0).GetLocation(), &global);
  delete global;
  return image;
}

void SetPref(const char (&key)[5], i32 value) { CKinoloopApp::SetPref(FourCC(key), &value, sizeof value); }

void InsertHarvesters(benchmark::State& state) {
  if (!fs::exists(kImage)) {
    state.SkipWithError(("missing " + kImage).c_str());
    return;
  }
  bench::HeadlessApp& app = bench::App();
  // A local palette of 256 colours made from the image, error diffusion, no dialogs.
  SetPref("sqdi", 0);
  SetPref("sldi", 0);
  SetPref("pal1", 1);
  SetPref("pal2", 0);
  SetPref("bitd", 8);
  SetPref("dthr", 1);
  SetPref("dtra", 0);
  const std::unique_ptr<QvImage> source(ReadSource());
  const RGB reference = FromImage(source.get());

  double psnr = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* doc = new CGIFDoc(app.App(), nullptr);
    auto* files = new LArray(sizeof(FSSpec));
    FSSpec spec{};
    FSSpecFromPath(kImage.c_str(), &spec);
    files->AddItem(&spec);
    auto* action = new CKLImportPTX(files, CQvKLAction::kActionStringsID, CKLImportPTX::kItem, doc);
    state.ResumeTiming();
    action->InsertFrames();
    state.PauseTiming();
    if (action->ShouldPost() == 0 || doc->GetAnimPtr()->GetCount() != 1) {
      state.SkipWithError("the insertion failed");
    } else {
      psnr = Psnr(reference, FromImage(static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(0))->GetImagePtr()));
    }
    delete action;
    delete doc;
    state.ResumeTiming();
  }
  state.counters["psnr_dB"] = psnr;

  if (!bench::Installed(kConvert)) {
    std::fprintf(stderr, "%s is not installed: no side-by-side figures\n", kConvert);
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("kino_bench_insert_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string out = (folder / "harvesters.ppm").string();
  std::vector<double> ms;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const bench::Timed timed = bench::RunTimed({kConvert, kImage, "-colors", "256", out});
    if (!timed.ok) break;
    ms.push_back(timed.seconds * 1000.0);
  }
  if (!ms.empty()) {
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["convert_ms"] = ms[ms.size() / 2];
    state.counters["convert_psnr_dB"] = Psnr(reference, ReadPPM(out));
  }
  fs::remove_all(folder);
}
BENCHMARK(InsertHarvesters)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
