#!/usr/bin/env bash
# Checks the layering of the sources: a file in src/LAYER includes "OTHER/..." only when OTHER is
# LAYER itself or a layer that LAYER builds on, along the arrows
#   runtime <- memory <- arithmetic <- calculator,  runtime <- toolkit <- calculator.
# Every folder of src/ must be a layer named here, and no include may leave its folder through "..".
# Usage: check_layer_includes.sh SOURCE_DIR
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 SOURCE_DIR" >&2
  exit 2
fi
source_dir=$1

# Each layer with every layer whose headers it may include.
declare -A allowed=(
  [runtime]="runtime"
  [memory]="memory runtime"
  [arithmetic]="arithmetic memory runtime"
  [toolkit]="toolkit runtime"
  [calculator]="calculator arithmetic memory runtime toolkit"
)

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

checked=0
for folder in "$source_dir"/*/; do
  layer=$(basename "$folder")
  if [ -z "${allowed[$layer]+known}" ]; then
    fail "src/$layer is no layer of this check; add it with the layers it may include"
    continue
  fi
  # file:line:path for every #include "path" or <path>.
  while IFS=: read -r file line path; do
    case "$path" in
      ../* | */../* | /*)
        fail "$file:$line: #include \"$path\" leaves the folder"
        continue
        ;;
      */*) ;;
      *) continue ;;
    esac
    target=${path%%/*}
    [ -n "${allowed[$target]+known}" ] || continue
    checked=$((checked + 1))
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *) fail "$file:$line: $layer includes \"$path\"; $layer may include only: ${allowed[$layer]}" ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$folder" |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1:\2:\3/')
done

[ $status -eq 0 ] && echo "Layer includes: OK ($checked includes of layer headers checked)"
exit $status
