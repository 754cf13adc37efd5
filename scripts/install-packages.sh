#!/bin/sh
# Installs the Debian packages named as arguments that are missing: with apt-get as root, or
# fails with the list of what is missing otherwise. Used by build.sh and run-tests.sh.
set -eu
need=""
for pkg in "$@"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need
else
  echo "missing packages:$need (run as root, or: sudo apt-get install$need)" >&2
  exit 1
fi
