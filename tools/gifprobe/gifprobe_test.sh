#!/bin/bash
# gifprobe over a small animation: every command's output, the round trip through copy, and the
# failure form. Arguments: the gifprobe program and the animation.
set -u
probe=$1
gif=$2
source "$(dirname "$0")/../probe/probe_test_support.sh"

info=$("$probe" info "$gif") || fail "info exits with $?"
expected='screen=4x4 version=89a global=16 bg=3 loop=1 count=0 comments=1
frame=0 left=0 top=0 size=4x4 local=0 interlace=0 gc=1 delay=10 disposal=2 user=0 transparent=1 index=5
frame=1 left=1 top=1 size=3x3 local=16 interlace=1 gc=1 delay=20 disposal=3 user=1 transparent=0 index=0'
[ "$info" = "$expected" ] || fail "info printed: $info"

"$probe" pixels "$gif" "$work/px" || fail "pixels exits with $?"
# Frame 1 is interlaced: its rows come back in display order.
printf 'P5\n3 3\n255\n\001\002\003\007\010\011\004\005\006' | cmp -s - "$work/px/frame-001.pgm" || fail "frame-001.pgm"
[ "$(head -c 11 "$work/px/frame-000.ppm")" = "$(printf 'P6\n4 4\n255')" ] || fail "frame-000.ppm header"
[ "$(stat -c %s "$work/px/frame-000.ppm")" = $((11 + 4 * 4 * 3)) ] || fail "frame-000.ppm size"

"$probe" copy "$gif" "$work/copy.gif" || fail "copy exits with $?"
[ "$("$probe" info "$work/copy.gif")" = "$expected" ] || fail "the copy reads differently"
"$probe" pixels "$work/copy.gif" "$work/px2" || fail "pixels of the copy"
diff -r "$work/px" "$work/px2" >/dev/null || fail "the copy's pixels differ"

read -r pixels seconds <<<"$("$probe" time "$gif" 3)" || fail "time exits with $?"
[ "$pixels" = $((3 * (16 + 9))) ] || fail "time counted $pixels pixels"

# Failures go to stderr, naming the file the probe was reading or writing, and exit with 1.
head -c 40 "$gif" >"$work/cut.gif"
failure "gifprobe: $work/cut.gif: error 18: " "$probe" info "$work/cut.gif"
failure "gifprobe: $work/missing.gif: error 10: " "$probe" info "$work/missing.gif"
failure "gifprobe: $work/missing.gif: error 10: " "$probe" copy "$work/missing.gif" "$work/c.gif"
failure "gifprobe: $work/no-such-folder/out.gif: error 13: " "$probe" export "$gif" "$work/no-such-folder/out.gif"
failure "gifprobe: $work/no-such-folder/out.gif: error 13: " "$probe" copy "$gif" "$work/no-such-folder/out.gif"
failure "gifprobe: $work/cut.gif/px: error " "$probe" pixels "$gif" "$work/cut.gif/px"
failure "gifprobe: error 21: " "$probe" export "$gif" "$work/e.gif" 9
echo "gifprobe: all checks passed"
