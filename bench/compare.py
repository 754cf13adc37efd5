#!/usr/bin/env python3
"""Times whole runs of molquen against peer tools on a generated tree.

The tree (kept between runs in $MOLQUEN_BENCH_DIR, default /tmp/molquen-bench) holds 100,000
files in 1,000 folders of 100, a folder of 10,000 entries and a folder of 100,000 entries.
Each case runs every command a few times in the same run and reports the best wall time, the
ratio to molquen, the entries per second and the peak memory (max RSS of the child), then
checks the case's targets.

usage: bench/compare.py [--quick] [--repeat N] [--baseline OLD] path/to/molquen [case ...]

  --quick         one run of each command (a smoke test of the cases, not a measurement)
  --repeat N      runs per command (default 5, or $MOLQUEN_BENCH_REPEAT)
  --baseline OLD  also time another molquen binary (an older build) in every case
  case            run only the named cases
"""
import os
import shutil
import subprocess
import sys
import time

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")
DEFAULT_REPEAT = int(os.environ.get("MOLQUEN_BENCH_REPEAT", "5"))
FIND_FORMAT = "%TY-%Tm-%Td %TH:%TM %s %f\n"
FIND_PATH_FORMAT = "%TY-%Tm-%Td %TH:%TM %s %p\n"

# 49 extensions that the listed files do not have, then txt: every row walks the whole table.
OTHER_EXTENSIONS = ["e%02d" % i for i in range(49)]
COLORS = ["red", "green", "bright blue", "cyan", "yellow on blue", "magenta", "bright white"]


