#!/usr/bin/env python3
"""Replays a generated match log of a million lines with --step-ms 0 and compares it, in the
same run, with `grep -c LOG:` on the same file; then compares the replay's peak memory on a
million lines with that on ten thousand. The target is judged on wall time; processor time is
shown beside it, since on a shared machine it varies far less from run to run.

    bench/replay_bench.py [--build DIR] [--lines N] [--runs K]
"""
import argparse
import os
import subprocess
import sys
import tempfile


def run(launcher, command, output):
    """Runs command once through the launcher, stdout to the file output; returns (seconds,
    processor seconds, peak resident KB)."""
    done = subprocess.run([launcher, output] + command, capture_output=True, text=True)
    if done.returncode not in (0, 1):  # grep -c exits 1 when it counts nothing
        sys.exit(f"replay_bench: {' '.join(command)} exited with {done.returncode}")
    seconds, cpu_seconds, kilobytes = done.stdout.split()
    return float(seconds), float(cpu_seconds), int(kilobytes)


def best(launcher, command, runs, output):
    """The least wall and processor seconds of the runs, and the greatest peak memory."""
    results = [run(launcher, command, output) for _ in range(runs)]
    return (min(r[0] for r in results), min(r[1] for r in results),
            max(r[2] for r in results))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    vexmoor = os.path.join(args.build, "src", "app", "vexmoor")
    writer = os.path.join(args.build, "bench", "write_match_log")
    launcher = os.path.join(args.build, "bench", "peak_memory")

    with tempfile.TemporaryDirectory() as scratch:
        big = os.path.join(scratch, "big.log")
        small = os.path.join(scratch, "small.log")
        config = os.path.join(scratch, "absent.ini")  # every setting at its default
        subprocess.run([writer, str(args.lines), big], check=True)
        subprocess.run([writer, str(args.lines // 100), small], check=True)

        replay = lambda path: [vexmoor, "--replay", path, "--config", config, "--step-ms", "0"]
        output = os.path.join(scratch, "output")
        replay_seconds, replay_cpu, big_kb = best(launcher, replay(big), args.runs, output)
        _, _, small_kb = best(launcher, replay(small), args.runs, output)
        # Into a file, not /dev/null: grep stops at its first match when it writes there.
        grep_seconds, grep_cpu, _ = best(launcher, ["grep", "-c", "LOG:", big], args.runs,
                                         output)

    rate = args.lines / replay_seconds
    ratio = replay_seconds / grep_seconds
    memory = big_kb / small_kb
    print(f"match log: {args.lines} lines; best of {args.runs} runs")
    print(f"replay --step-ms 0:  {replay_seconds:8.3f} s  {rate:12.0f} lines/s"
          f"  (processor {replay_cpu:.3f} s)")
    print(f"grep -c LOG:         {grep_seconds:8.3f} s  {args.lines / grep_seconds:12.0f} lines/s"
          f"  (processor {grep_cpu:.3f} s)")
    print(f"replay / grep:       {ratio:8.1f} x   (target within 10 x): "
          f"{'met' if ratio <= 10 else 'MISSED'}; by processor time "
          f"{replay_cpu / max(grep_cpu, 1e-6):.1f} x")
    print(f"peak memory:         {big_kb} KB for {args.lines} lines, {small_kb} KB for "
          f"{args.lines // 100} lines: {memory:.2f} x (target under 2 x): "
          f"{'met' if memory < 2 else 'MISSED'}")


if __name__ == "__main__":
    main()
