#!/usr/bin/env python3
"""Times molquen's checksum columns against peer tools in the same run.

Uses the tree and the helpers of compare.py (the tree is built there when missing) and a 1 GiB
file of random bytes beside it ($MOLQUEN_BENCH_DIR, default /tmp/molquen-bench). The page cache
is warmed before each case.

  big-<digest>  one 1 GiB file, one digest: MB/s of molquen, of the coreutils tool and of
                `openssl speed -evp` (16 KiB blocks); target: molquen >= 0.9x openssl
  big-all       the seven digests at once: molquen on every processor and on one, and the
                one-pass peer rhash with the same seven digests where it is installed (its
                --all adds a dozen slower ones); targets: >= 4x rhash with 4 or more
                processors, and on one processor no slower than rhash
  tree-sha256   /S /SHA:256 over the 100,000 files of the tree against find -exec sha256sum and
                `rhash -r --sha256`: files per second

usage: bench/compare_digests.py [--repeat N] path/to/molquen [case ...]
"""
import os
import re
import shutil
import subprocess
import sys

import compare

BIG_BYTES = 1 << 30
KINDS = [  # (case, molquen switch, coreutils command, openssl name)
    ("crc32", "/3", None, None),
    ("md5", "/5", ["md5sum"], "md5"),
    ("sha1", "/SHA:1", ["sha1sum"], "sha1"),
    ("sha256", "/SHA:256", ["sha256sum"], "sha256"),
    ("sha512", "/SHA:512", ["sha512sum"], "sha512"),
]
ALL_SWITCHES = ["/3", "/5", "/SHA:1", "/SHA:224", "/SHA:256", "/SHA:384", "/SHA:512"]


def big_file():
    path = os.path.join(compare.ROOT, "digest-1g")
    if os.path.exists(path) and os.path.getsize(path) == BIG_BYTES:
        return path
    os.makedirs(compare.ROOT, exist_ok=True)
    with open(path, "wb") as f:
        for _ in range(BIG_BYTES >> 24):
            f.write(os.urandom(1 << 24))
    return path


def warm(path):
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL)


