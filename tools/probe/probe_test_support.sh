# Sourced by the probes' test scripts: a scratch folder ($work) removed on exit, fail, and failure.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# failure PREFIX PROGRAM ARGS...: the program exits with 1 and writes one line on stderr that starts
# with PREFIX and goes on with a message. What it wrote stays in $work/stdout and $work/stderr.
failure() {
  local prefix=$1
  shift
  "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ $status = 1 ] || fail "$* exits with $status"
  local line
  line=$(cat "$work/stderr")
  [[ "$line" == "$prefix"?* && "$line" != *$'\n'* ]] || fail "$*: stderr holds: $line"
}
