#!/usr/bin/env python3
"""Times whole runs of molquen against peer tools on a generated tree.

The trees (kept between runs in $MOLQUEN_BENCH_DIR, default /tmp/molquen-bench): "tree" holds
100,000 files in 1,000 folders of 100 (write times within 28 hours), "years" the same shape with
write times spread over 10 years, then a folder of 10,000 entries and one of 100,000 entries;
"million" (made only for the rows-1m case) 1,000,000 empty files in 1,000 folders.

The commands of a case run in rounds: each round runs every command once, in turn forwards and
backwards, so that a change of the machine's load meets every command alike. A case reports the
median wall time of each command, the median of the per-round ratios of the first command to
each other one (the paired ratio), the entries per second and the peak memory (max RSS of the
child), then checks the case's targets against the paired ratios.

usage: bench/compare.py [--quick] [--repeat N] [--baseline OLD] path/to/molquen [case ...]

  --quick         one round (a smoke test of the cases, not a measurement)
  --repeat N      rounds (default 7, or $MOLQUEN_BENCH_REPEAT)
  --baseline OLD  also time another molquen binary (an older build) in every case
  case            run only the named cases (rows-1m and instructions run only when named)
"""
import os
import shutil
import subprocess
import sys
import time

ROOT = os.environ.get("MOLQUEN_BENCH_DIR", "/tmp/molquen-bench")
DEFAULT_REPEAT = int(os.environ.get("MOLQUEN_BENCH_REPEAT", "7"))
# Cases that take long to prepare or to run: only when named.
ON_REQUEST = ("rows-1m", "instructions")
TEN_YEARS = 10 * 365 * 86400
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


def make_files(folder, count, prefix="file", stamp_of=None, size_of=lambda i: i % 4096):
    os.makedirs(folder, exist_ok=True)
    if len(os.listdir(folder)) >= count:
        return
    stamp = 1299513900  # 2011-03-07 16:05 UTC
    for i in range(count):
        path = os.path.join(folder, "%s%06d.txt" % (prefix, i))
        with open(path, "wb") as f:
            size = size_of(i)
            if size:
                f.write(b"x" * size)
        when = stamp_of(i) if stamp_of else stamp + i
        os.utime(path, (when, when))


def build_years_tree():
    """1,000 folders of 100 files whose write times spread evenly over 10 years."""
    years = os.path.join(ROOT, "years")
    marker = os.path.join(ROOT, ".complete-years")
    if os.path.exists(marker):
        return years
    start = 1262304000  # 2010-01-01 00:00 UTC
    step = TEN_YEARS // 100000
    for d in range(1000):
        make_files(os.path.join(years, "y%03d" % d), 100,
                   stamp_of=lambda i, d=d: start + (d * 100 + i) * step + (i * 7919) % 3600,
                   size_of=lambda i: i % 512)
    open(marker, "w").close()
    return years


def build_million_tree():
    """1,000 folders of 1,000 empty files (for the memory per row of a large collected run)."""
    million = os.path.join(ROOT, "million")
    marker = os.path.join(ROOT, ".complete-million")
    if os.path.exists(marker):
        return million
    for d in range(1000):
        make_files(os.path.join(million, "m%03d" % d), 1000, size_of=lambda i: 0)
    open(marker, "w").close()
    return million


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


def run_once(argv, env):
    """The wall time of one run and the peak resident memory (KB) of the command.

    The memory comes from /usr/bin/time, whose small process forks the command: the rusage of a
    child of this Python process would count the interpreter's own pages inherited by fork.
    """
    report = os.path.join(ROOT, ".time-report-%d" % os.getpid())
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=ROOT, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv[:4]), proc.returncode))
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return elapsed, peak


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    return (ordered[middle - 1] + ordered[middle]) / 2.0


