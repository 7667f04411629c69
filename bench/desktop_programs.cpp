// What a user meets on the desktop, measured from outside: the real program (`kinoloop` from the
// build) and the reference viewer (`/usr/bin/gifview`, from the gifsicle package) as whole programs
// on one virtual X display (Xvfb), each run a fresh process, the two sides interleaved round by
// round. Rows:
//
// - launch_to_first_frame/<file> (the 380-frame animation, and hat.gif): from starting the program with the file on its command line to
//   the file's first frame being on the display (the screen read back from the X server until a
//   patch of the composited first frame shows). Counters: medians of each side in ms and ours over
//   the viewer's, and the processor time each side had used by then (`…_cpu_ms`, the scheduler's
//   count summed over the threads) with ours over the viewer's and each side's quartiles.
// - open_cost_per_frame: ours for the 380-frame animation and for the same animation twice and four
//   times over (760 and 1,520 frames, made with gifsicle --merge), interleaved; the difference of the
//   medians per frame, in time to the first frame and (cpu_ms_per_frame) in the program's processor
//   time by then, from 380 to 760 frames and (`…_1520`) from 380 to 1,520.
// - playback_pace/<delays>: the 380-frame animation played at its delays (transfer rate "Unlimited")
//   for a while (KINO_BENCH_PLAY_SECONDS, 25 by default); the frame on the display then, against the
//   frame the delays call for: `pace` is the frames shown over the frames due (1 = on time), with
//   the program's processor time over the same while as a share of one core. `file` plays the
//   file's own delays; `1_100s` and `2_100s` the same frames with every delay set to 1 and 2
//   hundredths (gifsicle --delay), shorter than the 1/60 s tick and about as long.
// - idle_cpu/<state>: the program's processor time over KINO_BENCH_IDLE_SECONDS (30 by default) as
//   a share of one core, with a document open and nothing happening, and with an alert open (a
//   damaged GIF on the command line); wakeups_per_second counts how often its main thread was
//   woken in that while (0 when its event loop sleeps until an event).
// - quit_unchanged: from asking the desktop window to close (as the window's close box does) with
//   one unchanged document open until the process has ended, median over the rounds.
// - close_memory: the program's resident memory started with no document, with the 1,520-frame
//   full-frame document (the animation unoptimised, four times over) opened through the chooser, and
//   after closing it; `kept_MB` is what closing did not give back (median, and the largest round).
//
// Rounds: KINO_BENCH_ROUNDS (5 by default). KINO_BENCH_PROGRAM runs another build of the program
// in place of the one built with the benchmark; KINO_BENCH_BEFORE names an earlier build that
// launch_to_first_frame runs as a third side in the same rounds (`before_ms`, `before_cpu_ms`). Every program
// starts with a fresh, empty home folder of the bench's own (HOME and XDG_CONFIG_HOME), so that no
// figure depends on the user's preferences: each run is a first start. Timings on a loaded machine
// are noisy: read them with the load.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDisplayWidth = 1280, kDisplayHeight = 800;
const char* const kViewer = "/usr/bin/gifview";
const char* const kGifsicle = "/usr/bin/gifsicle";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The value a quarter (0.25) or three quarters (0.75) of the way up the sorted values.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t below = size_t(at);
  const double above = below + 1 < v.size() ? v[below + 1] : v[below];
  return v[below] + (above - v[below]) * (at - double(below));
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// ---- the animation as a viewer shows it

struct Animation {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> screens;  // 0xRRGGBB after each frame
  std::vector<int> delays;                     // hundredths
};

