#!/usr/bin/env bash
# The demo's automation under Wine: QuorTools.exe runs /auto on the demo
# library, with Windows paths in its settings (the library on drive Z:, the
# media the databases name on a drive D: of its own, no PathMap) and the web
# services from the local double on the Linux side, and makes what the Linux
# program of the same sources makes from the same library.  Both summaries
# (scripts/demo-summary) must agree line by line; the Linux one must show
# every step at work.
#   check_demo_under_wine.sh <build-win folder> <Linux build folder>
# QUOR_LINUX_BUILD, when set, names the Linux build instead.
set -euo pipefail
build="$(cd "$1" && pwd)"
linux="${QUOR_LINUX_BUILD:-$2}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scripts="$source_dir/scripts"
for tool in wine wineserver sqlite3; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/deps installs it)"
    exit 77
  fi
done
fail() { echo "FAILED: $*"; exit 1; }
# Wine's windows (the program's own, for one) need a display.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  exec xvfb-run -a bash "$0" "$@"
fi
for program in QuorTools QuorFakeCD quor_service_double_server quor_standin_downloader; do
  [ -x "$linux/bin/$program" ] || fail "the Linux build in $linux lacks bin/$program (scripts/build makes it)"
done
for program in QuorTools QuorFakeCD quor_standin_downloader; do
  [ -f "$build/bin/$program.exe" ] || fail "the Windows build in $build lacks bin/$program.exe"
done

work=$(mktemp -d)
# The Windows program gets a Wine prefix of its own: its drive D: is the demo
# library's, which no other test may see.
prefix="$build/wineprefix-demo"
cleanup() {
  local pid
  for pid in $(cat "$work/servers" 2> /dev/null); do kill "$pid" 2> /dev/null || true; done
  WINEPREFIX="$prefix" wineserver -k 2> /dev/null || true
  rm -f "$prefix/dosdevices/d:"
  rm -rf "$work"
}
trap cleanup EXIT

# The service double for the demo in <folder>; prints its address.
start_double() {
  local demo="$1" base="" _
  "$linux/bin/quor_service_double_server" --demo "$demo/library/demo-items.tsv" --backgrounds "$demo/fanart" \
    > "$demo/service.out" 2> "$demo/service.err" &
  echo $! >> "$work/servers"
  for _ in $(seq 1 300); do
    base="$(sed -n 's/^Serving on \(http:\/\/127\.0\.0\.1:[0-9]*\) .*/\1/p' "$demo/service.out")"
    [ -n "$base" ] && break
    sleep 0.1
  done
  [ -n "$base" ] || { cat "$demo/service.err" >&2; return 1; }
  echo "$base"
}

# A demo folder: the library, the service double, the settings in Linux form.
prepare() {
  local demo="$1" base
  mkdir -p "$demo/bin"
  "$scripts/demo-library" "$demo/library" "$linux/bin/quor_service_double_server" > /dev/null
  mkdir -p "$demo/library/videos"
  base="$(start_double "$demo")" || fail "the service double did not start"
  "$scripts/demo-settings" "$demo/library" "$base" "$demo" > "$demo/settings.conf"
}

# --- Linux ---------------------------------------------------------------------
demo="$work/linux"
prepare "$demo"
cp "$linux/bin/QuorTools" "$linux/bin/QuorFakeCD" "$demo/bin/"
cp "$linux/bin/quor_standin_downloader" "$demo/bin/video-downloader"
for folder in home config data cache runtime; do mkdir -p "$demo/$folder"; done
chmod 700 "$demo/runtime"
mkdir -p "$demo/config/zkw Programs"
cp "$demo/settings.conf" "$demo/config/zkw Programs/Quor Tools.conf"
touch "$demo/marker"
sleep 1 # what the run makes is newer than the marker
set +e
env HOME="$demo/home" XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache" \
  XDG_RUNTIME_DIR="$demo/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$demo/runtime/no-session-bus" \
  QT_QPA_PLATFORM=offscreen "$demo/bin/QuorTools" /auto > "$demo/auto.out" 2>&1
code=$?
set -e
"$scripts/demo-summary" "$demo/library" "$demo/bin/QuorTools.log" "$demo/marker" "$code" > "$work/linux.summary"
sed "s#$demo#<demo>#g" "$work/linux.summary" > "$work/linux.compare"
echo "Linux:"
cat "$work/linux.summary"