def color_definitions():
    groups = []
    for i in range(0, len(OTHER_EXTENSIONS), 7):
        words = " ".join(OTHER_EXTENSIONS[i:i + 7])
        groups.append("%s:%s" % (words, COLORS[(i // 7) % len(COLORS)]))
    groups.append("txt:bright green")
    return ";".join(groups)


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


def run(argv, env, repeat):
    """Best wall time over `repeat` runs and the peak resident memory (KB) of the command.

    The memory comes from /usr/bin/time, whose small process forks the command: the rusage of a
    child of this Python process would count the interpreter's own pages inherited by fork.
    """
    best, peak = None, 0
    report = os.path.join(ROOT, ".time-report")
    for _ in range(repeat):
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=ROOT, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            sys.exit("%s failed with status %d" % (" ".join(argv[:3]), proc.returncode))
        with open(report) as f:
            peak = max(peak, int(f.read().split()[-1]))
        best = elapsed if best is None else min(best, elapsed)
    return best, peak


def output_lines(argv, env):
    proc = subprocess.run(argv, cwd=ROOT, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return proc.stdout.count(b"\n")


def make_program_path():
    """20 folders of 250 executable files each; "target" is in folders 3, 11 and 19."""
    folders = [os.path.join(ROOT, "progpath", "p%02d" % i) for i in range(20)]
    for i, folder in enumerate(folders):
        make_files(folder, 250, prefix="prog")
        if i in (3, 11, 19):
            target = os.path.join(folder, "target")
            if not os.path.exists(target):
                with open(target, "wb") as f:
                    f.write(b"#!/bin/sh\n")
                os.chmod(target, 0o755)
    return folders


def windows_path(path):
    return "C:" + path.replace("/", "\\")


class Case:
    """Commands timed together. The first command is the one measured; `targets` are
    (label, limit) pairs: its time must stay within limit times that command's time.
    `rows` counts the entries for the rates (default: the first command's output lines)."""

    def __init__(self, commands, targets=(), rows=None, note="", min_rows=0):
        self.commands = commands
        self.targets = targets
        self.rows = rows
        self.note = note
        self.min_rows = min_rows


def cases(molquen, tree, base_env):
    folders = [os.path.join(tree, "d%03d" % d) for d in range(100)]
    big10k = os.path.join(ROOT, "big10k")
    big100k = os.path.join(ROOT, "big100k")
    color_env = dict(base_env, COLORDIR=color_definitions())
    have_tree = shutil.which("tree") is not None
    program_env = dict(base_env, PATH=":".join(make_program_path()))
    which = shutil.which("which") or "/usr/bin/which"
    recursive = [
        ("molquen /S", [molquen, "/S", windows_path(tree)]),
        ("du -s", ["du", "-s", tree]),
        ("ls -laR", ["ls", "-laR", tree]),
        ("find -printf", ["find", tree, "-printf", FIND_PATH_FORMAT]),
    ]
    if have_tree:
        recursive.append(("tree -a -s -D", ["tree", "-a", "-s", "-D", tree]))
    return {
        "folder-10k": Case([
            ("molquen", [molquen, windows_path(big10k)]),
            ("ls -l", ["ls", "-l", big10k]),
            ("find -printf", ["find", big10k, "-maxdepth", "1", "-printf", FIND_FORMAT]),
        ]),
        "folder-100k": Case([
            ("molquen", [molquen, windows_path(big100k)]),
            ("ls -l", ["ls", "-l", big100k]),
            ("find -printf", ["find", big100k, "-maxdepth", "1", "-printf", FIND_FORMAT]),
        ], targets=[("ls -l", 0.5), ("find -printf", 1.0)]),
        "100-folder-args": Case([
            ("molquen", [molquen] + [windows_path(f) for f in folders]),
            ("ls -l", ["ls", "-l"] + folders),
            ("find -printf", ["find"] + folders + ["-maxdepth", "1", "-printf", FIND_FORMAT]),
        ]),
        "recursive-tree": Case(recursive, targets=[("du -s", 1.2), ("ls -laR", 0.4)],
                               note="100,000 files in 1,000 folders", min_rows=101000),
        # The second command of the colour cases is the uncoloured listing of the same folder.
        "color-100k": Case([
            ("molquen color", [molquen, "/R:*ANSI", windows_path(big100k)], color_env),
            ("molquen plain", [molquen, windows_path(big100k)]),
        ], targets=[("molquen plain", 1.1)], note="COLORDIR with 50 extensions, txt last"),
        "program-path": Case([
            ("molquen /PathE", [molquen, "/PathE", "target"], program_env),
            ("which -a", [which, "-a", "target"], program_env),
        ], note="PATH of 20 folders holding 5,000 programs"),
        "examine-10k": Case([
            ("molquen /@ /I", [molquen, "/@", "/I", windows_path(big10k)]),
            ("molquen plain", [molquen, windows_path(big10k)]),
        ], note="link count and file id columns"),
    }


def with_baseline(case, molquen, baseline):
    """The case with every molquen command repeated for the baseline binary."""
    extra = []
    for command in case.commands:
        if command[1][0] == molquen:
            extra.append(("old " + command[0], [baseline] + command[1][1:]) + tuple(command[2:]))
    case.commands = case.commands[:1] + extra + case.commands[1:]
    return case


def split_command(command, base_env):
    label, argv = command[0], command[1]
    env = command[2] if len(command) > 2 else base_env
    return label, argv, env


def open_calls(argv, env):
    """The open and openat calls of a run (strace -c), or None without strace."""
    if shutil.which("strace") is None:
        return None
    report = os.path.join(ROOT, ".strace-report")
    proc = subprocess.run(["strace", "-f", "-c", "-e", "trace=open,openat", "-o", report] + argv,
                          cwd=ROOT, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if proc.returncode != 0:
        return None
    calls = 0
    with open(report) as f:
        for line in f:
            words = line.split()
            if len(words) >= 5 and words[-1] in ("open", "openat"):
                calls += int(words[3])
    return calls


def status_calls(argv, env):
    """The status queries of a run (strace -c: stat, lstat, fstatat, statx), or None."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    report = os.path.join(ROOT, ".strace-report")
    names = ("stat", "lstat", "newfstatat", "fstatat64", "statx")
    proc = subprocess.run([strace, "-f", "-c", "-e", "trace=" + ",".join(names), "-o", report]
                          + argv, cwd=ROOT, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if proc.returncode != 0:
        return None
    calls = 0
    with open(report) as f:
        for line in f:
            words = line.split()
            if len(words) >= 5 and words[-1] in names:
                calls += int(words[3])
    return calls


def run_case(name, case, base_env, repeat):
    print("== %s (best of %d)%s" % (name, repeat, "  [%s]" % case.note if case.note else ""))
    label0, argv0, env0 = split_command(case.commands[0], base_env)
    rows = case.rows or output_lines(argv0, env0)
    results = []
    for command in case.commands:
        label, argv, env = split_command(command, base_env)
        seconds, peak_kb = run(argv, env, repeat)
        results.append((label, seconds, peak_kb))
    base = results[0][1]
    print("  %-16s %10s  %-9s %17s  %15s" % ("command", "wall", "vs first", "rate", "peak memory"))
    for label, seconds, peak_kb in results:
        print("  %-16s %8.3f s  %6.2fx   %9.0f entries/s  peak %7d KB" %
              (label, seconds, seconds / base, rows / seconds, peak_kb))
    print("  %d rows, %.0f bytes of peak memory per row" % (rows, results[0][2] * 1024.0 / rows))
    if name.startswith("examine"):
        for label, argv, env in (split_command(c, base_env) for c in case.commands):
            calls = open_calls(argv, env)
            if calls is not None:
                print("  %-16s %7d open calls, %.3f per row" % (label, calls, calls / rows))
    if name == "program-path":
        for label, argv, env in (split_command(c, base_env) for c in case.commands):
            calls = status_calls(argv, env)
            if calls is not None:
                print("  %-16s %7d status queries for 20 folders" % (label, calls))
    if rows < case.min_rows:
        print("  only %d rows of the %d expected: targets not checked" % (rows, case.min_rows))
        return 0
    times = {label: seconds for label, seconds, _ in results}
    failed = 0
    for peer, limit in case.targets:
        if peer not in times:
            continue
        ratio = base / times[peer]
        verdict = "ok" if ratio <= limit else "MISSED"
        failed += verdict != "ok"
        print("  target: %s <= %.2fx %s: %.2fx %s" % (label0, limit, peer, ratio, verdict))
    return failed


def main():
    args = sys.argv[1:]
    repeat = DEFAULT_REPEAT
    if "--quick" in args:
        args.remove("--quick")
        repeat = 1
    if "--repeat" in args:
        at = args.index("--repeat")
        repeat = int(args[at + 1])
        del args[at:at + 2]
    baseline = None
    if "--baseline" in args:
        at = args.index("--baseline")
        baseline = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if args else 2
    molquen = os.path.abspath(args[0])
    selected = args[1:]
    tree = build_tree()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C",
           "HOME": os.environ.get("HOME", "/tmp")}
    all_cases = cases(molquen, tree, env)
    if baseline:
        all_cases = {name: with_baseline(case, molquen, baseline) for name, case in all_cases.items()}
    unknown = [name for name in selected if name not in all_cases]
    if unknown:
        sys.exit("unknown case %s; cases: %s" % (", ".join(unknown), " ".join(all_cases)))
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("machine: %d cores, load %s" % (os.cpu_count() or 0, load))
    missed = 0
    for name, case in all_cases.items():
        if selected and name not in selected:
            continue
        missed += run_case(name, case, env, repeat)
    if missed:
        print("%d target(s) missed" % missed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
