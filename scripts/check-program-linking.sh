#!/bin/bash
# Checks how the program is linked, as a distribution's own programs are: the system's shared
# libraries (named as needed, found on the system, no copy of their code built in, no calls of the
# dynamic loader rerouted), and hardened (position-independent, full RELRO, the stack protector; with
# --fortified the C library's checked functions too, which only an optimised build uses).
# Usage: check-program-linking.sh <program> [--fortified]
set -u
program=$1
fortified=${2:-}
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
dynamic=$(readelf -d -W "$program") || { echo "FAIL: readelf cannot read $program"; exit 1; }
symbols=$(readelf -s -W "$program")
dynsyms=$(readelf --dyn-syms -W "$program")
resolved=$(ldd "$program")

for library in libfltk.so libX11.so libfontconfig.so libfreetype.so libpng16.so libz.so libstdc++.so; do
  grep "(NEEDED)" <<<"$dynamic" | grep -Fq "[$library" || fail "$library is not among the libraries the program needs"
  awk -v l="$library" 'index($1, l) == 1 && $2 == "=>" && $3 ~ /^\/(usr\/)?lib/ { found = 1 } END { exit !found }' \
    <<<"$resolved" || fail "$library is not found on the system: $(grep -F "$library" <<<"$resolved")"
done
grep -q "not found" <<<"$resolved" && fail "libraries not found: $(grep "not found" <<<"$resolved")"

# A function of each library defined in the program itself would be a copy of the library's code.
# (Fl_Window::show() for the window toolkit.)
for function in XOpenDisplay _ZN9Fl_Window4showEv FcInit FT_Init_FreeType png_create_read_struct inflate; do
  awk -v f="$function" '$8 == f && $7 != "UND" { found = 1 } END { exit !found }' <<<"$symbols" &&
    fail "the program holds its own copy of $function"
done
grep -Eq "__(wrap|real)_dl(open|sym|close)" <<<"$symbols" && fail "the program reroutes the dynamic loader's calls"

readelf -h -W "$program" | grep -q "Type:.*DYN" || fail "the program is not position-independent"
grep -Eq "\(FLAGS_1\).*PIE" <<<"$dynamic" || fail "the program is not marked position-independent (PIE)"
grep -Eq "\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW" <<<"$dynamic" || fail "relocations are not all made at start (no BIND_NOW)"
readelf -l -W "$program" | grep -q "GNU_RELRO" || fail "no read-only relocations segment (RELRO)"
grep -q " __stack_chk_fail" <<<"$dynsyms" || fail "no stack protector (__stack_chk_fail)"
if [ "$fortified" = --fortified ]; then
  grep -Eq " __[a-z0-9_]+_chk(@|$)" <<<"$(grep -v __stack_chk_fail <<<"$dynsyms")" ||
    fail "no checked string or memory function (_FORTIFY_SOURCE)"
fi

[ $failed = 0 ] && echo "program linking: all checks passed"
exit $failed
