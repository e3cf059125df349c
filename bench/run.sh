#!/bin/sh
# Times whole runs of Enmix, Unmix, Bootmix show and Bootmix check on large
# configuration files against copying the same file, and prints a table of
# medians.
#
#   sh bench/run.sh [LINES ...]       default: 10000 100000 1000000
#
# Needs the default build (cmake --preset default && cmake --build --preset
# default). For each size it generates a file (bench_gencfg), checks once
# that adding a configuration and deleting it again gives the file back, and
# then times RUNS rounds (default 5) of six commands, one after another in
# each round:
#   cp          copy the file (copies without reading it into user space)
#   dd fsync    read the file, write it and sync the copy to disk, as the
#               tools' save does: the floor for a tool that must read the
#               file, and the headline's yardstick
#   Enmix -Q    add a configuration, merging a 1,000-line line file into an
#               existing section
#   Unmix       delete a configuration whose ID stands in a third of the lines
#   Bootmix-show  print the lines of that configuration (to /dev/null)
#   Bootmix-check  print the file's mistakes (to /dev/null)
# For each size it also makes a file of LINES / 25 configurations and as
# many malformed lines (bench_gencfg menu: 40,000 of each for 1,000,000),
# where every configuration and every line is compared with the others,
# and times cp, dd fsync and Bootmix-check on it in the same way.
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

# Times one command; appends "file command seconds kilobytes" to the results.
measure() {
  file=$1 label=$2
  shift 2
  sync
  set -- $("$runner" "$@")
  echo "$file $label $1 $2" >>"$results"
}

# Notes the size and the lines of a file of the results.
describe() {
  echo "$1 size $(wc -c <"$2")" >>"$results"
  echo "$1 lines $(wc -l <"$2")" >>"$results"
}

# check finds mistakes in the file: it prints them and exits with 1.
expect_findings() {
  status=0
  "$bootmix" "-C$1" check >/dev/null || status=$?
  if [ "$status" -ne 1 ]; then
    echo "bench/run.sh: Bootmix check of $1 exited with $status, not 1" >&2
    exit 1
  fi
}

for lines in "$@"; do
  source=$work/config-$lines.cfg
  menu=$work/menu-$lines.cfg
  copy=$work/copy.cfg
  "$gencfg" config "$lines" "$source"
  "$gencfg" menu $((lines / 25)) "$menu"

  # Adding a configuration and deleting it again gives the same bytes.
  cp "$source" "$copy"
  "$enmix" -Q "-C$copy" Xenix 'C:\CONFIG.SYS='"$work/lines.txt" </dev/null >/dev/null
  "$unmix" "-C$copy" Xenix </dev/null >/dev/null
  if ! cmp -s "$source" "$copy"; then
    echo "bench/run.sh: adding and deleting Xenix changed the file of $lines lines" >&2
    exit 1
  fi
  expect_findings "$source"
  expect_findings "$menu"
  # The line file that Enmix -S shares: the first 10,000 lines of Plain
  # DOS in CONFIG.SYS, every tenth of them one the file does not have.
  "$bootmix" "-C$source" show "Plain DOS" 'C:\CONFIG.SYS' | head -n 10000 |
    awk 'NR % 10 == 0 { print "NEW " $0; next } { print }' >"$work/shared.txt"

  round=1
  while [ "$round" -le "$runs" ]; do
    rm -f "$copy"
    measure "config-$lines" cp cp "$source" "$copy"
    rm -f "$copy"
    measure "config-$lines" dd-fsync dd "if=$source" "of=$copy" bs=1M conv=fsync status=none
    cp "$source" "$copy"
    measure "config-$lines" Enmix-Q "$enmix" -Q "-C$copy" Xenix 'C:\CONFIG.SYS='"$work/lines.txt"
    cp "$source" "$copy"
    measure "config-$lines" Enmix-S "$enmix" -Q -S "-C$copy" Xenix 'C:\CONFIG.SYS='"$work/shared.txt"
    cp "$source" "$copy"
    measure "config-$lines" Unmix "$unmix" "-C$copy" "Plain DOS"
    measure "config-$lines" Bootmix-show "$bootmix" "-C$source" show "Plain DOS"
    measure "config-$lines" Bootmix-check "$bootmix" "-C$source" check
    rm -f "$copy"
    measure "menu-$lines" cp cp "$menu" "$copy"
    rm -f "$copy"
    measure "menu-$lines" dd-fsync dd "if=$menu" "of=$copy" bs=1M conv=fsync status=none
    measure "menu-$lines" Bootmix-check "$bootmix" "-C$menu" check
    round=$((round + 1))
  done
  describe "config-$lines" "$source"
  describe "menu-$lines" "$menu"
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
  $2 == "lines" { lines[$1] = $3; next }
  {
    key = $1 " " $2
    times[key] = times[key] " " $3
    if ($4 + 0 > peak[key] + 0) peak[key] = $4
  }
  END {
    commands["config"] = "cp dd-fsync Enmix-Q Enmix-S Unmix Bootmix-show Bootmix-check"
    commands["menu"] = "cp dd-fsync Bootmix-check"
    printf "Median of %d runs; peak memory is the largest of the runs. The menu file of a size\n", runs
    printf "holds LINES / 25 configurations and as many malformed lines.\n\n"
    printf "%9s %-6s %7s  %-13s %9s %10s %7s %9s %9s %7s\n", "lines", "file", "MB", "command", "median s", "x dd-fsync", "x cp", "us/line", "peak MB", "x file"
    for (i = 1; i <= count; i++) {
      file = order[i]
      split(file, part, "-")
      cp = median(file " cp"); dd = median(file " dd-fsync")
      n = split(commands[part[1]], names, " ")
      for (c = 1; c <= n; c++) {
        key = file " " names[c]
        m = median(key)
        med[key] = m
        printf "%9d %-6s %7.1f  %-13s %9.4f %10.2f %7.2f %9.3f %9.1f %7.2f\n", lines[file], part[1], size[file] / 1e6, names[c],
               m, m / dd, m / cp, m / lines[file] * 1e6, peak[key] / 1024, peak[key] * 1024 / size[file]
      }
    }
    if (!(("config-1000000 cp") in med) || !(("config-100000 cp") in med)) exit
    printf "\nTargets (1,000,000 lines; the menu file of 40,000 configurations):\n"
    split("config Enmix-Q config Enmix-S config Unmix config Bootmix-show config Bootmix-check menu Bootmix-check", targets, " ")
    for (t = 1; t < 12; t += 2) {
      big = targets[t] "-1000000"; small = targets[t] "-100000"; name = targets[t + 1]
      ratio = med[big " " name] / med[big " dd-fsync"]
      printf "  %-6s %-13s %5.2f x dd-fsync (at most 4: %s)", targets[t], name, ratio, ratio <= 4 ? "met" : "NOT met"
      growth = (med[big " " name] / lines[big]) / (med[small " " name] / lines[small])
      printf "; time per line %.2f x that at 100,000 (at most 1.1: %s)", growth, growth <= 1.1 ? "met" : "NOT met"
      mem = peak[big " " name] * 1024 / size[big]
      printf "; peak %.2f x file (at most 2.5: %s)\n", mem, mem <= 2.5 ? "met" : "NOT met"
    }
  }
' "$results"
