#!/usr/bin/env bash
# collect-third-party-notices.sh <program>: refreshes assets/third_party_notices/ from the Debian
# packages the built program loads (found with ldd) and the ones compiled into it, one text per
# package copied from its /usr/share/doc/<package>/copyright. The program's notices are built
# from these files; rerun this after a dependency changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:?usage: collect-third-party-notices.sh <built program>}"
out="$root/assets/third_party_notices/packages"

owner_of() {
  local path="$1" real
  real="$(readlink -f "$path")"
  for candidate in "$path" "$real" "${real#/usr}" "/usr${real}"; do
    if pkg="$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1)" && [[ -n "$pkg" ]]; then
      echo "$pkg"; return
    fi
  done
}

# Compiled in from headers or static libraries, so ldd cannot see them.
packages=(libimgui-dev nlohmann-json3-dev libstb-dev fonts-inter fonts-jetbrains-mono)
while read -r lib; do
  pkg="$(owner_of "$lib")"
  [[ -n "$pkg" ]] && packages+=("$pkg")
done < <(ldd "$program" | awk '$3 ~ /^\// {print $3} $1 ~ /^\// {print $1}')
# Loaded when first needed (dlopen), so ldd of the program cannot see them: they and their own
# dependencies.
for name in libcurl.so.4; do
  lib="$(ldconfig -p | awk -v name="$name" '$1 == name {print $NF; exit}')"
  [[ -n "$lib" ]] || { echo "$name is not installed" >&2; exit 1; }
  while read -r dep; do
    pkg="$(owner_of "$dep")"
    [[ -n "$pkg" ]] && packages+=("$pkg")
  done < <({ echo "$lib"; ldd "$lib" | awk '$3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'; })
done

rm -rf "$out"
mkdir -p "$out"
for pkg in $(printf '%s\n' "${packages[@]}" | sort -u); do
  version="$(dpkg-query -W -f='${Version}' "$pkg")"
  source="/usr/share/doc/$pkg/copyright"
  [[ -f "$source" ]] || { echo "no copyright file for $pkg" >&2; exit 1; }
  { echo "Debian package: $pkg $version"; echo; cat "$source"; } > "$out/$pkg.txt"
done
cp "$root/third_party/lucide-static/node_modules/lucide-static/LICENSE" "$root/assets/third_party_notices/lucide-LICENSE.txt"
echo "collect-third-party-notices: $(ls "$out" | wc -l) packages"
