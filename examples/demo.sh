#!/bin/sh
# Bootmix in one minute: adds a configuration to a copy of the example
# file with Enmix, shows what changed, and deletes it again with Unmix.
# The tracked examples are never changed: everything happens in a scratch
# directory that is removed at the end.
#
#   sh examples/demo.sh            uses the programs of build-release/
#   ENMIX=... UNMIX=... sh examples/demo.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
enmix=${ENMIX:-$root/build-release/add-tool/Enmix}
unmix=${UNMIX:-$root/build-release/delete-tool/Unmix}
for program in "$enmix" "$unmix"; do
    if [ ! -x "$program" ]; then
        echo "demo: $program is not built; run: cmake --workflow --preset release" >&2
        exit 1
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bootmix-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$here/bootmix.cfg" "$here/network.sys" "$here/network.bat" "$scratch/"
cp "$scratch/bootmix.cfg" "$scratch/original.cfg"
cd "$scratch"

# Shows a DOS text file as it reads on screen (without the CRs).
show() { tr -d '\r' < "$1" | sed 's/^/    | /'; }
step() { printf '\n=== %s\n\n' "$*"; }

step "1. The example configuration file bootmix.cfg (three configurations)"
show bootmix.cfg

step "2. The two line files for a new configuration 'Network'"
echo "network.sys, to go into [file=CONFIG.SYS]:"
show network.sys
echo "network.bat, to go into [file=AUTOEXEC.BAT] (its blank line is dropped):"
show network.bat

step "3. Enmix Network CONFIG.SYS=network.sys AUTOEXEC.BAT=network.bat"
"$enmix" Network CONFIG.SYS=network.sys AUTOEXEC.BAT=network.bat
echo "(exit code $?)"

step "4. bootmix.cfg now"
show bootmix.cfg

step "5. The lines Enmix added (lines marked + are new, each tagged with the ID N)"
diff -u original.cfg bootmix.cfg | tr -d '\r' | sed -n '3,$p' | sed 's/^/    /' || true

step "6. Unmix Network"
"$unmix" Network
echo "(exit code $?)"

step "7. bootmix.cfg compared with the original"
if cmp -s original.cfg bootmix.cfg; then
    echo "bootmix.cfg is byte for byte the file of step 1 again."
else
    echo "bootmix.cfg differs from the file of step 1:" >&2
    diff original.cfg bootmix.cfg >&2 || true
    exit 1
fi
