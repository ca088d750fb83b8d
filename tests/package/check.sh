#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a user's machine would meet it: what it
# holds and declares, that the desktop's own checkers accept its files, then (as root) that it
# installs, that the installed kavrel-convert converts the worked example, and that a purge
# leaves nothing of it behind.
# Usage: check.sh BUILD_DIR SOURCE_DIR VERSION KAVREL_GUI(1|0) INSTALL_PREFIX CPACK
# Exits 77 (CTest's skip), saying why, where the package cannot be made or installed safely: the
# install part needs root and a machine where no kavrel package or file of it is present.
set -euo pipefail

usage="usage: check.sh BUILD_DIR SOURCE_DIR VERSION KAVREL_GUI INSTALL_PREFIX CPACK"
build=$(realpath "${1:?$usage}")
source=$(realpath "${2:?$usage}")
version=${3:?$usage}
gui=${4:?$usage}
prefix=${5:?$usage}
cpack=${6:?$usage}

skip() {
    echo "SKIPPED: $*"
    exit 77
}
. "$(dirname "${BASH_SOURCE[0]}")/../check_common.sh"
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
}

[ "$gui" = 1 ] || skip "only a build with the window (KAVREL_GUI=ON) is packaged"
[ "$prefix" = /usr ] || skip "the build installs under $prefix; a Debian package needs a build" \
    "configured with -DCMAKE_INSTALL_PREFIX=/usr"
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli man file; do
    command -v "$tool" >/dev/null || {
        echo "$tool not found: run scripts/install-deps.sh test" >&2
        exit 1
    }
done

work=$(mktemp -d)
installed_here=0
cleanup() {
    # Only a package this run installed is removed, and only if it is still there.
    if [ "$installed_here" = 1 ] && dpkg-query -W kavrel >/dev/null 2>&1; then
        echo "removing the kavrel package this test installed"
        dpkg --purge kavrel >/dev/null || echo "could not purge kavrel: run dpkg --purge kavrel" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# apt reads the package as its own unprivileged user.
chmod 755 "$work"

# -B keeps CPack's staging folder and the package out of the build folder.
cd "$build"
if ! "$cpack" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    # cpack builds the project first; a failing build is said there.
    tail -n 30 "$work/cpack/_CPack_Packages/Linux/DEB/PreinstallOutput.log" >&2 2>/dev/null || true
    echo "FAIL cpack -G DEB did not make a package" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/cpack/kavrel_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    echo "FAIL no $(basename "$deb"); cpack made: $(cd "$work/cpack" && echo *.deb)" >&2
    exit 1
fi
chmod 644 "$deb"

# The control fields a package manager and a user read.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kavrel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
for name in Maintainer Section Installed-Size; do
    [ -n "$(field "$name")" ] || fail "no $name field"
done
grep -q MT940 <<<"$(field Description)" || fail "the description does not say what the package does"
# Worked out by dpkg-shlibdeps from the programs' libraries, so the window's Qt comes with it.
depends=$(field Depends)
depended_on=$(sed 's/ ([^)]*)//g; s/ *| */\n/g; s/, /\n/g' <<<"$depends")
for library in libc6 libstdc++6 libqt6widgets6; do
    grep -Fxq "$library" <<<"$depended_on" || fail "Depends lacks $library: '$depends'"
done
dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb --info cannot read the package"

# Every file the package holds: each one expected, none missing. Program data under
# share/kavrel (the help pages) is the only open part.
expected="./usr/bin/kavrel
./usr/bin/kavrel-convert
./usr/share/applications/kavrel.desktop
./usr/share/icons/hicolor/scalable/apps/kavrel.svg
./usr/share/metainfo/io.kavrel.Kavrel.metainfo.xml
./usr/share/man/man1/kavrel-convert.1.gz
./usr/share/man/man1/kavrel.1.gz"
for size in 16 32 48 64 128 256; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/kavrel.png"
done
if [ -f "$source/docs/help/en/index.html" ]; then
    for code in en nl de fr pl it es; do
        expected+=$'\n'"./usr/share/kavrel/help/$code/index.html"
    done
fi
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents cannot read the package"
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
missing=$(comm -23 <(sort <<<"$expected") <(echo "$files"))
[ -z "$missing" ] || fail "missing from the package:"$'\n'"$missing"
unexpected=$(comm -13 <(sort <<<"$expected") <(echo "$files") | grep -v '^\./usr/share/kavrel/' || true)
[ -z "$unexpected" ] || fail "not expected in the package:"$'\n'"$unexpected"
for program in kavrel kavrel-convert; do
    grep -Eq "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" "$work/contents" ||
        fail "/usr/bin/$program is not an executable owned by root"
done

# The files as they were packaged, checked with the tools desktops and software centres use.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/kavrel.desktop" ||
    fail "desktop-file-validate refuses kavrel.desktop"
metainfo="$root/usr/share/metainfo/io.kavrel.Kavrel.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate refuses the metainfo"
}
grep -q '<launchable type="desktop-id">kavrel.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch kavrel.desktop"
# Releases are listed newest first; software centres take the first for the installed version.
first_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$first_release" = "$version" ] ||
    fail "the metainfo's latest release is '$first_release', the package is $version"
