#!/usr/bin/env bash
# Writes build/screens/index.html: every picture the tests saved, grouped by the first word of its
# name (dialog_, menu_, layout_, ...), for a person to look through in a browser.
set -euo pipefail
dir=${1:-build/screens}
[ -d "$dir" ] || { echo "screens-gallery: no folder $dir" >&2; exit 1; }
cd "$dir"
shopt -s nullglob
pictures=(*.png)
[ ${#pictures[@]} -gt 0 ] || { echo "screens-gallery: no pictures in $dir" >&2; exit 1; }
{
  echo '<!doctype html><meta charset="utf-8"><title>Kinoloop screens</title>'
  echo '<style>body{font:14px sans-serif;background:#ddd}figure{display:inline-block;margin:8px;vertical-align:top}'
  echo 'img{max-width:640px;border:1px solid #888;background:#fff}figcaption{text-align:center}</style>'
  echo "<h1>Kinoloop screens (${#pictures[@]})</h1>"
  group=""
  for p in "${pictures[@]}"; do
    g=${p%%[_-]*}
    g=${g%.png}
    if [ "$g" != "$group" ]; then
      group=$g
      echo "<h2>$group</h2>"
    fi
    echo "<figure><a href=\"$p\"><img src=\"$p\" loading=\"lazy\"></a><figcaption>${p%.png}</figcaption></figure>"
  done
} > index.html
echo "Screens: $(pwd)/index.html (${#pictures[@]} pictures)"
