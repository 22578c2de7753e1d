#!/usr/bin/env bash
# Checks how the product reaches GMP: the product libraries call GMP's natural-number layer
# (undefined __gmpn_* symbols), never GMP's integer layer (no __gmpz_* symbol at all), only the
# bindings' object refers to GMP, and exactly one source file includes gmp.h.
# Usage: check_gmp_symbols.sh SOURCE_DIR LIBRARY...
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 SOURCE_DIR LIBRARY..." >&2
  exit 2
fi
source_dir=$1
shift
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

symbols=$(nm -A "$@" 2>/dev/null) || { echo "nm failed on: $*" >&2; exit 2; }

integer_layer=$(grep -E ' __gmpz_' <<<"$symbols")
[ -z "$integer_layer" ] || fail "symbols of GMP's integer layer:"$'\n'"$integer_layer"

natural_layer=$(grep -E ' U __gmpn_' <<<"$symbols")
[ -n "$natural_layer" ] || fail "no undefined __gmpn_* symbol: GMP's natural-number layer is not called"

# Every reference to GMP (__gmp*) comes from the bindings' object file.
outside=$(grep -E ' U __gmp' <<<"$symbols" | grep -v 'gmp_natives\.cpp\.o:')
[ -z "$outside" ] || fail "GMP referred to outside the bindings:"$'\n'"$outside"

includes=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]gmp\.h[>"]' "$source_dir")
count=$(grep -c . <<<"$includes")
[ -n "$includes" ] || count=0
[ "$count" -eq 1 ] || fail "$count files under $source_dir include gmp.h:"$'\n'"$includes"
case "$includes" in
  */arithmetic/gmp_natives.cpp) ;;
  *) fail "gmp.h is included by $includes, not by the bindings" ;;
esac

[ $status -eq 0 ] && echo "GMP symbols and includes: OK ($(wc -l <<<"$natural_layer") undefined __gmpn_* symbols)"
exit $status
