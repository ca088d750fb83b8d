#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument those that building and running
# need (./run.sh); with test, also those of every test (./test.sh); with fuzz, those of
# fuzz/run.sh; with bench, those of bench/run.sh's profile.
set -euo pipefail

profile=${1:-}
packages=(cmake g++ make pkg-config libgtest-dev qt6-base-dev qt6-translations-l10n
  # ICU transliterates the standard dialect's names
  libicu-dev
  # makes the text tables from the translation catalogues
  python3)
case "$profile" in
  test)
    packages+=(aqbanking-tools xvfb xauth time clang-format
      # msgfmt checks the translation catalogues
      gettext
      # scripts/check-function-size.sh
      clang-tidy
      # camt.053 files are checked against their schemas, OFX files read back with libofx
      libxml2-utils ofx
      # the MT940 readers the tests try: npm packages and skroogeconvert
      nodejs skrooge
      # the Debian package and its checks
      dpkg-dev fakeroot file desktop-file-utils appstream man-db
      # the Windows build of the core, run under wine
      g++-mingw-w64-x86-64-posix wine wine64)
    ;;
  # fuzz/run.sh asks for clang with its sanitizer and libFuzzer runtimes, and llvm-symbolizer (in
  # llvm) for source lines in the sanitizers' reports.
  fuzz) packages+=(clang libclang-rt-dev llvm) ;;
  bench) packages+=(time linux-perf) ;;
  "") ;;
  *)
    echo "install-deps: unknown profile $profile (test, fuzz or bench)" >&2
    exit 64
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Debian's nodejs comes without npm; NodeSource's brings its own.
if [ "$profile" = test ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
