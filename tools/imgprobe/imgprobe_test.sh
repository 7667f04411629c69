#!/bin/bash
# imgprobe's answers: an image read and written as PPM, and failures reported on stderr with the
# path of the file concerned, exit status 1. Arguments: the imgprobe program and a small BMP image.
set -u
probe=$1
image=$2
source "$(dirname "$0")/../probe/probe_test_support.sh"

out=$("$probe" "$image" "$work/out.ppm") || fail "a readable image exits with $?"
[ -n "$out" ] || fail "nothing printed for a readable image"
[ "$(head -c 2 "$work/out.ppm")" = "P6" ] || fail "no PPM written"

printf 'plain text, not an image, long enough for every reader to look at its header\n' >"$work/note.txt"
failure "imgprobe: $work/note.txt: " "$probe" "$work/note.txt" "$work/x.ppm"
[ "$(cat "$work/stderr")" = "imgprobe: $work/note.txt: no reader accepts the file" ] ||
  fail "a file no reader accepts: $(cat "$work/stderr")"
[ ! -s "$work/stdout" ] || fail "a file no reader accepts is reported on stdout: $(cat "$work/stdout")"
failure "imgprobe: $work/missing.bmp: error 10: " "$probe" "$work/missing.bmp" "$work/x.ppm"
failure "imgprobe: $work/no-such-folder/x.ppm: error " "$probe" "$image" "$work/no-such-folder/x.ppm"
failure "imgprobe: $work/missing.psd: error 10: " "$probe" --layers "$work/missing.psd" "$work"
echo "imgprobe: all checks passed"