Animation Composite(const std::string& path) {
  Animation a;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return a;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return a;
  }
  a.width = gif->SWidth;
  a.height = gif->SHeight;
  const auto colourOf = [](const ColorMapObject* map, int index) -> uint32_t {
    if (!map || index >= map->ColorCount) return 0;
    const GifColorType c = map->Colors[index];
    return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
  };
  const uint32_t background = colourOf(gif->SColorMap, gif->SBackGroundColor);
  std::vector<uint32_t> screen(size_t(a.width) * a.height, background);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    const std::vector<uint32_t> before = screen;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x, sy = d.Top + y;
        const int index = image.RasterBits[size_t(y) * d.Width + x];
        if (index == gcb.TransparentColor || sx >= a.width || sy >= a.height) continue;
        screen[size_t(sy) * a.width + sx] = colourOf(map, index);
      }
    a.screens.push_back(screen);
    a.delays.push_back(gcb.DelayTime);
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
          if (d.Left + x < a.width && d.Top + y < a.height) screen[size_t(d.Top + y) * a.width + d.Left + x] = background;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      screen = before;
    }
  }
  DGifCloseFile(gif, &error);
  return a;
}

// ---- the display, read back

class XScreen {
 public:
  explicit XScreen(const std::string& name) : mDisplay(XOpenDisplay(name.c_str())) {}
  ~XScreen() {
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  bool Open() const { return mDisplay != nullptr; }

  // The whole screen as 0xRRGGBB.
  bool Grab(std::vector<uint32_t>& out) {
    XImage* image = XGetImage(mDisplay, DefaultRootWindow(mDisplay), 0, 0, kDisplayWidth, kDisplayHeight, AllPlanes,
                              ZPixmap);
    if (!image) return false;
    out.resize(size_t(kDisplayWidth) * kDisplayHeight);
    // The usual 24-bit layout is read in place, so that a look costs the display little time and the
    // first frame is seen soon after it shows; any other goes through Xlib pixel by pixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < kDisplayHeight; ++y) {
      uint32_t* to = &out[size_t(y) * kDisplayWidth];
      if (plain) {
        std::memcpy(to, image->data + size_t(y) * size_t(image->bytes_per_line), size_t(kDisplayWidth) * 4);
        for (int x = 0; x < kDisplayWidth; ++x) to[x] &= 0xFFFFFF;
      } else {
        for (int x = 0; x < kDisplayWidth; ++x) to[x] = XGetPixel(image, x, y) & 0xFFFFFF;
      }
    }
    XDestroyImage(image);
    return true;
  }

  // The top-level window whose name starts with `name`, or 0.
  Window Find(const char* name) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* title = nullptr;
      if (XFetchName(mDisplay, children[i], &title) && title) {
        if (std::strncmp(title, name, std::strlen(name)) == 0) found = children[i];
        XFree(title);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // Asks the window to close, as a window manager does for the close box.
  void RequestClose(Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, window, False, NoEventMask, &e);
    XFlush(mDisplay);
  }

 private:
  Display* mDisplay;
};

struct Place {
  int x = 0, y = 0;  // the animation's top-left on the display
};

// The run of a row of the frame with the most changes of colour: a patch no plain area matches.
struct Key {
  int row = 0, column = 0, length = 0;
};

Key KeyOf(const Animation& a, size_t index) {
  const std::vector<uint32_t>& f = a.screens[index];
  Key best;
  int bestChanges = -1;
  const int length = std::min(48, a.width);
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x + length <= a.width; x += 4) {
      int changes = 0;
      for (int i = 1; i < length; ++i) changes += f[size_t(y) * a.width + x + i] != f[size_t(y) * a.width + x + i - 1];
      if (changes > bestChanges) {
        bestChanges = changes;
        best = {y, x, length};
      }
    }
  return best;
}

// Where the frame shows on the display: its key run matched exactly, then the part of the frame on
// the display matched almost everywhere (an editor may draw marks over a frame's corners).
std::optional<Place> FindFrame(const std::vector<uint32_t>& screen, const Animation& a, size_t index) {
  const std::vector<uint32_t>& f = a.screens[index];
  const Key k = KeyOf(a, index);
  const uint32_t* key = &f[size_t(k.row) * a.width + k.column];
  for (int y = 0; y < kDisplayHeight; ++y) {
    const uint32_t* line = &screen[size_t(y) * kDisplayWidth];
    for (int x = 0; x + k.length <= kDisplayWidth; ++x) {
      if (line[x] != key[0] || !std::equal(key, key + k.length, line + x)) continue;
      const Place p{x - k.column, y - k.row};
      long checked = 0, same = 0;
      for (int fy = 0; fy < a.height; ++fy)
        for (int fx = 0; fx < a.width; ++fx) {
          const int sx = p.x + fx, sy = p.y + fy;
          if (sx < 0 || sy < 0 || sx >= kDisplayWidth || sy >= kDisplayHeight) continue;
          ++checked;
          same += screen[size_t(sy) * kDisplayWidth + sx] == f[size_t(fy) * a.width + fx];
        }
      if (checked * 2 >= long(a.width) * a.height && same >= checked * 97 / 100) return p;
    }
  }
  return std::nullopt;
}

