#!/bin/sh
# Builds the program alone (no tests) in build/ and installs it into $PREFIX/bin (default
# ~/.local/bin). As root it first installs the Debian packages the build needs when they are
# missing. The tests are built and run by ./run-tests.sh.
set -eu
cd "$(dirname "$0")"
prefix="${PREFIX:-$HOME/.local}"

./scripts/install-packages.sh cmake ninja-build g++ libssl-dev libdeflate-dev libcurl4-openssl-dev

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLQUEN_TESTS=OFF -DMOLQUEN_BENCH=OFF
cmake --build build --target molquen
cmake --install build --prefix "$prefix"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "molquen is in $prefix/bin; to find it by name: export PATH=\"$prefix/bin:\$PATH\"" >&2 ;;
esac