# --- Windows -------------------------------------------------------------------
demo="$work/windows"
prepare "$demo"
cp "$build/bin/QuorTools.exe" "$build/bin/QuorFakeCD.exe" "$demo/bin/"
cp "$build/bin/quor_standin_downloader.exe" "$demo/bin/video-downloader.exe"
# The run-time libraries and plugins as the installer puts them beside the program.
for file in "$build"/bin/*.dll "$build"/bin/platforms "$build"/bin/imageformats "$build"/bin/tls "$build"/bin/styles; do
  [ -e "$file" ] && ln -s "$file" "$demo/bin/"
done
# The settings in the registry, every path a Windows one: the demo folder on
# Z: (Wine's drive of the whole file system), the media the databases name
# (D:\Media\...) on a drive D: that is the library's folder.
python3 - "$demo/settings.conf" "$demo/settings.reg" <<'PY'
import sys
root = r"HKEY_CURRENT_USER\Software\zkw Programs\Quor Tools"
lines = ["REGEDIT4", ""]
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    if line.startswith("["):
        section = line[1:-1]
        lines += ["", "[" + root + ("" if section == "General" else "\\" + section) + "]"]
        continue
    key, _, value = line.partition("=")
    if not key or key == "PathMap":
        continue
    if value.startswith("/"):
        value = "Z:" + value.replace("/", "\\")
    if key in ("FakeProgram", "YoutubeProgram"):
        value += ".exe"
    lines.append('"%s"="%s"' % (key, value.replace("\\", "\\\\").replace('"', '\\"')))
open(sys.argv[2], "w", encoding="ascii", newline="\r\n").write("\n".join(lines) + "\n")
PY
grep -q '^PathMap=' "$demo/settings.conf" || fail "the demo settings have no PathMap to leave out"
export WINEPREFIX="$prefix" WINEDEBUG=-all
unset QUOR_WINE_READY
"$source_dir/packaging/windows/wine-run" "$prefix" cmd /c exit 0 < /dev/null > /dev/null 2>&1 || true
wineserver -k 2> /dev/null || true
rm -f "$prefix/dosdevices/d:" "$prefix/dosdevices/d::"
ln -s "$demo/library" "$prefix/dosdevices/d:"
wineserver -p
wine cmd /c exit 0 < /dev/null > /dev/null 2>&1 || true
wine reg delete "HKEY_CURRENT_USER\\Software\\zkw Programs" /f > /dev/null 2>&1 || true
wine reg import "$(winepath -w "$demo/settings.reg")" > /dev/null 2>&1 || fail "the settings could not be imported"
touch "$demo/marker"
sleep 1
set +e
QT_QPA_PLATFORM=offscreen wine "$demo/bin/QuorTools.exe" /auto > "$demo/auto.out" 2>&1 < /dev/null
code=$?
set -e
"$scripts/demo-summary" "$demo/library" "$demo/bin/QuorTools.log" "$demo/marker" "$code" > "$work/windows.summary"
sed "s#$demo#<demo>#g" "$work/windows.summary" > "$work/windows.compare"
echo "Windows (under Wine):"
cat "$work/windows.summary"

# --- The comparison ---------------------------------------------------------------
grep -q '^  /auto ended with exit code 0$' "$work/linux.compare" || fail "the Linux run failed"
for line in 'pictures: *[1-9][0-9]* new in .*, [1-9][0-9]* in ' 'fake discs: *[1-9]' 'videos: *[1-9]' \
            'cleared files: *[1-9]' 'thumbs clean: *[1-9]' 'extra entries: *[1-9]' \
            'folder.jpg: *[1-9][0-9]*, tvshow.nfo: [1-9]'; do
  grep -q "^  $line" "$work/linux.compare" || fail "the Linux run shows no work on \"$line\""
done
if ! diff -u "$work/linux.compare" "$work/windows.compare"; then
  mkdir -p "$build/demo-under-wine"
  cp "$work/windows/bin/QuorTools.log" "$build/demo-under-wine/windows.log" 2> /dev/null || true
  cp "$work/linux/bin/QuorTools.log" "$build/demo-under-wine/linux.log" 2> /dev/null || true
  fail "the Windows run differs from the Linux run (both logs in $build/demo-under-wine)"
fi
echo "the demo's /auto under Wine matches the Linux run"
