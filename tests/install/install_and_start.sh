#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the files a desktop needs are
# there, then starts the installed program on the offscreen platform with a
# sample data file, as a new user (empty settings and data folders). The program
# leaves once its first Explorer window shows; a missing resource or a file it
# cannot open would stop it at a message box instead, and the time limit fails
# the test.
set -euo pipefail
cmake_command="$1"
build_dir="$2"
sample_tool="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log"

for f in bin/CorvexPro share/corvexpro/hpd_hml_db.txt share/applications/corvexpro.desktop \
         share/icons/hicolor/64x64/apps/corvexpro.png; do
  if [ ! -e "$prefix/$f" ]; then
    echo "not installed: $f" >&2
    exit 1
  fi
done
[ -x "$prefix/bin/CorvexPro" ] || { echo "bin/CorvexPro is not executable" >&2; exit 1; }
grep -qx 'Exec=CorvexPro %F' "$prefix/share/applications/corvexpro.desktop" || {
  echo "the desktop entry does not start CorvexPro" >&2
  exit 1
}

"$sample_tool" "$work/sample.xml"

mkdir -p "$work/config" "$work/data" "$work/cache"
status=0
env -u DISPLAY QT_QPA_PLATFORM=offscreen CORVEXPRO_QUIT_WHEN_SHOWN=1 \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    timeout 60 "$prefix/bin/CorvexPro" "$work/sample.xml" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the installed program did not start and leave cleanly (status $status)" >&2
  exit 1
fi
