#!/usr/bin/env bash
# Makes the Windows installer from a finished Windows build and checks it
# under Wine as a user would meet it: a silent per-user install into a chosen
# folder, the installed program answering --version and running /auto, and a
# silent uninstall that leaves nothing but the user's own files (log,
# database, settings).
#   check_installer.sh <build-win folder>
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in makensis wine; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/deps installs it)"
    exit 77
  fi
done
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
setup=$(bash "$source_dir/packaging/windows/make-installer" "$build" "$work" 2> "$work/makensis.log") \
  || { cat "$work/makensis.log"; fail "makensis could not build the installer"; }
[ -f "$setup" ] || fail "no installer was made"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$setup")" = "QuorTools-$version-setup.exe" ] || fail "installer named $(basename "$setup")"
echo "built $(basename "$setup"), $(du -k "$setup" | cut -f1) KiB"

prefix="$build/wineprefix"
# The installed program has the real platform plugin only (no offscreen one),
# and Wine's windows need a display.
unset QT_QPA_PLATFORM
export QUOR_WINE_NEEDS_DISPLAY=1
run() { "$source_dir/packaging/windows/wine-run" "$prefix" "$@"; }
# The program's settings for this test only (below HKEY_CURRENT_USER).
export QUORTOOLS_REGISTRY_ROOT="HKEY_CURRENT_USER\\SOFTWARE\\Quor Tools tests\\installer-$$"
# NSIS takes "/D=" only unquoted, and Wine quotes an argument with blanks.
folder="$work/QuorTools"
windows_folder="Z:${folder//\//\\}"

run "$setup" /S "/D=$windows_folder" || fail "the silent install failed"
for file in QuorTools.exe QuorFakeCD.exe Uninstall.exe README.md Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
            Qt6Network.dll Qt6Xml.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
            platforms/qwindows.dll imageformats/qjpeg.dll tls/qschannelbackend.dll styles/qwindowsvistastyle.dll; do
  [ -f "$folder/$file" ] || fail "the installation lacks $file"
done
for file in Qt6Test.dll platforms/qoffscreen.dll; do
  [ ! -e "$folder/$file" ] || fail "the installation carries $file, which only the tests use"
done
menu="$prefix/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quor Tools"
[ -f "$menu/Quor Tools.lnk" ] || fail "no Start-menu entry in $menu"

answer=$(run "$windows_folder\\QuorTools.exe" --version 2>&1 | tr -d '\r') || fail "--version failed: $answer"
[[ "$answer" == "Quor Tools ${version%.*} "* ]] || fail "--version answered \"$answer\""
echo "--version: $answer"
run "$windows_folder\\QuorTools.exe" /auto > "$work/auto.out" 2>&1 || { cat "$work/auto.out"; fail "/auto failed"; }
[ -f "$folder/QuorTools.log" ] || fail "/auto left no log beside the program"

run "$folder/Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller runs from a copy of itself and returns at once: wait for it.
for _ in $(seq 1 120); do
  [ ! -e "$folder/Uninstall.exe" ] && break
  sleep 0.5
done
left=$(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ')
for entry in $left; do
  case "$entry" in
    ./QuorTools.log* | ./QuorTools.db3*) ;;
    *) fail "the uninstall left $entry" ;;
  esac
done
[ ! -e "$menu" ] || fail "the uninstall left the Start-menu folder"
echo "left after uninstalling: ${left:-nothing}"
echo "installer: installs, runs and uninstalls"
