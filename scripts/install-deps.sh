#!/usr/bin/env bash
# Installs the Debian 12 packages Kinoloop needs, only those missing.
#   install-deps.sh            what `make run`, `make test` and `make asan` need: build, run and test
#   install-deps.sh --fuzz     also the fuzzing toolchain (`make fuzz`)
#   install-deps.sh --bench    also the benchmark library and the reference tools (`make bench`)
set -euo pipefail

packages=(
  # toolchain
  cmake g++ make pkg-config
  # a linker several times faster than the default one (the test programs are large)
  mold
  # image codecs
  libpng-dev libtiff-dev libjpeg62-turbo-dev zlib1g-dev
  # host window (and the X shared-memory extension it presents through), text, regions and blits
  libfltk1.3-dev libxext-dev libfreetype-dev fonts-dejavu-core libpixman-1-dev
  # the installed fonts that draw what DejaVu has no glyph for (names in any script)
  libfontconfig-dev
  # movie files
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # resource compiler
  libyaml-cpp-dev
  # tests (and the check of the application's include cycles)
  libgtest-dev libgmock-dev python3
  # a small font with Chinese and Japanese glyphs, for the tests of names in those scripts
  fonts-wqy-microhei
  # the tests of the real window: a virtual display, and real X input for the end-to-end run
  xvfb xauth xdotool
)

# make fuzz: clang with its libFuzzer runtime.
fuzz_packages=(
  clang libclang-rt-14-dev
)

# make bench (bench/ only), one line per purpose.
bench_packages=(
  # the benchmark library
  libbenchmark-dev
  # reference decoder and encoder for the GIF benchmarks
  libgif-dev
  # reference optimisers of the export benchmark
  gifsicle imagemagick
  # the peak memory of each side of the export benchmark
  time
  # reference quantiser of the quantiser benchmark (Pillow's fast octree)
  python3-pil
)

for option in "$@"; do
  case "$option" in
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    --bench) packages+=("${bench_packages[@]}") ;;
    *)
      echo "usage: install-deps.sh [--fuzz] [--bench]" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "install-deps: these packages are missing and I am not root (no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
