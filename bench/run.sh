#!/bin/sh
# Times whole runs of Enmix, Unmix and Bootmix show on large configuration
# files against copying the same file, and prints a table of medians.
#
#   sh bench/run.sh [LINES ...]       default: 10000 100000 1000000
#
# Needs the default build (cmake --preset default && cmake --build --preset
# default). For each size it generates a file (bench_gencfg), checks once
# that adding a configuration and deleting it again gives the file back, and
# then times RUNS rounds (default 5) of five commands, one after another in
# each round:
#   cp          copy the file (copies without reading it into user space)
#   dd fsync    read the file, write it and sync the copy to disk, as the
#               tools' save does: the floor for a tool that must read the
#               file, and the headline's yardstick
#   Enmix -Q    add a configuration, merging a 1,000-line line file into an
#               existing section
#   Unmix       delete a configuration whose ID stands in a third of the lines
#   Bootmix-show  print the lines of that configuration (to /dev/null)
# Every tool run works on a fresh copy of the file. The work files live in
# BENCH_DIR (default build/bench-work), on the disk the build is on. With
# both 100000 and 1000000 among the sizes, the targets follow the table.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=${BENCH_DIR:-$build/bench-work}
runs=${RUNS:-5}
[ $# -gt 0 ] || set -- 10000 100000 1000000

gencfg=$build/bench/bench_gencfg
runner=$build/bench/bench_runner
enmix=$build/add-tool/Enmix
unmix=$build/delete-tool/Unmix
bootmix=$build/boot-tool/Bootmix
for program in "$gencfg" "$runner" "$enmix" "$unmix" "$bootmix"; do
  if [ ! -x "$program" ]; then
    echo "bench/run.sh: $program is missing; build first: cmake --preset default && cmake --build --preset default" >&2
    exit 1
  fi
done

mkdir -p "$work"
results=$work/results
: >"$results"
"$gencfg" lines 1000 "$work/lines.txt"

# Times one command; appends "lines command seconds kilobytes" to the results.
measure() {
  lines=$1 label=$2
  shift 2
  sync
  set -- $("$runner" "$@")
  echo "$lines $label $1 $2" >>"$results"
}

for lines in "$@"; do
  source=$work/config-$lines.cfg
  copy=$work/copy.cfg
  "$gencfg" config "$lines" "$source"

  # Adding a configuration and deleting it again gives the same bytes.
  cp "$source" "$copy"
  "$enmix" -Q "-C$copy" Xenix 'C:\CONFIG.SYS='"$work/lines.txt" </dev/null >/dev/null
  "$unmix" "-C$copy" Xenix </dev/null >/dev/null
  if ! cmp -s "$source" "$copy"; then
    echo "bench/run.sh: adding and deleting Xenix changed the file of $lines lines" >&2
    exit 1
  fi

  round=1
  while [ "$round" -le "$runs" ]; do
    rm -f "$copy"
    measure "$lines" cp cp "$source" "$copy"
    rm -f "$copy"
    measure "$lines" dd-fsync dd "if=$source" "of=$copy" bs=1M conv=fsync status=none
    cp "$source" "$copy"
    measure "$lines" Enmix-Q "$enmix" -Q "-C$copy" Xenix 'C:\CONFIG.SYS='"$work/lines.txt"
    cp "$source" "$copy"
    measure "$lines" Unmix "$unmix" "-C$copy" "Plain DOS"
    measure "$lines" Bootmix-show "$bootmix" "-C$source" show "Plain DOS"
    round=$((round + 1))
  done
  echo "$lines size $(wc -c <"$source")" >>"$results"
done
rm -f "$work/copy.cfg"

awk -v runs="$runs" '
  function median(key,   n, i, j, v, t) {
    n = split(times[key], v, " ")
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }
  $2 == "size" { size[$1] = $3; if (!($1 in seen)) { order[++count] = $1; seen[$1] = 1 }; next }
  {
    key = $1 " " $2
    times[key] = times[key] " " $3
    if ($4 + 0 > peak[key] + 0) peak[key] = $4
  }
  END {
    printf "Median of %d runs; peak memory is the largest of the runs.\n\n", runs
    printf "%9s %8s  %-12s %9s %10s %7s %9s %9s %7s\n", "lines", "file MB", "command", "median s", "x dd-fsync", "x cp", "us/line", "peak MB", "x file"
    split("cp dd-fsync Enmix-Q Unmix Bootmix-show", commands, " ")
    for (i = 1; i <= count; i++) {
      lines = order[i]
      cp = median(lines " cp"); dd = median(lines " dd-fsync")
      for (c = 1; c <= 5; c++) {
        key = lines " " commands[c]
        m = median(key)
        med[key] = m
        printf "%9d %8.1f  %-12s %9.4f %10.2f %7.2f %9.3f %9.1f %7.2f\n", lines, size[lines] / 1e6, commands[c], m, m / dd, m / cp,
               m / lines * 1e6, peak[key] / 1024, peak[key] * 1024 / size[lines]
      }
    }
    if (!(("1000000 cp") in med) || !(("100000 cp") in med)) exit
    printf "\nTargets (1,000,000 lines):\n"
    for (c = 3; c <= 5; c++) {
      name = commands[c]
      big = med["1000000 " name]; small = med["100000 " name]
      ratio = big / med["1000000 dd-fsync"]
      printf "  %-12s %5.2f x dd-fsync (at most 4: %s)", name, ratio, ratio <= 4 ? "met" : "NOT met"
      growth = (big / 1000000) / (small / 100000)
      printf "; time per line %.2f x that at 100,000 (at most 1.1: %s)", growth, growth <= 1.1 ? "met" : "NOT met"
      mem = peak["1000000 " name] * 1024 / size[1000000]
      printf "; peak %.2f x file (at most 2.5: %s)\n", mem, mem <= 2.5 ? "met" : "NOT met"
    }
  }
' "$results"
