#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build (window included) and
# everything but the readers of other makers again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the window offscreen.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh test
# The npm MT940 readers of tests/readers, at the versions of its lockfile.
npm ci --prefix tests/readers --no-audit --no-fund

# Installed under /usr, as the Debian package of tests/package must be.
scripts/build.sh build -DCMAKE_INSTALL_PREFIX=/usr
scripts/build.sh build-sanitize -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

status=0
echo "== Format"
scripts/check-format.sh || status=1
echo "== Translation catalogues"
for catalogue in po/*.po; do
  msgfmt --check -o /dev/null "$catalogue" || status=1
done
echo "== Function sizes"
scripts/check-function-size.sh build || status=1
echo "== Sanitized tests, window included, and fuzz replays"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure -j2 -E 'mt940_import_aqbanking|mt940_readers' || status=1
echo "== All tests"
ctest --test-dir build --output-on-failure -j2 || status=1
echo "== Windows build (mingw-w64) under wine"
scripts/windows-check.sh || status=1
exit $status
