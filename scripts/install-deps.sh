#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when they are missing;
# with the argument fuzz, also those of fuzz/run.sh.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev qt6-base-dev aqbanking-tools python3 xvfb xauth time)
# fuzz/run.sh asks for more: clang with its sanitizer and libFuzzer runtimes, and
# llvm-symbolizer (in llvm) for source lines in the sanitizers' reports.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev llvm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