// The frame whose picture the display shows at `p` (sampled), the nearest to `expected` among equals.
int ShownFrame(const std::vector<uint32_t>& screen, const Animation& a, Place p, int expected) {
  int best = -1, bestScore = -1;
  for (size_t i = 0; i < a.screens.size(); ++i) {
    int score = 0;
    for (int y = 0; y < a.height; y += 3)
      for (int x = 0; x < a.width; x += 3) {
        const int sx = p.x + x, sy = p.y + y;
        if (sx < 0 || sy < 0 || sx >= kDisplayWidth || sy >= kDisplayHeight) continue;
        score += screen[size_t(sy) * kDisplayWidth + sx] == a.screens[i][size_t(y) * a.width + x];
      }
    if (score > bestScore || (score == bestScore && std::abs(int(i) - expected) < std::abs(best - expected))) {
      best = int(i);
      bestScore = score;
    }
  }
  return best;
}

// ---- the programs

class Program {
 public:
  // `home` is emptied (made afresh) before the program starts with it as its home folder.
  Program(const std::string& display, std::vector<std::string> args, const fs::path& home) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    fs::create_directories(home / ".config", ignored);
    std::string env = "DISPLAY=" + display;
    std::string path = "PATH=/usr/bin:/bin";
    std::string homeVar = "HOME=" + home.string();
    std::string config = "XDG_CONFIG_HOME=" + (home / ".config").string();
    char* envp[] = {env.data(), path.data(), homeVar.data(), config.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  bool Started() const { return mPid > 0; }

  // Processor time so far, seconds: the scheduler's nanosecond count summed over the process's
  // threads, or user and system time in the kernel's ticks where that count is not kept.
  double CpuSeconds() const {
    double scheduled = 0;
    std::error_code error;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(mPid) + "/task", error)) {
      std::ifstream in(task.path() / "schedstat");
      unsigned long long ns = 0;
      if (!(in >> ns)) {
        scheduled = -1;
        break;
      }
      scheduled += double(ns) / 1e9;
    }
    if (!error && scheduled > 0) return scheduled;
    return TickSeconds();
  }

  // User and system time so far, seconds (whole ticks).
  double TickSeconds() const {
    std::ifstream in("/proc/" + std::to_string(mPid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
      const size_t space = stat.find(' ', at);
      fields.push_back(stat.substr(at, space - at));
      if (space == std::string::npos) break;
      at = space + 1;
    }
    // Fields from the state on: utime and stime are the 12th and 13th.
    if (fields.size() < 13) return 0;
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
  }

  // Its resident memory now, megabytes (VmRSS), or a negative value.
  double ResidentMB() const {
    std::ifstream in("/proc/" + std::to_string(mPid) + "/status");
    std::string line;
    const std::string key = "VmRSS:";
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024;
    }
    return -1;
  }

  // How often its main thread has gone to sleep and been woken so far (voluntary context switches).
  double Wakeups() const {
    std::ifstream in("/proc/" + std::to_string(mPid) + "/status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    }
    return 0;
  }

  // Waits for the process to end by itself: seconds waited, or a negative value after `limit`.
  double WaitForExit(double limit) {
    const auto start = Clock::now();
    while (Seconds(start) < limit) {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        return Seconds(start);
      }
      Sleep(0.001);
    }
    return -1;
  }

 private:
  pid_t mPid = -1;
};

