#!/usr/bin/env bash
# run-fuzz.sh FUZZER SEEDS WORK SECONDS [libFuzzer options...]
# Runs one fuzz target for SECONDS from the seed corpus SEEDS. New inputs go to WORK/corpus and
# crashing ones to WORK/artifacts, never into the source tree. A target's own libFuzzer options,
# one a line, are in <target>.options beside this script (for example plist_fuzz.options); those
# given here come after them and so win.
set -euo pipefail
fuzzer=$1
seeds=$2
work=$3
seconds=$4
shift 4
mkdir -p "$work/corpus" "$work/artifacts"
corpora=("$work/corpus")
[ -d "$seeds" ] && corpora+=("$seeds")
own=()
options="$(dirname "$0")/$(basename "$fuzzer").options"
if [ -f "$options" ]; then
  while read -r option || [ -n "$option" ]; do
    [[ -z "$option" || "$option" == \#* ]] || own+=("$option")
  done <"$options"
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "${own[@]}" "$@" "${corpora[@]}"
