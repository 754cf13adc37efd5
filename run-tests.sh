#!/bin/sh
# Builds molquen twice (optimised with warnings as errors, and with the address and
# undefined-behaviour sanitizers) and runs the whole test suite on both builds.
# Installs the Debian packages and locales the tests need when they are missing (run as root).
set -eu
cd "$(dirname "$0")"

./scripts/install-packages.sh cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libdeflate-dev \
  locales attr groff man-db libcurl4-openssl-dev python3-pyftpdlib python3-openssl \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686

# The locale tests need a German and a US English locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' || ! locale -a 2>/dev/null | grep -qi '^en_US.utf8$'; then
  if [ "$(id -u)" = 0 ]; then
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/; s/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLQUEN_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOLQUEN_WERROR=ON \
  -DMOLQUEN_SANITIZE=ON -DMOLQUEN_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
# New blocks are filled with garbage up to 1 MB (not only their first 4 KB), so that a read of
# bytes that were never written shows as such instead of meeting the zeros of fresh memory.
ASAN_OPTIONS=detect_leaks=1:max_malloc_fill_size=1048576 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "all tests passed"
