#!/usr/bin/env python3
"""Times whole runs of molquen against peer tools on a generated tree.

The tree (kept between runs in $MOLQUEN_BENCH_DIR, default /tmp/molquen-bench) holds 100,000
files in 1,000 folders of 100, a folder of 10,000 entries and a folder of 100,000 entries.
Each case runs every command a few times in the same run and reports the best wall time, the
ratio to molquen and the peak memory (max RSS of the child).

usage: bench/compare.py path/to/molquen [case ...]
"""
import os
import subprocess
import sys
import time

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")
REPEAT = int(os.environ.get("MOLQUEN_BENCH_REPEAT", "5"))


def make_files(folder, count, prefix="file"):
    os.makedirs(folder, exist_ok=True)
    if len(os.listdir(folder)) >= count:
        return
    stamp = 1299513900  # 2011-03-07 16:05 UTC
    for i in range(count):
        path = os.path.join(folder, "%s%06d.txt" % (prefix, i))
        with open(path, "wb") as f:
            f.write(b"x" * (i % 4096))
        os.utime(path, (stamp + i, stamp + i))


def build_tree():
    tree = os.path.join(ROOT, "tree")
    marker = os.path.join(ROOT, ".complete")
    if os.path.exists(marker):
        return tree
    for d in range(1000):
        make_files(os.path.join(tree, "d%03d" % d), 100)
    make_files(os.path.join(ROOT, "big10k"), 10000)
    make_files(os.path.join(ROOT, "big100k"), 100000)
    open(marker, "w").close()
    return tree


def run(argv, cwd, env):
    """Best wall time over REPEAT runs and the peak resident memory (KB) of the command.

    The memory comes from /usr/bin/time, whose small process forks the command: the rusage of a
    child of this Python process would count the interpreter's own pages inherited by fork.
    """
    best, peak = None, 0
    report = os.path.join(ROOT, ".time-report")
    for _ in range(REPEAT):
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            sys.exit("%s failed with status %d" % (" ".join(argv[:3]), proc.returncode))
        with open(report) as f:
            peak = max(peak, int(f.read().split()[-1]))
        best = elapsed if best is None else min(best, elapsed)
    return best, peak


def windows_path(path):
    return "C:" + path.replace("/", "\\")


def cases(molquen, tree):
    folders = [os.path.join(tree, "d%03d" % d) for d in range(100)]
    big10k = os.path.join(ROOT, "big10k")
    big100k = os.path.join(ROOT, "big100k")
    return {
        "folder-10k": [
            ("molquen", [molquen, windows_path(big10k)]),
            ("ls -l", ["ls", "-l", big10k]),
            ("find -printf", ["find", big10k, "-maxdepth", "1", "-printf", "%TY-%Tm-%Td %TH:%TM %s %f\n"]),
        ],
        "folder-100k": [
            ("molquen", [molquen, windows_path(big100k)]),
            ("ls -l", ["ls", "-l", big100k]),
            ("find -printf", ["find", big100k, "-maxdepth", "1", "-printf", "%TY-%Tm-%Td %TH:%TM %s %f\n"]),
        ],
        "100-folder-args": [
            ("molquen", [molquen] + [windows_path(f) for f in folders]),
            ("ls -l", ["ls", "-l"] + folders),
            ("find -printf", ["find"] + folders + ["-maxdepth", "1", "-printf", "%TY-%Tm-%Td %TH:%TM %s %f\n"]),
        ],
    }


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    molquen = os.path.abspath(sys.argv[1])
    tree = build_tree()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C",
           "HOME": os.environ.get("HOME", "/tmp")}
    selected = sys.argv[2:]
    for name, commands in cases(molquen, tree).items():
        if selected and name not in selected:
            continue
        print("== %s (best of %d)" % (name, REPEAT))
        results = [(label, *run(argv, ROOT, env)) for label, argv in commands]
        base = results[0][1]
        for label, seconds, peak_kb in results:
            print("  %-14s %8.3f s  %6.2fx molquen  peak %7d KB" % (label, seconds, seconds / base, peak_kb))
    return 0


if __name__ == "__main__":
    sys.exit(main())