struct Session {
  VirtualDisplay display{kDisplayWidth, kDisplayHeight};
  // KINO_BENCH_PROGRAM measures another build of the program (an earlier one, to compare).
  std::string program = std::getenv("KINO_BENCH_PROGRAM") ? std::getenv("KINO_BENCH_PROGRAM") : KINO_APP_EXE;
  fs::path folder;
  fs::path home;  // the programs' home folder, made afresh for each start
  std::string animation, doubled, quadrupled, damaged, small;
  // The animation with every delay 1 and 2 hundredths of a second.
  std::string fast[2];
  Animation frames, smallFrames;

  Session() {
    folder = fs::temp_directory_path() / ("kinoloop-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    home = folder / "home";
    animation = (fs::path(KINO_BENCH_DATA) / "gifplayer-muybridge.gif").string();
    doubled = (folder / "muybridge-twice.gif").string();
    bench::Run({kGifsicle, "--merge", animation, animation, "-o", doubled});
    quadrupled = (folder / "muybridge-four-times.gif").string();
    bench::Run({kGifsicle, "--merge", animation, animation, animation, animation, "-o", quadrupled});
    for (int d = 1; d <= 2; ++d) {
      fast[d - 1] = (folder / ("muybridge-delay-" + std::to_string(d) + ".gif")).string();
      bench::Run({kGifsicle, "--delay", std::to_string(d), animation, "-o", fast[d - 1]});
    }
    damaged = (folder / "damaged.gif").string();
    std::ofstream(damaged, std::ios::binary) << std::string("GIF89a\x10\x00\x10\x00\xF7\x00\x00", 13)
                                             << std::string(40, '\x5A');
    frames = Composite(animation);
    small = (fs::path(KINO_BENCH_DATA) / "hat.gif").string();
    smallFrames = Composite(small);
  }
  ~Session() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  bool Ready() const { return display.Available() && !frames.screens.empty() && !smallFrames.screens.empty(); }
};

Session& TheSession() {
  static Session session;
  return session;
}

// Starts the program and waits for the first frame of `a`; seconds, or a negative value. `cpu`
// takes the processor time the program had used by then (seconds, in the kernel's ticks).
double LaunchToFirstFrame(Session& s, const std::vector<std::string>& command, const Animation& a,
                          std::unique_ptr<Program>* keep = nullptr, Place* where = nullptr, double* cpu = nullptr) {
  XScreen screen(s.display.Name());
  if (!screen.Open()) return -1;
  std::vector<uint32_t> pixels;
  const auto start = Clock::now();
  auto program = std::make_unique<Program>(s.display.Name(), command, s.home);
  if (!program->Started()) return -1;
  while (Seconds(start) < 60) {
    if (!screen.Grab(pixels)) return -1;
    if (const std::optional<Place> p = FindFrame(pixels, a, 0)) {
      const double seconds = Seconds(start);
      if (cpu) *cpu = program->CpuSeconds();
      if (where) *where = *p;
      if (keep) *keep = std::move(program);
      return seconds;
    }
  }
  return -1;
}

bool Skip(benchmark::State& state, Session& s) {
  if (!s.Ready()) {
    state.SkipWithError("needs Xvfb, the benchmark images and the reference GIF library");
    return true;
  }
  return false;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const bool viewer = bench::Installed(kViewer);
  const int rounds = EnvInt("KINO_BENCH_ROUNDS", 5);
  const std::string& file = state.range(0) == 0 ? s.animation : s.small;
  const Animation& a = state.range(0) == 0 ? s.frames : s.smallFrames;
  // Ours, gifview and, with KINO_BENCH_BEFORE, an earlier build of ours, in the same rounds.
  const char* before = std::getenv("KINO_BENCH_BEFORE");
  const std::vector<std::string> programs{s.program, viewer ? kViewer : "", before ? before : ""};
  std::vector<double> times[3], cpus[3];
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      // The order turns from round to round, so no side always starts on a quiet display.
      for (int k = 0; k < 3; ++k) {
        const int side = (k + r) % 3;
        if (programs[side].empty()) continue;
        double cpu = 0;
        const double t = LaunchToFirstFrame(s, {programs[side], file}, a, nullptr, nullptr, &cpu);
        if (t > 0) {
          times[side].push_back(t * 1000);
          cpus[side].push_back(cpu * 1000);
        }
      }
    }
  }
  const std::vector<double>&ours = times[0], &theirs = times[1], &oursCpu = cpus[0], &theirsCpu = cpus[1];
  state.counters["ours_ms"] = Median(ours);
  state.counters["gifview_ms"] = Median(theirs);
  state.counters["ours_over_gifview"] = theirs.empty() ? 0 : Median(ours) / Median(theirs);
  state.counters["ours_cpu_ms"] = Median(oursCpu);
  state.counters["gifview_cpu_ms"] = Median(theirsCpu);
  state.counters["cpu_over_gifview"] = theirsCpu.empty() ? 0 : Median(oursCpu) / Median(theirsCpu);
  // The spread: the middle half of each side's processor times.
  state.counters["ours_cpu_q1"] = Quantile(oursCpu, 0.25);
  state.counters["ours_cpu_q3"] = Quantile(oursCpu, 0.75);
  state.counters["gifview_cpu_q1"] = Quantile(theirsCpu, 0.25);
  state.counters["gifview_cpu_q3"] = Quantile(theirsCpu, 0.75);
  if (!times[2].empty()) {
    state.counters["before_ms"] = Median(times[2]);
    state.counters["before_cpu_ms"] = Median(cpus[2]);
    state.counters["before_over_gifview"] = theirs.empty() ? 0 : Median(times[2]) / Median(theirs);
    state.counters["before_cpu_over_gifview"] = theirsCpu.empty() ? 0 : Median(cpus[2]) / Median(theirsCpu);
  }
  if (ours.empty()) state.SkipWithError("the program never showed the first frame");
}