def openssl_rate(name):
    """MB/s of `openssl speed -evp name` for 16 KiB blocks, or None."""
    if shutil.which("openssl") is None:
        return None
    proc = subprocess.run(["openssl", "speed", "-evp", name, "-bytes", "16384", "-seconds", "2"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = [l for l in proc.stdout.splitlines() if l.strip()]
    match = re.search(r"([\d.]+)k\s*$", lines[-1]) if lines else None
    return float(match.group(1)) / 1000 if match else None


def report(rows, unit, amount):
    """Prints (label, (seconds, peak KB)) rows."""
    width = max(len(label) for label, _ in rows)
    for label, (seconds, peak_kb) in rows:
        print("  %-*s %8.3f s  %10.0f %s  peak %7d KB" %
              (width, label, seconds, amount / seconds, unit, peak_kb))


def big_cases(molquen, env, repeat, selected):
    path = big_file()
    target = compare.windows_path(path)
    columns = [molquen, "/-T", "/K", "/M"]
    missed = 0
    for name, switch, tool, ssl in KINDS:
        if selected and "big-" + name not in selected:
            continue
        warm(path)
        rows = [("molquen " + switch, run(columns + [switch, target], env, repeat))]
        if tool and shutil.which(tool[0]):
            rows.append((tool[0], run(tool + [path], env, repeat)))
        print("== big-%s (1 GiB, best of %d)" % (name, repeat))
        report(rows, "MB/s", BIG_BYTES / 1e6)
        rate = openssl_rate(ssl) if ssl else None
        if rate:
            ours = BIG_BYTES / 1e6 / rows[0][1][0]
            verdict = "ok" if ours >= 0.9 * rate else "MISSED"
            missed += verdict != "ok"
            print("  openssl speed -evp %s: %.0f MB/s; target molquen >= 0.90x: %.2fx %s" %
                  (ssl, rate, ours / rate, verdict))
    if selected and "big-all" not in selected:
        return missed
    warm(path)
    rows = [("molquen all seven", run(columns + ALL_SWITCHES + [target], env, repeat))]
    one_core = ["taskset", "-c", "0"] if shutil.which("taskset") else None
    if one_core:
        rows.append(("molquen, 1 processor",
                     run(one_core + columns + ALL_SWITCHES + [target], env, repeat)))
    rhash = shutil.which("rhash")
    if rhash:
        seven = ["--crc32", "--md5", "--sha1", "--sha224", "--sha256", "--sha384", "--sha512"]
        rows.append(("rhash, the seven", run(["rhash"] + seven + [path], env, repeat)))
    print("== big-all (1 GiB, seven digests, best of %d)" % repeat)
    report(rows, "MB/s", BIG_BYTES / 1e6)
    if rhash and (os.cpu_count() or 1) >= 4:
        ratio = rows[-1][1][0] / rows[0][1][0]
        verdict = "ok" if ratio >= 4 else "MISSED"
        missed += verdict != "ok"
        print("  target: >= 4x rhash: %.2fx %s" % (ratio, verdict))
    if rhash and one_core:
        ratio = rows[-1][1][0] / rows[1][1][0]
        verdict = "ok" if ratio >= 1 else "MISSED"
        missed += verdict != "ok"
        print("  target: on one processor >= 1x rhash: %.2fx %s" % (ratio, verdict))
    return missed


def run(argv, env, repeat):
    """(best wall time, peak KB) of `repeat` runs."""
    results = [compare.run_once(argv, env) for _ in range(repeat)]
    return min(t for t, _ in results), max(p for _, p in results)


def tree_case(molquen, env, repeat):
    """Paired rounds (alternating order) of the three commands: medians and per-round ratios."""
    tree = compare.build_tree()
    files = 100000
    warm_cmd = ["find", tree, "-type", "f", "-exec", "cat", "{}", "+"]
    subprocess.run(warm_cmd, stdout=subprocess.DEVNULL)
    commands = [("molquen /S /SHA:256", [molquen, "/S", "/SHA:256", compare.windows_path(tree)]),
                ("find -exec sha256sum", ["find", tree, "-type", "f", "-exec", "sha256sum", "{}",
                                          "+"])]
    if shutil.which("rhash"):
        commands.append(("rhash -r --sha256", ["rhash", "-r", "--sha256", tree]))
    times, peaks = compare.run_rounds([(label, argv, env) for label, argv in commands], repeat)
    print("== tree-sha256 (%d files, median of %d paired rounds)" % (files, repeat))
    report([(label, (compare.median(times[i]), peaks[i])) for i, (label, _) in enumerate(commands)],
           "files/s", files)
    missed = 0
    for i in range(1, len(commands)):
        ratio = compare.paired_ratio(times, i, 0)
        line = "  files/s against %s: %.2fx (paired median)" % (commands[i][0], ratio)
        if commands[i][0].startswith("rhash") and (os.cpu_count() or 1) >= 4:
            verdict = "ok" if ratio >= 2 else "MISSED"
            missed += verdict != "ok"
            line += "; target >= 2x: %s" % verdict
        print(line)
    return missed


def main():
    args = sys.argv[1:]
    repeat = 3
    if "--repeat" in args:
        at = args.index("--repeat")
        repeat = int(args[at + 1])
        del args[at:at + 2]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if args else 2
    molquen = os.path.abspath(args[0])
    selected = args[1:]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C",
           "HOME": os.environ.get("HOME", "/tmp")}
    with open("/proc/loadavg") as f:
        print("machine: %d cores, load %s" % (os.cpu_count() or 0, " ".join(f.read().split()[:3])))
    missed = 0
    if not selected or any(name.startswith("big-") for name in selected):
        missed += big_cases(molquen, env, repeat, selected)
    if not selected or "tree-sha256" in selected:
        missed += tree_case(molquen, env, repeat)
    if missed:
        print("%d target(s) missed" % missed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
