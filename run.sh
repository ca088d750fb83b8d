#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# A newer compiler's new warning must not keep a user from building: only the tests stop on one.
scripts/build.sh build -DWERROR=OFF

if [ -x build/bin/kavrel ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/kavrel "$@"
fi

if [ -x build/bin/kavrel ]; then
  echo "No display found: the window needs a desktop session (DISPLAY or WAYLAND_DISPLAY)."
  echo "Start ./run.sh from a terminal on your desktop, or try it on a virtual display:"
  echo "  xvfb-run -a build/bin/kavrel"
  echo
fi
echo "Converting the bundled example with the command-line converter instead:"
build/bin/kavrel-convert -o build/example.txt examples/example.csv
echo "The MT940 result is in build/example.txt"
