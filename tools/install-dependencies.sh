#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need, where missing.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev parallel)
packages+=(clang libclang-rt-dev)  # fuzz/test extra: the fuzz preset's compiler and libFuzzer
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
