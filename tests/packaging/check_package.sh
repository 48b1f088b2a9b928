#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a
# temporary root (dpkg-deb -x, as dpkg -x does) and checks what a user gets:
# the files in their places, the library dependencies found by the package
# tools, and programs that start from the installed folder and keep their
# files in the user's XDG folders.
#   check_package.sh <build folder> <package name> [QuorFakeCD]
set -euo pipefail
build=$1
package=$2
fake_cd=${3:-}

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/deps installs it); the package cannot be built here."
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$work/out") > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb=$(find "$work/out" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no ${package}_*.deb was made"; }
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6widgets6 libsqlite3-0 libc6; do
  [[ ",$depends" == *", $library"* || "$depends" == "$library"* ]] || fail "Depends lacks $library"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/QuorTools \
            usr/share/applications/QuorTools.desktop \
            usr/share/icons/hicolor/scalable/apps/quortools.svg \
            usr/share/icons/hicolor/48x48/apps/quortools.png \
            usr/share/icons/hicolor/256x256/apps/quortools.png \
            usr/share/doc/quortools/README.md \
            usr/share/doc/quortools/copyright \
            usr/share/doc/quortools/changelog.gz \
            usr/share/man/man1/QuorTools.1.gz; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
grep -q '^License: GPL-3.0-or-later' "$root/usr/share/doc/quortools/copyright" \
  || fail "the copyright file names no GPL-3.0-or-later licence"
# The manual page as a user reads it from the unpacked package.
if command -v man >/dev/null; then
  MANPATH="$root/usr/share/man" MANWIDTH=80 man QuorTools 2>"$work/man.err" | grep -q '/auto' \
    || { cat "$work/man.err"; fail "man QuorTools shows no page from the package"; }
fi
grep -qx 'Categories=AudioVideo;Video;' "$root/usr/share/applications/QuorTools.desktop" \
  || fail "the desktop entry lacks its categories"
grep -qx 'Icon=quortools' "$root/usr/share/applications/QuorTools.desktop" || fail "the desktop entry names no icon"
file "$root/usr/share/icons/hicolor/48x48/apps/quortools.png" | grep -q '48 x 48' || fail "the 48x48 icon is not 48x48"

version=$("$root/usr/bin/QuorTools" --version)
echo "$version"
[[ "$version" == "Quor Tools 1.0 build "* ]] || fail "unexpected --version output: $version"

# A run in automation mode, as the user's autostart entry would start it:
# private XDG folders, no session bus, no display.
home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/run-user"
chmod 700 "$home/runtime"
env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QUORTOOLS_RUN_USER_BASE="$home/run-user" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/no-bus" \
    "$root/usr/bin/QuorTools" /auto > "$work/auto.log" 2>&1 || { cat "$work/auto.log"; fail "QuorTools /auto failed"; }
log="$home/data/zkw Programs/Quor Tools/QuorTools.log"
[ -f "$log" ] || fail "the installed program wrote no log into the XDG data folder"
grep -q -- '- OS Name:' "$log" || fail "the log has no environment report"
grep -q '# Automatic mode complete...' "$log" || fail "the automation run did not complete"
leftovers=$(find "$root/usr/bin" -type f ! -name QuorTools ! -name QuorFakeCD)
[ -z "$leftovers" ] || fail "the installed program wrote beside itself: $leftovers"

if [ -n "$fake_cd" ]; then
  [ -x "$root/usr/bin/$fake_cd" ] || fail "the package lacks /usr/bin/$fake_cd"
  [ -f "$root/usr/share/man/man1/$fake_cd.1.gz" ] || fail "the package lacks the manual page of $fake_cd"
  "$root/usr/bin/$fake_cd" --help > "$work/fakecd.txt" || fail "$fake_cd --help failed"
  head -n 1 "$work/fakecd.txt"
fi

# Debian's own checker: no error and no warning.
if command -v lintian >/dev/null; then
  lintian --no-cfg --fail-on none "$deb" > "$work/lintian.txt" 2>&1 || true
  cat "$work/lintian.txt"
  if grep -qE '^[EW]: ' "$work/lintian.txt"; then
    fail "lintian reports errors or warnings"
  fi
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed (scripts/deps installs it): the package's Debian checks are skipped"
fi
echo "the package installs and starts"
