#!/usr/bin/env python3
"""Times /S over the bench tree of compare.py with and without the statistics timers.

usage: bench/statistics_cost.py [--repeat N] WITH_TIMERS NO_TIMERS

WITH_TIMERS is a normal build, NO_TIMERS one configured with
-DCMAKE_CXX_FLAGS=-DMOLQUEN_NO_TIMERS (every timer call compiled away). The runs of the three
commands (no timers, timers compiled in but off, /Y on) are interleaved so that a change of the
machine's load touches all alike; the best and the median wall time of each are printed with
their ratio to the build without timers. Build the tree first with bench/compare.py.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")


def windows_path(path):
    return "C:" + path.replace("/", "\\")


def wall(argv, env):
    """The wall time and the processor time (user and system, all threads) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return elapsed, cpu


def main():
    args = sys.argv[1:]
    repeat = 15
    if args[:1] == ["--repeat"]:
        repeat, args = int(args[1]), args[2:]
    with_timers, no_timers = args
    tree = windows_path(os.path.join(ROOT, "tree"))
    env = dict(os.environ, LC_ALL="C", TZ="UTC")
    env.pop("MOLQUEN", None)
    commands = [("no timers", [no_timers, "/S", tree]),
                ("timers, /Y off", [with_timers, "/S", tree]),
                ("timers, /Y on", [with_timers, "/S", "/Y", tree])]
    for _, argv in commands:
        wall(argv, env)  # warm the caches
    times = {name: [] for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    for _ in range(repeat):
        for name, argv in commands:
            elapsed, cpu = wall(argv, env)
            times[name].append(elapsed)
            cpus[name].append(cpu)
    base = statistics.median(times["no timers"])
    cpu_base = statistics.median(cpus["no timers"])
    for name, _ in commands:
        best, median = min(times[name]), statistics.median(times[name])
        cpu = statistics.median(cpus[name])
        print("%-16s wall best %6.1f ms median %6.1f ms (x%.3f)  cpu median %6.1f ms (x%.3f)" %
              (name, best * 1000, median * 1000, median / base, cpu * 1000, cpu / cpu_base))


if __name__ == "__main__":
    main()