def run_rounds(commands, repeat):
    """Runs every (label, argv, env) once per round, forwards in even rounds and backwards in odd
    ones. Returns per command its wall times (one per round) and peak memory (KB)."""
    times = [[] for _ in commands]
    peaks = [0 for _ in commands]
    order = list(range(len(commands)))
    for round_number in range(repeat):
        for i in (order if round_number % 2 == 0 else order[::-1]):
            label, argv, env = commands[i]
            elapsed, peak = run_once(argv, env)
            times[i].append(elapsed)
            peaks[i] = max(peaks[i], peak)
    return times, peaks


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
    (label, limit) pairs: its time must stay within limit times that command's time (the median
    of the paired ratios). `rows` counts the entries for the rates (default: the first command's
    output lines); `min_cpus` is the number of processors the targets need."""

    def __init__(self, commands, targets=(), rows=None, note="", min_rows=0, min_cpus=1,
                 row_bytes_limit=None):
        self.commands = commands
        self.targets = targets
        self.rows = rows
        self.note = note
        self.min_rows = min_rows
        self.min_cpus = min_cpus
        self.row_bytes_limit = row_bytes_limit


def usable_cpus():
    try:
        return sorted(os.sched_getaffinity(0))
    except AttributeError:
        return list(range(os.cpu_count() or 1))


def pinned(argv, count):
    """argv run on `count` processors (the last ones this process may use) with taskset."""
    cpus = usable_cpus()[-count:]
    return ["taskset", "-c", ",".join(str(c) for c in cpus)] + argv


def fd_program():
    return shutil.which("fd") or shutil.which("fdfind")


def cases(molquen, tree, base_env, years):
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
    fd = fd_program()
    bare_tree = [
        ("molquen /S /B", [molquen, "/S", "/B", windows_path(tree)]),
        ("ls -fR", ["ls", "-fR", tree]),
    ]
    bare_targets = [("ls -fR", 1.2)]
    if fd:
        bare_tree.append(("fd -H -u", [fd, "-H", "-u", ".", tree]))
        bare_targets.append(("fd -H -u", 1.0))
    core_commands = []
    for count in (1, 2, 4):
        core_commands.append(("molquen /S @%d" % count,
                              pinned([molquen, "/S", windows_path(tree)], count)))
        core_commands.append(("du -s @%d" % count, pinned(["du", "-s", tree], count)))
        core_commands.append(("molquen /S/B @%d" % count,
                              pinned([molquen, "/S", "/B", windows_path(tree)], count)))
        if fd:
            core_commands.append(("fd -H -u @%d" % count, pinned([fd, "-H", "-u", ".", tree], count)))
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
        # Bare and wide listings ask for no facts they do not show.
        "bare-tree": Case(bare_tree, targets=bare_targets, note="100,000 files in 1,000 folders",
                          min_rows=101000, min_cpus=4 if fd else 1),
        # Where the bare listing's time goes: the sort by name, the rows and the walk alone
        # (folders only: every folder is read, 1,000 rows are made).
        "bare-tree-parts": Case([
            ("molquen /S /B", [molquen, "/S", "/B", windows_path(tree)]),
            ("molquen /S /B /O:U", [molquen, "/S", "/B", "/O:U", windows_path(tree)]),
            ("molquen /S /B /A:D", [molquen, "/S", "/B", "/A:D", windows_path(tree)]),
            ("ls -fR", ["ls", "-fR", tree]),
        ], note="sorted, unsorted, folders only", min_rows=101000),
        "bare-100k": Case([
            ("molquen /B", [molquen, "/B", windows_path(big100k)]),
            ("ls -1", ["ls", "-1", big100k]),
        ], targets=[("ls -1", 1.0)]),
        "wide-100k": Case([
            ("molquen /W", [molquen, "/W", windows_path(big100k)]),
            ("ls -C", ["ls", "-C", big100k]),
        ], targets=[("ls -C", 1.0)]),
        # The cost of collecting and sorting the rows against the unsorted listing.
        "sorted-vs-unsorted": Case([
            ("molquen /S", [molquen, "/S", windows_path(tree)]),
            ("molquen /S /O:U", [molquen, "/S", "/O:U", windows_path(tree)]),
        ], targets=[("molquen /S /O:U", 1.1)], min_rows=101000),
        "years-tree": Case([
            ("molquen /S", [molquen, "/S", windows_path(years)]),
            ("du -s", ["du", "-s", years]),
            ("ls -laR", ["ls", "-laR", years]),
        ], targets=[("du -s", 1.2)], note="write times over 10 years", min_rows=101000),
        # Many small folders: the read-ahead has to stay ahead of the walk.
        "usr": Case([
            ("molquen /S /-J", [molquen, "/S", "/-J", "C:\\usr"]),
            ("du -s", ["du", "-s", "/usr"]),
            ("ls -laR", ["ls", "-laR", "/usr"]),
        ], targets=[("du -s", 1.0)]),
        "one-cpu": Case([
            ("molquen /S", pinned([molquen, "/S", windows_path(tree)], 1)),
            ("du -s", pinned(["du", "-s", tree], 1)),
            ("ls -laR", pinned(["ls", "-laR", tree], 1)),
        ], targets=[("du -s", 1.2)], note="pinned to one processor", min_rows=101000),
        "one-cpu-years": Case([
            ("molquen /S", pinned([molquen, "/S", windows_path(years)], 1)),
            ("du -s", pinned(["du", "-s", years], 1)),
        ], targets=[("du -s", 1.2)], note="pinned to one processor", min_rows=101000),
        "cores": Case(core_commands, note="pinned to 1, 2 and 4 processors", min_rows=101000),
    }


def with_baseline(case, molquen, baseline):
    """The case with every molquen command repeated for the baseline binary."""
    extra = []
    for command in case.commands:
        if molquen in command[1]:
            argv = [baseline if word == molquen else word for word in command[1]]
            extra.append(("old " + command[0], argv) + tuple(command[2:]))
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
    report = os.path.join(ROOT, ".strace-report-%d" % os.getpid())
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
    os.remove(report)
    return calls


def paired_ratio(times, a, b):
    """The median over the rounds of command a's time over command b's."""
    return median([x / y for x, y in zip(times[a], times[b])])


def check_targets(label0, pairs, limits, times, labels):
    failed = 0
    for (a, b), limit in zip(pairs, limits):
        ratio = paired_ratio(times, labels.index(a), labels.index(b))
        if limit is None:
            print("  paired: %s / %s: %.2fx" % (a, b, ratio))
            continue
        verdict = "met" if ratio <= limit else "NOT MET"
        failed += verdict != "met"
        print("  target: %s <= %.2fx %s: %.2fx %s" % (a, limit, b, ratio, verdict))
    return failed


def status_calls(argv, env):
    """The status queries of a run (strace -c: stat, lstat, fstatat, statx), or None."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    report = os.path.join(ROOT, ".strace-report-%d" % os.getpid())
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
    print("== %s (median of %d paired rounds)%s" %
          (name, repeat, "  [%s]" % case.note if case.note else ""))
    commands = [split_command(c, base_env) for c in case.commands]
    label0, argv0, env0 = commands[0]
    rows = case.rows or output_lines(argv0, env0)
    times, peaks = run_rounds(commands, repeat)
    labels = [c[0] for c in commands]
    print("  %-18s %10s  %-9s %17s  %15s" % ("command", "median", "paired", "rate", "peak memory"))
    for i, label in enumerate(labels):
        seconds = median(times[i])
        print("  %-18s %8.3f s  %6.2fx   %9.0f entries/s  peak %7d KB" %
              (label, seconds, paired_ratio(times, 0, i), rows / seconds, peaks[i]))
    row_bytes = peaks[0] * 1024.0 / rows
    print("  %d rows, %.0f bytes of peak memory per row" % (rows, row_bytes))
    if name.startswith("examine"):
        for label, argv, env in commands:
            calls = open_calls(argv, env)
            if calls is not None:
                print("  %-18s %7d open calls, %.3f per row" % (label, calls, calls / rows))
    if name == "program-path":
        for label, argv, env in commands:
            calls = status_calls(argv, env)
            if calls is not None:
                print("  %-18s %7d status queries for 20 folders" % (label, calls))
    failed = 0
    if case.row_bytes_limit is not None:
        verdict = "met" if row_bytes <= case.row_bytes_limit else "NOT MET"
        failed += verdict != "met"
        print("  target: %s <= %d bytes per row: %.0f %s" %
              (label0, case.row_bytes_limit, row_bytes, verdict))
    if name == "cores":
        pairs = []
        for count in (1, 2, 4):
            pairs.append(("molquen /S @%d" % count, "du -s @%d" % count))
            if "fd -H -u @%d" % count in labels:
                pairs.append(("molquen /S/B @%d" % count, "fd -H -u @%d" % count))
        limits = [1.0 if p[0] == "molquen /S/B @4" else None for p in pairs]
        return failed + check_targets(label0, pairs, limits, times, labels)
    if rows < case.min_rows:
        print("  only %d rows of the %d expected: targets not checked" % (rows, case.min_rows))
        return failed
    cpus = len(usable_cpus())
    if cpus < case.min_cpus:
        print("  %d processors of the %d the targets need: targets not checked" %
              (cpus, case.min_cpus))
        return failed
    targets = [(label0, peer) for peer, _ in case.targets if peer in labels]
    limits = [limit for peer, limit in case.targets if peer in labels]
    return failed + check_targets(label0, targets, limits, times, labels)


