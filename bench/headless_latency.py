#!/usr/bin/env python3
"""The headless program between a console and an IRC server on loopback: how long a match log
line takes from leaving the console to its announcement reaching an observer in the channel,
how often the program wakes while idle, and its resident memory.

    bench/headless_latency.py [--build DIR] [--samples N]

The console here is a minimal one of the benchmark's own, in this process, so that sending a
line and receiving its announcement are timed on one clock. Lines are spaced wider than the
flood guard's pace, so no announcement waits for it.
"""
import argparse
import os
import statistics
import tempfile
import time

from loopback import HeadlessRun, program_path, start_ngircd, status_field, wait_for

SPACING = 2.1  # seconds between kills: more than the flood guard's two seconds per line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--samples", type=int, default=12)
    args = parser.parse_args()
    program = program_path(args.build)

    with tempfile.TemporaryDirectory() as scratch:
        server, irc_port = start_ngircd(scratch)
        try:
            with HeadlessRun(program, scratch, irc_port) as run:
                seen = []

                def observe():
                    seen.extend(run.observed())
                    return seen

                wait_for(lambda: any("Connected to Tribes 2 Server" in l for l in observe()), 20,
                         "the console's start in the channel")
                latencies = []
                for sample in range(args.samples):
                    time.sleep(SPACING)
                    run.console_lines.read()  # whatever the program sent the console meanwhile
                    seen.clear()
                    line = (f"LOG: Nova{sample} (pl 2/cl {3000 + sample}) killed by "
                            f"Razor (pl 1/cl 2001) using disc\r\n").encode()
                    sent = time.monotonic()
                    run.console.sendall(line)
                    wait_for(lambda: any("PRIVMSG #bench" in l and "killed" in l
                                         for l in observe()), 5, "an announcement")
                    latencies.append((time.monotonic() - sent) * 1000)

                pid = run.process.pid
                switches = lambda: (status_field(pid, "voluntary_ctxt_switches") +
                                    status_field(pid, "nonvoluntary_ctxt_switches"))
                time.sleep(1)
                before = switches()
                time.sleep(10)
                idle_wakeups = switches() - before
                rss = status_field(pid, "VmRSS")
        finally:
            server.terminate()
            server.wait(10)

    print(f"announcement latency over {len(latencies)} kills: median "
          f"{statistics.median(latencies):.2f} ms, max {max(latencies):.2f} ms (target: median "
          f"under 5 ms)")
    print(f"idle: {idle_wakeups} wake-ups in 10 s")
    print(f"resident memory: {rss} KB")


if __name__ == "__main__":
    main()
