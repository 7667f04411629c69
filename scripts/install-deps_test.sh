#!/bin/bash
# install-deps.sh on a machine where nothing is installed yet, with dpkg-query, apt-get and id
# stubbed: which packages each option asks for, and that the Makefile's targets pass the options
# their tools need. Argument: the source tree.
set -u
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = update ] && exit 0
shift
for a in "$@"; do case "$a" in -*) ;; *) echo "$a" >>"$APT_LOG" ;; esac; done
STUB
chmod +x "$work/bin/"*

# The packages one run asks apt-get for, one a line.
asked() {
  rm -f "$work/apt.log"
  APT_LOG="$work/apt.log" PATH="$work/bin:$PATH" bash "$tree/scripts/install-deps.sh" "$@" >/dev/null ||
    fail "install-deps.sh $* exits with $?"
  cat "$work/apt.log"
}
has() { grep -qx "$2" <<<"$1"; }

fuzz_tools="clang libclang-rt-14-dev"
bench_tools="libbenchmark-dev libgif-dev gifsicle imagemagick time python3-pil"

plain=$(asked)
for p in g++ cmake mold libgtest-dev libgmock-dev python3 libyaml-cpp-dev libfontconfig-dev fonts-wqy-microhei xvfb xauth xdotool; do
  has "$plain" "$p" || fail "the default set lacks $p"
done
for p in $fuzz_tools $bench_tools; do
  has "$plain" "$p" && fail "the default set installs $p"
done
# The program links the system's shared libraries: the development packages of the libraries the
# window toolkit itself uses come with it, none is asked for by name.
for p in libxft-dev libxrandr-dev libxcb1-dev libbrotli-dev libexpat1-dev libbsd-dev libmd-dev; do
  has "$plain" "$p" && fail "the default set installs $p, which nothing builds against"
done

fuzz=$(asked --fuzz)
for p in xvfb $fuzz_tools; do has "$fuzz" "$p" || fail "--fuzz lacks $p"; done
for p in $bench_tools; do has "$fuzz" "$p" && fail "--fuzz installs $p"; done

bench=$(asked --bench)
for p in xvfb $bench_tools; do has "$bench" "$p" || fail "--bench lacks $p"; done
for p in $fuzz_tools; do has "$bench" "$p" && fail "--bench installs $p"; done

[ "$(asked --fuzz --bench | sort)" = "$( (echo "$fuzz"; echo "$bench") | sort -u)" ] || fail "--fuzz --bench"

APT_LOG=/dev/null PATH="$work/bin:$PATH" bash "$tree/scripts/install-deps.sh" --what >/dev/null 2>&1
[ $? = 2 ] || fail "an unknown option does not exit with 2"

# What each make target runs to install (make -n prints without running).
installs() { make -n -C "$tree" "$1" 2>/dev/null | grep -o 'install-deps.sh[^;&|]*' | sed 's/ *$//' | sort -u; }
for target in run test asan; do
  [ "$(installs $target)" = "install-deps.sh" ] || fail "make $target runs: $(installs $target)"
done
[ "$(installs fuzz)" = "install-deps.sh --fuzz" ] || fail "make fuzz runs: $(installs fuzz)"
[ "$(installs bench)" = "install-deps.sh --bench" ] || fail "make bench runs: $(installs bench)"
echo "install-deps: all checks passed"
