#!/usr/bin/env python3
"""Replays two generated match logs of a million lines each, at two clock steps, against
`grep -c LOG:` on the same file; then compares the replay's peak memory on a million lines with
that on ten thousand.

The logs (both from build/bench/write_match_log):
  ordinary    long matches of 32 players, a game over every 20,000 lines
              (`write_match_log LINES FILE`);
  match-end   a game over every 2,000 lines and 100 to 150 players in each match, so a large
              final score table is built at every match end
              (`write_match_log --match-ends LINES FILE`).

The steps: --step-ms 0 keeps the clock inside the 15 s quiet period after the first mission
load, so almost nothing is posted (topic changes go on); --step-ms 1000, the program's default,
posts about nine lines in ten. Each case shows how many lines the replay printed ("printed")
and how many of those were posts ("post: " lines; the others are topic changes).

The live path: each case runs a second time through build/bench/live_replay, the whole program
as its front ends build it, with the callbacks they attach (the IRC window's echo of every
post, the join status, the status bar); its rows are marked "live". It prints nothing.

Timing: for each (log, step) the replay and the grep run in alternation, replay, grep, replay,
grep, ..., after one pair not counted. Wall and processor seconds (user and system) of each are
the median of the runs; the ratio replay / grep is the median of the ratios pair by pair, so a
change of the machine's speed during the run touches both sides of a pair alike. The target is
"within 8 x" on wall time; processor time is shown beside it, since on a shared machine it
varies far less from run to run.

Memory: the peak resident memory of the replay of a million lines (the greatest of its runs
above) against that of ten thousand lines of the same kind, at the same step; target under 2 x.

    bench/replay_bench.py [--build DIR] [--lines N] [--runs K]

  --build DIR   the build folder (default: build/ beside bench/)
  --lines N     lines of each big log (default 1,000,000); the small logs have N / 100
  --runs K      counted pairs per case, and runs of each small log (default 11); the whole
                bench then takes under a minute
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from loopback import program_path

TARGET_RATIO = 8
TARGET_MEMORY = 2
STEPS = (0, 1000)


def run(launcher, command, output):
    """Runs command once through the launcher, stdout to the file output; returns (seconds,
    processor seconds, peak resident KB)."""
    # Removed here, untimed: the launcher would truncate it inside the measured time, and the
    # output of a replay at --step-ms 1000 is a hundred megabytes.
    if os.path.exists(output):
        os.unlink(output)
    done = subprocess.run([launcher, output] + command, capture_output=True, text=True)
    if done.returncode not in (0, 1):  # grep -c exits 1 when it counts nothing
        sys.exit(f"replay_bench: {' '.join(command)} exited with {done.returncode}")
    seconds, cpu_seconds, kilobytes = done.stdout.split()
    return float(seconds), float(cpu_seconds), int(kilobytes)


def output_lines(path):
    """Lines the replay printed, and of those the posts."""
    lines = posts = 0
    with open(path, "rb") as text:
        for line in text:
            lines += 1
            posts += line.startswith(b"post: ")
    return lines, posts


def file_lines(path):
    with open(path, "rb") as text:
        return sum(block.count(b"\n") for block in iter(lambda: text.read(1 << 20), b""))


def paired(launcher, replay, grep, runs, output, grep_output):
    """Replay and grep in alternation after one pair not counted. Returns the medians of each
    side's wall and processor seconds, the medians of the ratios pair by pair, the replay's
    greatest peak memory and the lines it printed."""
    run(launcher, replay, output)
    run(launcher, grep, grep_output)
    replays, greps, printed = [], [], set()
    for _ in range(runs):
        replays.append(run(launcher, replay, output))
        printed.add(output_lines(output))
        greps.append(run(launcher, grep, grep_output))
    if len(printed) != 1:
        sys.exit(f"replay_bench: {' '.join(replay)} printed differently from run to run")
    median = statistics.median
    return {
        "replay_wall": median(r[0] for r in replays),
        "replay_cpu": median(r[1] for r in replays),
        "grep_wall": median(g[0] for g in greps),
        "grep_cpu": median(g[1] for g in greps),
        "wall_ratio": median(r[0] / max(g[0], 1e-6) for r, g in zip(replays, greps)),
        "cpu_ratio": median(r[1] / max(g[1], 1e-6) for r, g in zip(replays, greps)),
        "peak_kb": max(r[2] for r in replays),
        "printed": printed.pop(),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    if args.runs < 1 or args.lines < 100:
        sys.exit("replay_bench: --runs must be at least 1 and --lines at least 100")
    vexmoor = program_path(args.build)
    writer = os.path.join(args.build, "bench", "write_match_log")
    launcher = os.path.join(args.build, "bench", "peak_memory")
    live_replay = os.path.join(args.build, "bench", "live_replay")
    kinds = {"ordinary": [], "match-end": ["--match-ends"]}

    rows, memory = [], []
    with tempfile.TemporaryDirectory() as scratch:
        config = os.path.join(scratch, "absent.ini")  # every setting at its default
        # Into a file, not /dev/null: grep stops at its first match when it writes there.
        output = os.path.join(scratch, "output")
        grep_output = os.path.join(scratch, "grep-output")
        for kind, flags in kinds.items():
            big = os.path.join(scratch, f"{kind}-big.log")
            small = os.path.join(scratch, f"{kind}-small.log")
            subprocess.run([writer] + flags + [str(args.lines), big], check=True)
            subprocess.run([writer] + flags + [str(args.lines // 100), small], check=True)
            lines, small_lines = file_lines(big), file_lines(small)
            for step in STEPS:
                replay = lambda path: [vexmoor, "--replay", path, "--config", config,
                                       "--step-ms", str(step)]
                result = paired(launcher, replay(big), ["grep", "-c", "LOG:", big], args.runs,
                                output, grep_output)
                rows.append((kind, step, lines, result))
                live = paired(launcher, [live_replay, big, str(step)],
                              ["grep", "-c", "LOG:", big], args.runs, output, grep_output)
                rows.append((kind + " live", step, lines, live))
                small_kb = max(run(launcher, replay(small), output)[2] for _ in range(args.runs))
                memory.append((kind, step, lines, result["peak_kb"], small_lines, small_kb))

    print(f"replay against grep -c LOG: on the same file; median of {args.runs} paired runs "
          f"(replay, grep, replay, grep, ...); ratio: median of the pairs' ratios")
    print(f"{'log':<14} {'step':>5} {'lines':>8} {'printed':>8} {'posts':>8} | "
          f"{'replay s':>8} {'cpu s':>6} | {'grep s':>6} {'cpu s':>6} | "
          f"{'wall x':>6} {'cpu x':>6} | target within {TARGET_RATIO} x")
    for kind, step, lines, r in rows:
        printed, posts = r["printed"]
        verdict = "met" if r["wall_ratio"] <= TARGET_RATIO else "MISSED"
        print(f"{kind:<14} {step:>5} {lines:>8} {printed:>8} {posts:>8} | "
              f"{r['replay_wall']:8.3f} {r['replay_cpu']:6.3f} | "
              f"{r['grep_wall']:6.3f} {r['grep_cpu']:6.3f} | "
              f"{r['wall_ratio']:6.1f} {r['cpu_ratio']:6.1f} | {verdict} "
              f"({lines / r['replay_wall']:,.0f} lines/s)")
    print(f"peak memory of the replay, {args.lines} lines against {args.lines // 100}")
    for kind, step, lines, big_kb, small_lines, small_kb in memory:
        ratio = big_kb / small_kb
        print(f"{kind:<14} {step:>5}  {big_kb:>7} KB for {lines} lines, {small_kb:>7} KB for "
              f"{small_lines}: {ratio:.2f} x (target under {TARGET_MEMORY} x): "
              f"{'met' if ratio < TARGET_MEMORY else 'MISSED'}")


if __name__ == "__main__":
    main()
