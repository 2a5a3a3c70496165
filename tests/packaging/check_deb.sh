#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree into a temporary
# folder and has lintian check it: no error and no warning may remain.
#   check_deb.sh <build dir>
set -euo pipefail
build=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT

command -v lintian >/dev/null || { echo "lintian missing (scripts/setup-deps)" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; exit 1; }
deb=$(find "$out" -maxdepth 1 -name 'kestrova_*.deb' -print -quit)
[ -n "$deb" ] || { echo "no package built" >&2; cat "$out/cpack.log" >&2; exit 1; }

# The run-time dependencies were computed from the binaries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib" >&2; exit 1; }
done

# lintian says so when it runs as root; that notice is no finding.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no error, no warning"
