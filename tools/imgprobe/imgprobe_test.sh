#!/bin/bash
# imgprobe's answers: an image read and written as PPM, and failures reported on stderr with the
# path of the file concerned, exit status 1. Arguments: the imgprobe program and a small BMP image.
set -u
probe=$1
image=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$probe" "$image" "$work/out.ppm") || fail "a readable image exits with $?"
[ -n "$out" ] || fail "nothing printed for a readable image"
[ "$(head -c 2 "$work/out.ppm")" = "P6" ] || fail "no PPM written"

# failure PREFIX ARGS...: exit 1, one line on stderr starting with PREFIX and going on with a
# message.
failure() {
  local prefix=$1
  shift
  "$probe" "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ $status = 1 ] || fail "imgprobe $* exits with $status"
  local line
  line=$(cat "$work/stderr")
  [[ "$line" == "$prefix"?* && "$line" != *$'\n'* ]] || fail "imgprobe $*: stderr holds: $line"
}
printf 'plain text, not an image, long enough for every reader to look at its header\n' >"$work/note.txt"
failure "imgprobe: $work/note.txt: " "$work/note.txt" "$work/x.ppm"
[ "$(cat "$work/stderr")" = "imgprobe: $work/note.txt: no reader accepts the file" ] ||
  fail "a file no reader accepts: $(cat "$work/stderr")"
[ ! -s "$work/stdout" ] || fail "a file no reader accepts is reported on stdout: $(cat "$work/stdout")"
failure "imgprobe: $work/missing.bmp: error 10: " "$work/missing.bmp" "$work/x.ppm"
failure "imgprobe: $work/no-such-folder/x.ppm: error " "$image" "$work/no-such-folder/x.ppm"
failure "imgprobe: $work/missing.psd: error 10: " --layers "$work/missing.psd" "$work"
echo "imgprobe: all checks passed"
