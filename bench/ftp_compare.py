#!/usr/bin/env python3
"""Times a recursive listing of an FTP site over loopback: molquen /S against wget --spider -r
(and lftp's find when it is installed), measured in the same run.

The site is the test server of tests/e2e/ftp_server.py (pyftpdlib under /usr/bin/python3) on
127.0.0.1 and a free port, serving a generated tree of 10,000 files in 100 folders. Each command
runs a few times; the best wall time, the ratio to molquen and the connections that the server
saw for one run are reported.

usage: bench/ftp_compare.py [--repeat N] path/to/molquen
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "tests", "e2e", "ftp_server.py")


def make_tree(root):
    for d in range(100):
        folder = os.path.join(root, "d%03d" % d)
        os.makedirs(folder, exist_ok=True)
        for f in range(100):
            with open(os.path.join(folder, "f%03d.txt" % f), "w") as out:
                out.write("x" * f)


def start_server(root, log):
    server = subprocess.Popen(["/usr/bin/python3", SERVER, "--root", root, "--log", log],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if not line.startswith("PORT "):
        server.kill()
        sys.exit("the test FTP server did not start")
    return server, int(line.split()[1])


def sessions(log):
    with open(log) as f:
        return sum("FTP session opened" in line for line in f)


def best_time(command, repeat, log, cwd):
    best = None
    opened = 0
    for _ in range(repeat):
        before = sessions(log)
        start = time.monotonic()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd,
                       check=False)
        elapsed = time.monotonic() - start
        opened = sessions(log) - before
        best = elapsed if best is None else min(best, elapsed)
    return best, opened


def main():
    args = sys.argv[1:]
    repeat = 3
    if args[:1] == ["--repeat"]:
        repeat = int(args[1])
        args = args[2:]
    if len(args) != 1:
        sys.exit(__doc__)
    molquen = os.path.abspath(args[0])
    work = tempfile.mkdtemp(prefix="molquen-ftp-bench-")
    try:
        root = os.path.join(work, "site")
        make_tree(root)
        log = os.path.join(work, "server.log")
        server, port = start_server(root, log)
        url = "ftp://127.0.0.1:%d/" % port
        spider = os.path.join(work, "spider")
        os.makedirs(spider)
        commands = [("molquen /S /B", [molquen, "/S", "/B", url])]
        if shutil.which("lftp"):
            commands.append(("lftp find", ["lftp", "-c", "open %s; find" % url]))
        if shutil.which("wget"):
            commands.append(("wget --spider -r", ["wget", "-q", "--spider", "-r", "-l", "inf",
                                                  "-nH", url]))
        results = []
        for name, command in commands:
            best, opened = best_time(command, repeat, log, spider)
            results.append((name, best, opened))
        server.kill()
        server.wait()
        base = results[0][1]
        print("%-20s %10s %8s %12s" % ("command", "best s", "ratio", "connections"))
        for name, best, opened in results:
            print("%-20s %10.3f %8.2f %12d" % (name, best, best / base, opened))
        peers = [best for name, best, _ in results[1:]]
        if peers and base > 2 * min(peers):
            print("molquen is slower than twice the fastest peer")
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
