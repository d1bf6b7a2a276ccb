#!/usr/bin/env bash
# CI: the layers of src/ include, and link, only downwards. Each row of the table names a layer,
# its folders, and the layers it may include; a folder belongs to the longest row prefix that
# matches it (platform/sdl is not platform). tests/, bench/, soak/ and fuzz/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# layer    | folders under src/                          | may include
table='
platform   | platform                                    | platform
sdl        | platform/sdl                                | platform sdl
game       | core traffic devices frontend settings ads  | platform game
content    | content                                     | platform game content
autoplay   | autoplay                                    | platform game content autoplay
app        | app                                         | platform sdl game content autoplay app
'
# Folder pairs inside one layer that must not meet either: what stands on a menu page reads the
# page from core/GlobalVar.h, not from the menu.
forbidden='
devices frontend
'

declare -A layerOf allowed
while IFS='|' read -r layer folders deps; do
  layer=${layer// /}
  [ -n "$layer" ] || continue
  for f in $folders; do layerOf[$f]=$layer; done
  allowed[$layer]=" $(echo $deps) "
done <<<"$table"

layer_of() {  # the layer of a path under src/, by the longest folder prefix
  local path=$1 best="" bestLen=0 f
  for f in "${!layerOf[@]}"; do
    if [[ $path == "$f"/* && ${#f} -gt $bestLen ]]; then best=${layerOf[$f]}; bestLen=${#f}; fi
  done
  echo "$best"
}

failed=0
while IFS= read -r file; do
  rel=${file#src/}
  from=$(layer_of "$rel")
  if [ -z "$from" ]; then
    echo "ci-layers: $file is in no layer: add its folder to the table in $0" >&2
    failed=1
    continue
  fi
  fromDir=${rel%%/*}
  while IFS=: read -r line inc; do
    to=$(layer_of "$inc")
    [ -n "$to" ] || continue  # not a path under src/
    if [[ ${allowed[$from]} != *" $to "* ]]; then
      echo "$file:$line: the $from layer includes \"$inc\" of the $to layer" >&2
      failed=1
    fi
    while read -r a b; do
      [ -n "$a" ] || continue
      if [ "$fromDir" = "$a" ] && [ "${inc%%/*}" = "$b" ]; then
        echo "$file:$line: $a/ includes \"$inc\" of $b/" >&2
        failed=1
      fi
    done <<<"$forbidden"
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(git ls-files 'src/*.h' 'src/*.cpp')

# The libraries link the same way: gw_X links only to the libraries of the layers it may include.
declare -A libLayer=([gw_platform]=platform [gw_sdl]=sdl [gw_game]=game [gw_content]=content
                     [gw_autoplay]=autoplay [gw_app]=app)
while read -r lib deps; do
  from=${libLayer[$lib]:-}
  [ -n "$from" ] || continue
  for d in $deps; do
    to=${libLayer[$d]:-}
    [ -n "$to" ] || continue
    if [[ ${allowed[$from]} != *" $to "* ]]; then
      echo "CMakeLists.txt: $lib links to $d, a layer above it" >&2
      failed=1
    fi
  done
done < <(sed -n 's/^[[:space:]]*target_link_libraries(\(gw_[a-z]*\) \(PUBLIC\|PRIVATE\|INTERFACE\) \([^)]*\)).*/\1 \3/p' CMakeLists.txt)

if [ "$failed" = 0 ]; then echo "ci-layers: every include and link points down the layers"; fi
exit "$failed"