void BM_OpenCostPerFrame(benchmark::State& state) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const int rounds = EnvInt("KINO_BENCH_ROUNDS", 5);
  // Once, twice and four times over; the order turns from round to round.
  const std::string* files[3] = {&s.animation, &s.doubled, &s.quadrupled};
  std::vector<double> times[3], cpus[3];
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 3; ++k) {
        const int which = (k + r) % 3;
        double cpu = 0;
        const double t = LaunchToFirstFrame(s, {s.program, *files[which]}, s.frames, nullptr, nullptr, &cpu);
        if (t <= 0) continue;
        times[which].push_back(t * 1000);
        cpus[which].push_back(cpu * 1000);
      }
    }
  }
  const double frames = double(s.frames.screens.size());
  state.counters["frames_380_ms"] = Median(times[0]);
  state.counters["frames_760_ms"] = Median(times[1]);
  state.counters["frames_1520_ms"] = Median(times[2]);
  state.counters["ms_per_frame"] = (Median(times[1]) - Median(times[0])) / frames;
  state.counters["ms_per_frame_1520"] = (Median(times[2]) - Median(times[0])) / (3 * frames);
  // The same from the program's processor time, which a loaded machine disturbs far less.
  state.counters["cpu_ms_per_frame"] = (Median(cpus[1]) - Median(cpus[0])) / frames;
  state.counters["cpu_ms_per_frame_1520"] = (Median(cpus[2]) - Median(cpus[0])) / (3 * frames);
  state.counters["cpu_380_ms"] = Median(cpus[0]);
}

bool FocusAndKey(Session& s, const std::string& key) {
  return bench::Run({"/usr/bin/env", "DISPLAY=" + s.display.Name(), "/usr/bin/xdotool", "search", "--sync",
                     "--onlyvisible", "--name", "Kinoloop", "windowfocus", "--sync", "key", key});
}

