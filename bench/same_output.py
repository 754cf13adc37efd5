#!/usr/bin/env python3
"""Compares the listings of two molquen binaries byte for byte.

Each option set runs over each folder in the C locale and in de_DE.UTF-8 (TZ=Europe/Berlin),
with both binaries one after the other; the free-space lines of the summary (the disk changes
between two runs on a shared machine) are left out of the comparison. Prints each difference
and ends with 1 when there was one.

usage: bench/same_output.py OLD NEW [folder ...]

  folder  the folders to list (default: the bench trees of $MOLQUEN_BENCH_DIR, /usr and /etc)
"""
import os
import subprocess
import sys

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")
OPTION_SETS = [
    ["/S"],
    ["/S", "/O:-N"],
    ["/S", "/O:S"],
    ["/S", "/O:-D"],
    ["/S", "/@", "/I"],
    ["/S", "/C", "/H"],
    ["/S", "/B"],
    ["/S", "/W"],
    ["/B"],
    ["/W"],
    ["/S", "/O:U"],
    ["/S", "/B", "/A"],
    ["/S", "/B", "/A:-D"],
]
LOCALES = [
    {"LC_ALL": "C", "TZ": "UTC"},
    {"LC_ALL": "de_DE.UTF-8", "TZ": "Europe/Berlin"},
]


def windows_path(path):
    return "C:" + path.replace("/", "\\")


def listing(binary, options, folder, env):
    proc = subprocess.run([binary] + options + [windows_path(folder)], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    lines = [line for line in proc.stdout.split(b"\n") if b"bytes free" not in line]
    return proc.returncode, b"\n".join(lines), proc.stderr


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return "line %d: %r / %r" % (i + 1, x[:120], y[:120])
    return "line counts %d / %d" % (len(la), len(lb))


def main():
    args = sys.argv[1:]
    if len(args) < 2 or args[0] in ("-h", "--help"):
        print(__doc__)
        return 2
    old, new = os.path.abspath(args[0]), os.path.abspath(args[1])
    folders = args[2:] or [os.path.join(ROOT, name) for name in ("tree", "years", "big10k")
                           if os.path.isdir(os.path.join(ROOT, name))] + ["/usr", "/etc"]
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/")}
    differences = 0
    compared = 0
    for folder in folders:
        for locale in LOCALES:
            env = dict(base, **locale)
            for options in OPTION_SETS:
                a = listing(old, options, folder, env)
                b = listing(new, options, folder, env)
                compared += 1
                if a != b:
                    differences += 1
                    what = "status %d / %d" % (a[0], b[0]) if a[0] != b[0] else (
                        first_difference(a[1], b[1]) if a[1] != b[1] else "stderr differs")
                    print("DIFFERENT: %s %s (%s): %s" %
                          (" ".join(options), folder, locale["LC_ALL"], what))
    print("%d listings compared, %d different" % (compared, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
