#!/usr/bin/env python3
"""Times the version column and the descriptions against the plain listing of the same folder.

- versions: a folder of 2,000 PE programs (copies of tests/data/version/pe32plus.exe), listed
  plain and with /V:V. Target: /V:V within 3x the plain listing. With strace installed, also
  prints the system calls per file that /V:V adds (strace -c -f, both runs).
- descriptions: a folder of 100,000 files with a 100,000-line DESCRIPT.ION in a shuffled order,
  listed plain and with /+. Target: /+ within 1.5x the plain listing.

Each comparison runs both commands once per round, alternating which goes first, and reports
the median times and the median of the per-round ratios.

The folders are kept in $MOLQUEN_BENCH_DIR (default /tmp/molquen-bench) between runs.

usage: bench/facts_bench.py [--repeat N] path/to/molquen
"""
import os
import random
import shutil
import subprocess
import sys
import time

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "tests", "data", "version", "pe32plus.exe")


def windows(path):
    return "C:" + path.replace("/", "\\")


def programs_folder():
    folder = os.path.join(ROOT, "programs")
    if len(os.listdir(folder) if os.path.isdir(folder) else []) < 2000:
        os.makedirs(folder, exist_ok=True)
        for i in range(2000):
            shutil.copyfile(SAMPLE, os.path.join(folder, "prog%04d.exe" % i))
    return folder


def described_folder():
    folder = os.path.join(ROOT, "described")
    marker = os.path.join(folder, "DESCRIPT.ION")
    if not os.path.exists(marker):
        os.makedirs(folder, exist_ok=True)
        names = ["file%06d.txt" % i for i in range(100000)]
        for name in names:
            open(os.path.join(folder, name), "wb").close()
        random.Random(5).shuffle(names)
        with open(marker + ".tmp", "w") as f:
            for name in names:
                f.write("%s Description of %s\r\n" % (name, name))
        os.rename(marker + ".tmp", marker)
    return folder


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def paired_times(first, second, repeat):
    """Both commands once per round, in turn first-second and second-first, so that a change
    of the machine's load meets both alike. Returns the median time of each and the median of
    the per-round ratios second / first."""
    times_first, times_second, ratios = [], [], []
    for round_number in range(repeat):
        if round_number % 2 == 0:
            a = timed(first)
            b = timed(second)
        else:
            b = timed(second)
            a = timed(first)
        times_first.append(a)
        times_second.append(b)
        ratios.append(b / a)
    return median(times_first), median(times_second), median(ratios)


def syscalls(command):
    """Total system calls of a run, by name, from strace -c."""
    if not shutil.which("strace"):
        return None
    out = subprocess.run(["strace", "-c", "-f", "-o", "/dev/stderr"] + command,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    counts = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
            calls = parts[3]
            if calls.isdigit():
                counts[parts[-1]] = int(calls)
    return counts


def compare(name, molquen, plain, measured, files, limit, repeat):
    t_plain, t_measured, ratio = paired_times(molquen + plain, molquen + measured, repeat)
    verdict = "ok" if ratio <= limit else "OVER"
    print("%-13s plain %.3fs  %s %.3fs  paired median ratio %.2f (target %.1fx) %s"
          % (name, t_plain, " ".join(measured[-2:-1]), t_measured, ratio, limit, verdict))
    before = syscalls(molquen + plain)
    after = syscalls(molquen + measured)
    if before is not None and after is not None:
        added = {k: after.get(k, 0) - before.get(k, 0) for k in after}
        shown = ["%s %.2f" % (k, v / files) for k, v in sorted(added.items()) if v > files / 10]
        print("%-13s system calls added per file: %s" % ("", ", ".join(shown) or "none"))
    return ratio <= limit


def main(argv):
    repeat = 5
    if len(argv) > 2 and argv[0] == "--repeat":
        repeat = int(argv[1])
        argv = argv[2:]
    if len(argv) != 1:
        print(__doc__)
        return 2
    molquen = [os.path.abspath(argv[0])]
    ok = True
    programs = windows(programs_folder()) + "\\*"
    ok &= compare("versions", molquen, ["/-T", "/NF", programs], ["/-T", "/NF", "/V:V", programs],
                  2000, 3.0, repeat)
    described = windows(described_folder()) + "\\*"
    ok &= compare("descriptions", molquen, ["/-T", "/NF", described],
                  ["/-T", "/NF", "/+", described], 100000, 1.5, repeat)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
