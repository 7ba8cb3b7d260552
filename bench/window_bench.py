#!/usr/bin/env python3
"""The window program against a bare Qt Widgets window, on a display of its own: how soon its
main window is shown, how much memory it holds after a match, and how long its event loop can
be kept waiting by a busy console.

The display: an Xvfb started here (-displayfd, 1280x1024x24, no TCP) and stopped by its
process id at the end; every program runs on it with QT_QPA_PLATFORM=xcb. The window program's
settings file is written into a temporary folder and connects nothing.

Start-up: build/bench/window_startup composes the window program as vexmoor does
(ui::WindowProgram: the settings read, the program and its main window built, the window shown,
the program started) and build/bench/bare_window shows one empty QMainWindow of the same size.
Each prints the CLOCK_MONOTONIC time of the turn of its event loop after the main window's first
paint and leaves at once; "shown" is that time less the moment this script started the process,
so it holds the process start and the loading of the libraries. "process" is the whole run, to
the process's end. The two run in alternation (program, bare, program, bare, ...) after one pair
not counted; figures are the medians of the runs, the ratios the medians of the ratios pair by
pair. Target: shown under 2 x the bare window's.

Memory: build/bench/window_memory composes and shows the window program the same way and gives
its console pipeline the `log` lines of tools/console-sim/scenarios/demo_match.txt (the match of
the demo of scripts/run), one a turn of the event loop, as a session past its start-up; half a
second later it reads VmRSS and VmHWM from /proc/self/status. `bare_window --memory` reads them
half a second after its first paint. In alternation as above; target: peak (VmHWM) under 1.5 x
the bare window's.

Load: build/bench/window_load composes and shows the window program and gives it a generated
match log of 128 players (all connect and join a team first, 64 to each) at 1,000 lines a
second, every 10 ms the lines due since the last delivery in one chunk; a 10 ms timer notes
each of its runs. Target: no gap between two runs of 50 ms or more. Shown beside it: the 99th
percentile gap, the players in each of the three grids after the joins and at the end, and the share of one processor used.

    bench/window_bench.py [--build DIR] [--runs K] [--seconds S]

  --build DIR   the build folder (default: build/ beside bench/)
  --runs K      counted pairs for the start-up and the memory (default 21)
  --seconds S   how long the load runs (default 30)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TARGET_STARTUP = 2
TARGET_MEMORY = 1.5
TARGET_GAP_MS = 50
DISPLAY_TIMEOUT = 10
RUN_TIMEOUT = 60


def start_display():
    """Starts Xvfb on the first free display; returns the process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + DISPLAY_TIMEOUT
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        server.wait()
        sys.exit("window_bench: Xvfb did not report its display")
    return server, ":" + number.decode().strip()


def run(command, env):
    """Runs command once; returns (its output's words by their first, ms to its shown time if it
    printed one, ms to its end)."""
    started = time.monotonic_ns()
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT)
    ended = time.monotonic_ns()
    if done.returncode != 0:
        sys.exit(f"window_bench: {' '.join(command)} exited with {done.returncode}:\n"
                 f"{done.stderr}")
    words = {line.split()[0]: line.split()[1:] for line in done.stdout.splitlines() if line}
    shown = (int(words["shown"][0]) - started) / 1e6 if "shown" in words else None
    return words, shown, (ended - started) / 1e6


def paired(program, bare, runs, env, measure):
    """program and bare in alternation after one pair not counted; measure(run result) gives a
    tuple of figures. Returns the figures of each side's runs as lists of tuples."""
    run(program, env)
    run(bare, env)
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(measure(run(program, env)))
        theirs.append(measure(run(bare, env)))
    return ours, theirs


def medians(ours, theirs, index):
    median = statistics.median
    return (median(o[index] for o in ours), median(t[index] for t in theirs),
            median(o[index] / t[index] for o, t in zip(ours, theirs)))


def verdict(met):
    return "met" if met else "MISSED"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--seconds", type=float, default=30)
    args = parser.parse_args()
    if args.runs < 1 or args.seconds <= 0:
        sys.exit("window_bench: --runs must be at least 1 and --seconds above 0")
    bench = os.path.join(args.build, "bench")
    scenario = os.path.join(os.path.dirname(__file__), "..", "tools", "console-sim", "scenarios",
                            "demo_match.txt")

    server, display = start_display()
    try:
        with tempfile.TemporaryDirectory() as scratch:
            settings = os.path.join(scratch, "vexmoor.ini")
            with open(settings, "w") as out:
                out.write("[data]\nircautoconnect=false\nt2autoconnect=false\n")
            runtime = os.path.join(scratch, "runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       XDG_RUNTIME_DIR=runtime)
            bare = os.path.join(bench, "bare_window")

            start_ours, start_bare = paired(
                [os.path.join(bench, "window_startup"), settings], [bare], args.runs, env,
                lambda result: (result[1], result[2]))
            memory_ours, memory_bare = paired(
                [os.path.join(bench, "window_memory"), settings, scenario], [bare, "--memory"],
                args.runs, env, lambda result: tuple(int(kb) for kb in result[0]["memory"]))
            load, _, _ = run([os.path.join(bench, "window_load"), settings,
                              "--seconds", str(args.seconds)], env)
    finally:
        server.terminate()
        server.wait()

    print(f"window program against a bare Qt window, on Xvfb; median of {args.runs} paired runs "
          f"(program, bare, ...); ratio: median of the pairs' ratios")
    print(f"{'figure':<22} {'program':>10} {'bare':>10} {'ratio':>7} | target")
    shown = medians(start_ours, start_bare, 0)
    process = medians(start_ours, start_bare, 1)
    print(f"{'start-up: shown ms':<22} {shown[0]:10.1f} {shown[1]:10.1f} {shown[2]:7.2f} | "
          f"under {TARGET_STARTUP} x: {verdict(shown[2] < TARGET_STARTUP)}")
    print(f"{'start-up: process ms':<22} {process[0]:10.1f} {process[1]:10.1f} {process[2]:7.2f} |")
    rss = medians(memory_ours, memory_bare, 0)
    peak = medians(memory_ours, memory_bare, 1)
    print(f"{'memory: peak KB':<22} {peak[0]:10.0f} {peak[1]:10.0f} {peak[2]:7.2f} | "
          f"under {TARGET_MEMORY} x: {verdict(peak[2] < TARGET_MEMORY)}")
    print(f"{'memory: resident KB':<22} {rss[0]:10.0f} {rss[1]:10.0f} {rss[2]:7.2f} |")
    gap_max = float(load["gap_max_ms"][0])
    gap_p99 = float(load["gap_p99_ms"][0])
    seconds = float(load["seconds"][0])
    roster = " + ".join(load["roster_players"])
    players = [int(count) for count in load["players"]]
    print(f"load: {load['lines'][0]} lines in {seconds:.1f} s, players in the grids {roster} "
          f"after the joins, "
          f"{players[0]} + {players[1]} + {players[2]}, {load['ticks'][0]} timer runs, "
          f"{float(load['cpu_s'][0]) / seconds:.0%} of a processor")
    print(f"{'load: longest gap ms':<22} {gap_max:10.1f} {'':>10} {'':>7} | "
          f"under {TARGET_GAP_MS} ms: {verdict(gap_max < TARGET_GAP_MS)}")
    print(f"{'load: 99th pct gap ms':<22} {gap_p99:10.1f} {'':>10} {'':>7} |")


if __name__ == "__main__":
    main()
