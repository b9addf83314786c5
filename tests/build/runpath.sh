#!/usr/bin/env bash
# runpath.sh BUILD-DIR CLOCK
# Fails when an ELF file of the build tree has an empty or relative RUNPATH/RPATH entry, or when
# the clock does not look in $ORIGIN/../lib.
set -uo pipefail
build=$1
clock=$2
command -v readelf >/dev/null || { echo "readelf is missing" >&2; exit 77; }
[ -f "$clock" ] || { echo "$clock is not built"; exit 1; }

# The search path of one ELF file, entries separated by ':' (empty when it has none).
search_path() {
  readelf -d "$1" 2>/dev/null | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p' | head -n 1
}

status=0
checked=0
while IFS= read -r -d '' file; do
  head -c 4 "$file" 2>/dev/null | grep -q 'ELF' || continue
  checked=$((checked + 1))
  path=$(search_path "$file")
  readelf -d "$file" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)' || continue
  # Every ':'-separated field counts, so a leading, trailing or doubled ':' is an empty entry.
  entries=()
  rest=$path
  while :; do
    entries+=("${rest%%:*}")
    [[ $rest == *:* ]] || break
    rest=${rest#*:}
  done
  for entry in "${entries[@]}"; do
    case "$entry" in
      /*) ;;
      '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      '') echo "$file: empty search path entry in [$path]"; status=1 ;;
      *) echo "$file: relative search path entry '$entry' in [$path]"; status=1 ;;
    esac
  done
done < <(find "$build" -path '*/CMakeFiles' -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print0)

if [ "$checked" -eq 0 ]; then
  echo "no ELF files found under $build"
  exit 1
fi

clock_path=$(search_path "$clock")
case ":$clock_path:" in
  *':$ORIGIN/../lib:'*) ;;
  *) echo "$clock: search path [$clock_path] lacks \$ORIGIN/../lib"; status=1 ;;
esac
[ "$status" -eq 0 ] && echo "checked $checked ELF files"
exit "$status"