def count_instructions(molquen, tree, env):
    """Instructions per row of /S over the tree under callgrind (valgrind), or None."""
    if shutil.which("valgrind") is None:
        return None
    out = os.path.join(ROOT, ".callgrind-%d" % os.getpid())
    argv = [molquen, "/S", windows_path(tree)]
    rows = output_lines(argv, env)
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                          cwd=ROOT, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.remove(out)
    for line in proc.stderr.decode(errors="replace").splitlines():
        if "Collected" in line:
            return int(line.split()[-1]), rows
    return None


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
    years = build_years_tree()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C",
           "HOME": os.environ.get("HOME", "/tmp")}
    all_cases = cases(molquen, tree, env, years)
    if "rows-1m" in selected:
        million = build_million_tree()
        all_cases["rows-1m"] = Case([
            ("molquen /S", [molquen, "/S", windows_path(million)]),
            ("ls -lR", ["ls", "-lR", million]),
        ], note="1,000,000 empty files in 1,000 folders", row_bytes_limit=200)
    if baseline:
        all_cases = {name: with_baseline(case, molquen, baseline) for name, case in all_cases.items()}
    unknown = [name for name in selected if name not in all_cases and name != "instructions"]
    if unknown:
        sys.exit("unknown case %s; cases: %s" % (", ".join(unknown), " ".join(all_cases)))
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("machine: %d cores, load %s" % (os.cpu_count() or 0, load))
    missed = 0
    for name, case in all_cases.items():
        if (selected and name not in selected) or (not selected and name in ON_REQUEST):
            continue
        missed += run_case(name, case, env, repeat)
    if "instructions" in selected:
        for label, binary in [("molquen", molquen)] + ([("old", baseline)] if baseline else []):
            counted = count_instructions(binary, tree, env)
            if counted is None:
                print("== instructions: valgrind is missing")
                continue
            instructions, rows = counted
            per_row = instructions / rows
            verdict = "met" if per_row <= 4000 else "NOT MET"
            missed += verdict != "met"
            print("== instructions (%s /S, callgrind): %d in all, %d rows, %.0f per row; "
                  "target <= 4000 per row: %s" % (label, instructions, rows, per_row, verdict))
    with open("/proc/loadavg") as f:
        print("load at the end: %s" % " ".join(f.read().split()[:3]))
    if missed:
        print("%d target(s) not met" % missed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