void BM_PlaybackPace(benchmark::State& state) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const double seconds = EnvInt("KINO_BENCH_PLAY_SECONDS", 25);
  // 0: the file's own delays; 1 and 2: every delay that many hundredths.
  const int delay = int(state.range(0));
  const std::string& file = delay == 0 ? s.animation : s.fast[delay - 1];
  const std::vector<int> delays = delay == 0 ? s.frames.delays : std::vector<int>(s.frames.delays.size(), delay);
  double pace = 0, cpu = 0, shownFrames = 0, dueFrames = 0;
  for (auto _ : state) {
    std::unique_ptr<Program> program;
    Place where;
    if (LaunchToFirstFrame(s, {s.program, file}, s.frames, &program, &where) < 0) break;
    Sleep(3);  // the frames window's pictures are made after the open
    if (!FocusAndKey(s, "shift+ctrl+p")) break;
    const auto start = Clock::now();
    const double cpuStart = program->CpuSeconds();
    // The frames due by each moment, from the delays.
    const auto dueBy = [&delays](double t) {
      double at = 0;
      int frame = 0;
      for (size_t i = 0;; i = (i + 1) % delays.size()) {
        at += delays[i] / 100.0;
        if (at > t) return frame;
        ++frame;
      }
    };
    // Sampled every second, so that a wrap of the animation is counted.
    XScreen screen(s.display.Name());
    std::vector<uint32_t> pixels;
    int laps = 0, last = 0, shown = 0;
    const int count = int(s.frames.screens.size());
    for (int second = 1; second <= int(seconds); ++second) {
      Sleep(std::max(0.0, second - Seconds(start)));
      const double now = Seconds(start);
      screen.Grab(pixels);
      const int due = dueBy(now);
      const int frame = ShownFrame(pixels, s.frames, where, due % count);
      if (frame < last - count / 2) ++laps;
      last = frame;
      shown = laps * count + frame;
      dueFrames = due;
    }
    cpu = (program->CpuSeconds() - cpuStart) / Seconds(start);
    shownFrames = shown;
    pace = dueFrames > 0 ? shownFrames / dueFrames : 0;
  }
  state.counters["pace"] = pace;
  state.counters["frames_shown"] = shownFrames;
  state.counters["frames_due"] = dueFrames;
  state.counters["cpu_share"] = cpu;
}

void IdleCpu(benchmark::State& state, bool alert) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const double seconds = EnvInt("KINO_BENCH_IDLE_SECONDS", 30);
  double share = -1, wakeups = -1;
  for (auto _ : state) {
    std::unique_ptr<Program> program;
    if (alert) {
      program = std::make_unique<Program>(s.display.Name(), std::vector<std::string>{s.program, s.damaged}, s.home);
      XScreen screen(s.display.Name());
      const auto start = Clock::now();
      while (!screen.Find("Kinoloop") && Seconds(start) < 30) Sleep(0.05);
      Sleep(5);  // the alert comes up once the file has failed to open
    } else {
      if (LaunchToFirstFrame(s, {s.program, s.animation}, s.frames, &program) < 0) break;
      Sleep(5);  // the frames window's pictures are made after the open
    }
    const double cpuStart = program->CpuSeconds(), wakeupsStart = program->Wakeups();
    Sleep(seconds);
    share = (program->CpuSeconds() - cpuStart) / seconds;
    wakeups = (program->Wakeups() - wakeupsStart) / seconds;
  }
  state.counters["cpu_share"] = share;
  state.counters["cpu_seconds"] = share * seconds;
  state.counters["wakeups_per_second"] = wakeups;
}

void BM_IdleWithDocument(benchmark::State& state) { IdleCpu(state, false); }
void BM_IdleWithAlert(benchmark::State& state) { IdleCpu(state, true); }

void BM_QuitUnchanged(benchmark::State& state) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const int rounds = EnvInt("KINO_BENCH_ROUNDS", 5);
  std::vector<double> times;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      std::unique_ptr<Program> program;
      if (LaunchToFirstFrame(s, {s.program, s.animation}, s.frames, &program) < 0) continue;
      Sleep(3);
      XScreen screen(s.display.Name());
      const Window window = screen.Find("Kinoloop");
      if (!window) continue;
      screen.RequestClose(window);
      const double t = program->WaitForExit(30);
      if (t >= 0) times.push_back(t * 1000);
    }
  }
  state.counters["quit_ms"] = Median(times);
  state.counters["rounds"] = double(times.size());
}

