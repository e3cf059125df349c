#!/bin/sh
# Puts one configuration of a configuration file on a DOS floppy image:
# mkfs.fat makes an empty 1.44 MB FAT image, Bootmix writes the files onto
# it in one command, and mdir and mtype read them back, each compared byte
# for byte with what Bootmix writes into a folder.
#
#   sh examples/disk-image.sh [CONFIGURATION [FILE [IMAGE]]]
#
# CONFIGURATION defaults to Games, FILE to the bootmix.cfg beside this
# script, IMAGE to bootmix.img in the current directory; an image of that
# name is replaced once the new one is complete. The image holds no DOS, so
# it does not boot: give it to an emulator or machine as a second disk, or
# have Bootmix write onto a bootable image of your own the same way.
#
# Needs mkfs.fat (Debian: dosfstools) and mtools (Debian: mtools). Uses the
# Bootmix of build-release/ (cmake --workflow --preset release), or the one
# BOOTMIX names:
#   BOOTMIX=... sh examples/disk-image.sh "Windows 3.1"
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bootmix=${BOOTMIX:-$root/build-release/boot-tool/Bootmix}
configuration=${1:-Games}
file=${2:-$here/bootmix.cfg}
image=${3:-bootmix.img}
# Bootmix runs in the scratch directory below.
case $bootmix in /*) ;; *) bootmix=$PWD/$bootmix ;; esac
case $file in /*) ;; *) file=$PWD/$file ;; esac

if [ ! -x "$bootmix" ]; then
    echo "disk-image: $bootmix is not built; run: cmake --workflow --preset release" >&2
    exit 1
fi
# Debian keeps mkfs.fat in /sbin, which is not on every user's PATH.
mkfs=$(PATH="$PATH:/sbin:/usr/sbin" command -v mkfs.fat || true)
if [ -z "$mkfs" ] || ! command -v mcopy >/dev/null; then
    echo "disk-image: needs mkfs.fat and mtools (Debian: apt-get install dosfstools mtools)" >&2
    exit 1
fi
# The image is a plain file, not a drive that mtools knows: skip the
# checks it makes of a disk's geometry (Bootmix sets this for the mtools it
# runs itself).
MTOOLS_SKIP_CHECK=1
export MTOOLS_SKIP_CHECK

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bootmix-image.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/drive"

step() { printf '\n=== %s\n\n' "$*"; }

step "1. The configurations of $file"
"$bootmix" "-C$file" list
echo
if "$bootmix" "-C$file" check; then
    echo "Bootmix check found no mistakes."
else
    echo "(Bootmix check found the mistakes above; the files are written as they are.)"
fi

step "2. mkfs.fat -C image 1440: an empty 1.44 MB floppy"
"$mkfs" -C "$scratch/image" 1440 >/dev/null
echo "made $(wc -c <"$scratch/image") bytes"

step "3. Bootmix -v write \"$configuration\" image"
(cd "$scratch" && "$bootmix" "-C$file" -v write "$configuration" image)
mdir -/ -b -i "$scratch/image" ::

step "4. The files on the image, read back with mtype"
# The same configuration written into a folder, for the comparison.
(cd "$scratch" && "$bootmix" "-C$file" write "$configuration" drive)
(cd "$scratch/drive" && find . -type f | sed 's|^\./||' | sort) >"$scratch/files"
while IFS= read -r path; do
    echo "$path:"
    mtype -i "$scratch/image" "::/$path" | tr -d '\r' | sed 's/^/    | /'
    mtype -i "$scratch/image" "::/$path" | cmp -s - "$scratch/drive/$path" || {
        echo "disk-image: $path on the image differs from what Bootmix wrote" >&2
        exit 1
    }
done <"$scratch/files"
mdir -/ -b -i "$scratch/image" :: | sed -n '/\/$/d; s|^::/||p' | sort | cmp -s - "$scratch/files" || {
    echo "disk-image: the image holds other files than Bootmix writes into a folder" >&2
    exit 1
}

mv "$scratch/image" "$image"
echo
echo "$image holds the files of '$configuration', byte for byte as Bootmix wrote them."
