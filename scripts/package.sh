#!/usr/bin/env bash
# package.sh [--build-dir <tree>] [--out <folder>] [--no-build]: makes the Debian package
# <out>/quellmar-vorn_<version>_<arch>.deb from a release build tree (default build/release,
# built or brought up to date first unless --no-build) through its `cmake --install` rules.
# The package's dependencies are read from the program's shared libraries (dpkg-shlibdeps).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
out="$root/build/package"
rebuild=1
while (($#)); do
  case "$1" in
    --build-dir) build="$(realpath -m "$2")"; shift 2 ;;
    --out) out="$(realpath -m "$2")"; shift 2 ;;
    --no-build) rebuild=0; shift ;;
    *) echo "package.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

for tool in dpkg-deb dpkg-shlibdeps fakeroot rsvg-convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package.sh: $tool is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

if ((rebuild)); then
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    "$root/scripts/build.sh" release
  else
    cmake --build "$build" -j "${QV_JOBS:-$(nproc)}" --target quellmar-vorn
  fi
fi
if [[ ! -x "$build/quellmar-vorn" ]]; then
  echo "package.sh: $build/quellmar-vorn is not built" >&2
  exit 1
fi

name=quellmar-vorn
version="$(sed -n 's/.*kCurrentVersion = "\([^"]*\)".*/\1/p' "$root/native/src/updater/update_version.h")"
arch="$(dpkg --print-architecture)"
deb="$out/${name}_${version}_${arch}.deb"
work="$out/work"
stage="$work/root"
rm -rf "$work"
mkdir -p "$stage" "$out"

DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null

# Debian keeps manual pages and the changelog compressed, without time stamps.
doc="$stage/usr/share/doc/$name"
gzip -9n "$stage/usr/share/man/man1/"*.1
date_rfc2822="$(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}")"
cat >"$doc/changelog" <<EOF
$name ($version) stable; urgency=medium

  * Release $version.

 -- Quellmar Vorn developers <packages@quellmar-vorn.example>  $date_rfc2822
EOF
gzip -9n "$doc/changelog"

# dpkg-shlibdeps reads the package names from a debian/control beside it. The update client's
# libcurl is opened at run time, so it is named by hand.
mkdir -p "$work/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" >"$work/shlibs/debian/control"
shlib_depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/$name" "$stage/usr/bin/$name-convert" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
if [[ -z "$shlib_depends" ]]; then
  echo "package.sh: dpkg-shlibdeps found no dependencies for $stage/usr/bin/$name" >&2
  exit 1
fi

mkdir -p "$stage/DEBIAN"
installed_size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
cat >"$stage/DEBIAN/control" <<EOF
Package: $name
Version: $version
Architecture: $arch
Maintainer: Quellmar Vorn developers <packages@quellmar-vorn.example>
Installed-Size: $installed_size
Depends: $shlib_depends, libcurl4, openocd
Recommends: zenity
Section: electronics
Priority: optional
Homepage: https://updates.quellmar-vorn.example/
Description: watch the pins of chips through JTAG boundary scan
 Quellmar Vorn finds the devices on a JTAG chain by IDCODE, models each from
 its BSDL file and a pin-assignment file, samples the boundary register again
 and again (SAMPLE, never EXTEST) and shows every pin's level over time: live
 waveforms, a chip-package map, recordings (.qm, VCD, CSV), edge reports and
 timing checks. A local AI agent can drive it through a loopback HTTP server
 that also speaks the Model Context Protocol.
 .
 The package's udev rules let the logged-in user open FTDI MPSSE cables, the
 USB-Blaster family, Digilent and Xilinx cables and the supported debug probes
 without root.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

rm -f "$deb"
fakeroot dpkg-deb --build "$stage" "$deb" >/dev/null
rm -rf "$work"
echo "$deb"