// The program's resident memory once it has stopped changing: the same within a megabyte over two
// seconds (or after `limit` seconds).
double SettledResidentMB(const Program& program, double limit) {
  const auto start = Clock::now();
  double last = program.ResidentMB();
  auto steadySince = Clock::now();
  while (Seconds(start) < limit) {
    Sleep(0.25);
    const double now = program.ResidentMB();
    if (std::abs(now - last) > 1) {
      last = now;
      steadySince = Clock::now();
    } else if (Seconds(steadySince) >= 2) {
      break;
    }
  }
  return program.ResidentMB();
}

bool Keys(Session& s, const std::vector<std::string>& keys) {
  std::vector<std::string> command{"/usr/bin/env", "DISPLAY=" + s.display.Name(), "/usr/bin/xdotool", "search",
                                   "--sync", "--onlyvisible", "--name", "Kinoloop", "windowfocus", "--sync"};
  command.insert(command.end(), keys.begin(), keys.end());
  return bench::Run(command);
}

void BM_CloseMemory(benchmark::State& state) {
  Session& s = TheSession();
  if (Skip(state, s)) return;
  const int rounds = EnvInt("KINO_BENCH_ROUNDS", 5);
  // The 380-frame animation full-frame, four times over: 1,520 full frames.
  const std::string full = (s.folder / "muybridge-full.gif").string();
  const std::string document = (s.folder / "muybridge-full-1520.gif").string();
  if (!bench::Run({kGifsicle, "--unoptimize", s.animation, "-o", full}) ||
      !bench::Run({kGifsicle, "--merge", full, full, full, full, "-o", document})) {
    state.SkipWithError("gifsicle could not make the 1,520-frame document");
    return;
  }
  std::vector<double> before, open, closed;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      Program program(s.display.Name(), {s.program}, s.home);
      XScreen screen(s.display.Name());
      const auto start = Clock::now();
      while (screen.Open() && !screen.Find("Kinoloop") && Seconds(start) < 30) Sleep(0.05);
      Sleep(1);
      const double b = SettledResidentMB(program, 30);
      // Opened through the chooser: its path typed in, as a user does.
      if (!Keys(s, {"key", "ctrl+o", "sleep", "1", "key", "Tab", "ctrl+a", "type", document}) ||
          !Keys(s, {"key", "Return"})) {
        continue;
      }
      std::vector<uint32_t> pixels;
      bool shown = false;
      while (!shown && Seconds(start) < 120 && screen.Grab(pixels)) shown = FindFrame(pixels, s.frames, 0).has_value();
      if (!shown) continue;
      const double o = SettledResidentMB(program, 60);  // the frames window's pictures come after
      if (!Keys(s, {"key", "ctrl+w"})) continue;
      const double c = SettledResidentMB(program, 30);
      before.push_back(b);
      open.push_back(o);
      closed.push_back(c);
    }
  }
  state.counters["before_MB"] = Median(before);
  state.counters["open_MB"] = Median(open);
  state.counters["closed_MB"] = Median(closed);
  std::vector<double> kept;
  for (size_t i = 0; i < closed.size(); ++i) kept.push_back(closed[i] - before[i]);
  state.counters["kept_MB"] = Median(kept);
  state.counters["kept_MB_max"] = kept.empty() ? 0 : *std::max_element(kept.begin(), kept.end());
  state.counters["rounds"] = double(kept.size());
  if (kept.empty()) state.SkipWithError("the document never opened and closed");
}

}  // namespace

BENCHMARK(BM_LaunchToFirstFrame)->Name("launch_to_first_frame/gifplayer-muybridge")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstFrame)->Name("launch_to_first_frame/hat")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCostPerFrame)->Name("open_cost_per_frame")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackPace)->Name("playback_pace/file")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackPace)->Name("playback_pace/1_100s")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackPace)->Name("playback_pace/2_100s")->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWithDocument)->Name("idle_cpu/document")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWithAlert)->Name("idle_cpu/alert")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitUnchanged)->Name("quit_unchanged")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseMemory)->Name("close_memory")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