for page in kavrel-convert kavrel; do
    gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzipped"
    man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/man.log"
    [ ! -s "$work/man.log" ] || fail "man warns about $page.1: $(cat "$work/man.log")"
done
for size in 16 32 48 64 128 256; do
    [[ $(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/kavrel.png") == \
        "PNG image data, $size x $size,"* ]] || fail "the ${size}x${size} icon is not $size pixels"
done
if command -v lintian >/dev/null; then
    # Errors are what Debian refuses; warnings and below are shown for the packager to weigh.
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian finds errors:"
    cat "$work/lintian.log"
fi

# Installing changes the machine: only as root, one run at a time, and never over a kavrel
# that someone else installed.
if [ "$(id -u)" -ne 0 ]; then
    finish
    skip "the package was made and checked; installing it needs root"
fi
finish
lock_folder=/run/lock
[ -w "$lock_folder" ] || lock_folder=/tmp
exec 9>"$lock_folder/kavrel-package-test.lock"
flock -w 600 9 || skip "another run of this test kept its lock for 10 minutes"
status=$(dpkg-query -W -f '${db:Status-Status}' kavrel 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
    skip "a kavrel package is on this machine already (status $status); it is left alone"
fi
while read -r path; do
    path=${path#.}
    if [ -e "$path" ] || [ -L "$path" ]; then
        skip "$path is on this machine already and is not from a kavrel package; it is left alone"
    fi
done <<<"$files"

installed_here=1
if ! apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
    >"$work/apt.log" 2>&1 9>&-; then
    cat "$work/apt.log" >&2
    echo "FAIL apt-get could not install the package" >&2
    exit 1
fi
[ "$(dpkg-query -W -f '${db:Status-Status}' kavrel)" = installed ] || fail "kavrel is not installed"

actual_version=$(/usr/bin/kavrel-convert --version) || fail "/usr/bin/kavrel-convert --version failed"
[ "$actual_version" = "kavrel-convert $version" ] ||
    fail "/usr/bin/kavrel-convert --version says '$actual_version'"
# A folder without Kavrel.cfg, so that only the options below shape the conversion.
mkdir "$work/convert"
cp "$source/tests/data/worked_example.csv" "$work/convert/export.csv"
if (cd "$work/convert" && /usr/bin/kavrel-convert --invoice-prefix INVOICE --order descending \
    -o out.txt export.csv) >"$work/convert.log" 2>&1; then
    cmp "$work/convert/out.txt" "$source/tests/data/worked_example_descending.txt" ||
        fail "the installed kavrel-convert wrote other bytes than worked_example_descending.txt"
else
    fail "the installed kavrel-convert did not convert the worked example: $(cat "$work/convert.log")"
fi

dpkg -L kavrel >"$work/installed"
dpkg --purge kavrel >"$work/purge.log" 2>&1 || fail "dpkg --purge kavrel failed: $(cat "$work/purge.log")"
status=$(dpkg-query -W -f '${db:Status-Status}' kavrel 2>/dev/null || true)
if [ -z "$status" ] || [ "$status" = not-installed ]; then
    installed_here=0
else
    fail "after the purge kavrel is '$status'"
fi
# Files must be gone; a folder may stay only when another package owns it or something else
# lives in it.
while read -r path; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        if [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
            fail "the purge left the empty folder $path"
        fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "the purge left $path"
    fi
done <"$work/installed"

finish
echo "kavrel_${version}_${arch}.deb: $(stat -c %s "$deb") bytes, installed size $(field Installed-Size) KiB;" \
    "installed, converted and purged cleanly"
