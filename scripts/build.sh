#!/usr/bin/env bash
# Configures and builds into a folder: scripts/build.sh FOLDER [cmake options...]
set -euo pipefail
folder=$1
shift
cmake -S "$(dirname "$0")/.." -B "$folder" -DWERROR=ON "$@" > "$folder.configure.log" 2>&1 || {
  cat "$folder.configure.log"
  exit 1
}
cmake --build "$folder" -j2
