#!/bin/bash
# include-cycles.py on a small tree of the application's shape: a document, its command table, the
# rows (a source with no header of its own, declared by the table's header) and an action. The rows
# count as the table's, so a document that includes the rows, which include the document back, is a
# cycle through the document; handed the table as an interface, it is none. Argument: the source tree.
set -u
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

app="$work/application"
mkdir -p "$app/document" "$app/commands" "$app/actions" "$app/app"
inc() { for h in "$@"; do echo "#include \"application/$h\""; done; }
inc document/KLCommandTable.h >"$app/document/CGIFDoc.h"
inc document/CGIFDoc.h >"$app/document/CGIFDoc.cpp"
echo "class KLCommandTable;" >"$app/document/KLCommandTable.h"
echo "// KLEditCommands(), KLDocKeys.cpp" >"$app/commands/KLDocCommand.h"
inc commands/KLDocCommand.h document/KLCommandTable.h >"$app/commands/KLDocCommandTable.cpp"
inc commands/KLDocCommand.h actions/CCutAction.h document/CGIFDoc.h >"$app/commands/KLEditCommands.cpp"
inc commands/KLDocCommand.h document/CGIFDoc.h >"$app/commands/KLDocKeys.cpp"
inc document/CGIFDoc.h >"$app/actions/CCutAction.h"
inc app/KLStart.h commands/KLDocCommand.h >"$app/app/KLStart.cpp"
touch "$app/app/KLStart.h"

check() { python3 "$tree/scripts/include-cycles.py" --tree "$work" --max-cycle 20 --actions-free --document-free \
            --folder-rules >"$work/out" 2>&1; }

check || fail "the document handed its table makes a cycle: $(cat "$work/out")"
grep -qx "no include cycle" "$work/out" || fail "expected no cycle: $(cat "$work/out")"

# The document looks its rows up itself: the rows' sources make the cycle.
inc document/KLCommandTable.h commands/KLDocCommand.h >"$app/document/CGIFDoc.h"
check && fail "a document that includes its rows passed: $(cat "$work/out")"
grep -q "^3 classes (actions, commands, document): CCutAction CGIFDoc KLDocCommand$" "$work/out" ||
  fail "the rows were not counted as their table's: $(cat "$work/out")"
grep -q "a cycle runs through the document: CGIFDoc" "$work/out" || fail "no word of the document: $(cat "$work/out")"
grep -q "application/document/CGIFDoc.h includes from application/commands/" "$work/out" ||
  fail "the folder rule was not applied: $(cat "$work/out")"
echo "ok"
