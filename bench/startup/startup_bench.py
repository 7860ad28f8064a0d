#!/usr/bin/env python3
"""Start-up of the program against two anchors, launched in turn: a bare Qt Widgets window, and
the same window with one line of text on it (a window with any text starts the font system,
which a bare one never does).

Each process prints one line when the first frame of its window has been painted (the start-up
probe, enabled by KORVALINE_STARTUP_PROBE), with the monotonic clock at that moment and VmHWM
(peak resident memory) at that moment. The time to the first frame is that clock minus the clock
read here just before the launch. Prints the medians of each program and, for each anchor, the
median of the ratios of each round's starts.

  bench/startup/startup_bench.py --build-dir build [--runs 15] [--platform offscreen] [--build]

With --idle it measures the idle program instead: the text window, the signed-in shell without
the back end (bench/startup_idle_shell) and the real program (bin/korvaline) signed in on its
embedded back end are each left alone for 10 s after their first frame (the program: after the
first frame of its signed-in shell), then report their resident memory (VmRSS) and thread count;
it prints the medians and the median of the per-round ratios against the text window. Before the
runs, bench/startup_idle_account signs a firm up in a temporary data folder and leaves its
founder signed in the way the program remembers a sign-in, so every start of the program opens
on the shell.

  bench/startup/startup_bench.py --build-dir build --idle [--runs 5]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MARKER = re.compile(rb"korvaline-startup-probe first-frame monotonic-ns=(\d+) vm-hwm-kb=(-?\d+)")
IDLE_MARKER = re.compile(rb"korvaline-startup-probe idle after-ms=\d+ vm-rss-kb=(-?\d+) threads=(-?\d+)")


IDLE_EMAIL = "owner@idle-bench.test"
IDLE_PASSWORD = "idle-bench-pass-1"


def signed_in_firm(account, platform, timeout_seconds, prefix):
    """A temporary data folder in which bench/startup_idle_account signed a firm up and left its
    founder signed in, and the environment that makes the program use it (no start-up probe set):
    (folder, environment). The caller removes the folder."""
    home = tempfile.mkdtemp(prefix=prefix)
    environment = dict(os.environ)
    environment.update({
        "QT_QPA_PLATFORM": platform,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
    })
    environment.pop("KORVALINE_STARTUP_PROBE", None)
    # The program's database and mail outbox stay in its data folder (the defaults).
    for variable in ("KORVALINE_DATABASE_PATH", "KORVALINE_OUTBOX_DIR", "KORVALINE_BACKEND_URL",
                     "KORVALINE_BACKEND_ENGINE"):
        environment.pop(variable, None)
    made = subprocess.run([account, IDLE_EMAIL, IDLE_PASSWORD], env=environment, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout_seconds)
    if made.returncode != 0:
        shutil.rmtree(home, ignore_errors=True)
        sys.exit("the signed-in firm could not be prepared:\n" + made.stdout.decode(errors="replace"))
    return home, environment


def launch_idle(executable, environment, timeout_seconds):
    """One idle run: (resident kilobytes, threads) 10 s after the first frame."""
    process = subprocess.Popen([executable], env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    watchdog = threading.Timer(timeout_seconds, process.kill)
    watchdog.start()
    seen = []
    try:
        for line in process.stderr:
            seen.append(line)
            match = IDLE_MARKER.search(line)
            if match:
                return int(match.group(1)), int(match.group(2))
        raise RuntimeError("%s gave no idle marker; its output:\n%s"
                           % (executable, b"".join(seen[-40:]).decode(errors="replace")))
    finally:
        watchdog.cancel()
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stderr.close()


def idle_main(arguments, build_dir):
    programs = {
        "text window": os.path.join(build_dir, "bench", "startup_text_window"),
        "idle shell": os.path.join(build_dir, "bench", "startup_idle_shell"),
        "korvaline": os.path.join(build_dir, "bin", "korvaline"),
    }
    account = os.path.join(build_dir, "bench", "startup_idle_account")
    for name, path in list(programs.items()) + [("account maker", account)]:
        if not os.access(path, os.X_OK):
            sys.exit("%s not found at %s (build it, or pass --build)" % (name, path))
    probes = {name: "idle" for name in programs}
    probes["korvaline"] = "idle:appShellPage"
    results = {name: [] for name in programs}
    home, environment = signed_in_firm(account, arguments.platform, arguments.timeout, "korvaline-idle-bench-")
    try:
        for run in range(arguments.runs):
            order = list(programs.items())
            shift = run % len(order)
            order = order[shift:] + order[:shift]
            for name, path in order:
                results[name].append(launch_idle(path, dict(environment, KORVALINE_STARTUP_PROBE=probes[name]),
                                                 arguments.timeout))
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print("idle, 10 s after the first frame (korvaline: of its signed-in shell), %d runs each, QT_QPA_PLATFORM=%s"
          % (arguments.runs, arguments.platform))
    print("%-12s %12s %10s" % ("", "RSS MB", "threads"))
    for name in programs:
        print("%-12s %12.1f %10.0f" % (name, statistics.median(r[0] for r in results[name]) / 1024.0,
                                       statistics.median(r[1] for r in results[name])))
    for name in ("idle shell", "korvaline"):
        ratio = statistics.median(ours[0] / theirs[0] for ours, theirs in zip(results[name], results["text window"]))
        print("median ratio (%s / text window): RSS %.2fx" % (name, ratio))


def launch(executable, environment, timeout_seconds):
    """One start: (milliseconds to the first frame, peak resident kilobytes then)."""
    started = time.monotonic_ns()
    process = subprocess.Popen([executable], env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # A process that hangs before its first frame, printing nothing, is ended here.
    watchdog = threading.Timer(timeout_seconds, process.kill)
    watchdog.start()
    seen = []
    try:
        for line in process.stderr:
            seen.append(line)
            match = MARKER.search(line)
            if match:
                return (int(match.group(1)) - started) / 1e6, int(match.group(2))
        raise RuntimeError("%s gave no first-frame marker; its output:\n%s"
                           % (executable, b"".join(seen[-40:]).decode(errors="replace")))
    finally:
        watchdog.cancel()
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stderr.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--runs", type=int, default=15, help="measured starts of each program")
    parser.add_argument("--warmup", type=int, default=2, help="starts of each left out of the figures")
    parser.add_argument("--platform", default="offscreen", help="QT_QPA_PLATFORM of both programs")
    parser.add_argument("--build", action="store_true", help="build both programs first")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--idle", action="store_true", help="the idle figure instead of the start-up")
    arguments = parser.parse_args()

    build_dir = os.path.abspath(arguments.build_dir)
    if arguments.idle:
        if arguments.build:
            subprocess.check_call(["cmake", "--build", build_dir, "-j2", "--target", "startup_idle_shell",
                                   "startup_text_window", "startup_idle_account", "korvaline"])
        idle_main(arguments, build_dir)
        return
    if arguments.build:
        subprocess.check_call(["cmake", "--build", build_dir, "-j2", "--target", "korvaline", "startup_bare_window",
                               "startup_text_window"])
    programs = {
        "bare window": os.path.join(build_dir, "bench", "startup_bare_window"),
        "text window": os.path.join(build_dir, "bench", "startup_text_window"),
        "korvaline": os.path.join(build_dir, "bin", "korvaline"),
    }
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            sys.exit("%s not found at %s (build it, or pass --build)" % (name, path))

    # All programs get the same fresh preferences folders, kept across the runs so every start
    # after the first is an ordinary (not a first-ever) start; the font cache stays the user's.
    home = tempfile.mkdtemp(prefix="korvaline-startup-bench-")
    environment = dict(os.environ)
    environment.update({
        "QT_QPA_PLATFORM": arguments.platform,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "KORVALINE_STARTUP_PROBE": "exit",
    })

    results = {name: [] for name in programs}
    try:
        for run in range(arguments.warmup + arguments.runs):
            # Rotate which one goes first, so none always inherits another's warm caches.
            order = list(programs.items())
            shift = run % len(order)
            order = order[shift:] + order[:shift]
            for name, path in order:
                sample = launch(path, environment, arguments.timeout)
                if run >= arguments.warmup:
                    results[name].append(sample)
    finally:
        shutil.rmtree(home, ignore_errors=True)

    def median(name, index):
        return statistics.median(sample[index] for sample in results[name])

    print("start-up, %d runs each, QT_QPA_PLATFORM=%s" % (arguments.runs, arguments.platform))
    print("%-12s %16s %18s" % ("", "first frame ms", "peak RSS MB"))
    for name in programs:
        print("%-12s %16.1f %18.1f" % (name, median(name, 0), median(name, 1) / 1024.0))
    # Each round's starts form a pair with each anchor; the median of the pairs' ratios is the figure.
    def pair_ratio(anchor, index):
        return statistics.median(ours[index] / theirs[index]
                                 for ours, theirs in zip(results["korvaline"], results[anchor]))
    for anchor in ("bare window", "text window"):
        print("median ratio (korvaline / %s): first frame %.2fx, peak RSS %.2fx"
              % (anchor, pair_ratio(anchor, 0), pair_ratio(anchor, 1)))


if __name__ == "__main__":
    main()
