#!/usr/bin/env python3
"""A busy match through the headless program and a real ngircd: a kill every second (by
default) for five minutes, with the flood guard at its default pace. Counts the announcements
an observer in the channel never received, the longest delay from the console to the channel,
and the longest line the observer got.

    bench/busy_match.py [--build DIR] [--seconds N] [--rate PER_SECOND]

Targets: 0 lost, the longest delay under 10 s, every line at most 512 bytes.
"""
import argparse
import os
import re
import tempfile
import time

from loopback import HeadlessRun, program_path, start_ngircd

KILL_COUNT = re.compile("K:\x02([0-9]+)\x02")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--rate", type=float, default=1.0, help="kills a second")
    args = parser.parse_args()
    program = program_path(args.build)
    kills = int(args.seconds * args.rate)

    arrived = {}  # kill count: when the observer got it
    sent = {}
    longest_line = 0
    skipped = []
    with tempfile.TemporaryDirectory() as scratch:
        server, irc_port = start_ngircd(scratch)
        try:
            with HeadlessRun(program, scratch, irc_port) as run:

                def observe():
                    nonlocal longest_line
                    for line in run.observed():
                        if " PRIVMSG #bench :" not in line:
                            continue
                        longest_line = max(longest_line, len(line.encode("latin-1")) + 2)
                        if "skipped" in line:
                            skipped.append(line)
                        for count in KILL_COUNT.findall(line):
                            arrived.setdefault(int(count), time.monotonic())

                # The console's start reaches the channel first.
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline and not longest_line:
                    observe()
                begin = time.monotonic()
                for kill in range(1, kills + 1):
                    due = begin + (kill - 1) / args.rate
                    while time.monotonic() < due:
                        observe()
                        run.console_lines.read()  # whatever the program sends the console
                    run.console.sendall(b"LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) "
                                        b"using disc\r\n")
                    sent[kill] = time.monotonic()
                # Whatever still waits has 60 s to arrive.
                end = time.monotonic() + 60
                while time.monotonic() < end and len(arrived) < kills:
                    observe()
        finally:
            server.terminate()
            server.wait(10)

    lost = [kill for kill in sent if kill not in arrived]
    delays = [arrived[kill] - sent[kill] for kill in sent if kill in arrived]
    longest = max(delays) if delays else float("nan")
    print(f"{kills} kills in {args.seconds:.0f} s: {len(lost)} lost, longest delay "
          f"{longest:.2f} s, longest line {longest_line} bytes, {len(skipped)} skipped notices")
    met = not lost and longest < 10 and longest_line <= 512
    print("targets (0 lost, delay under 10 s, lines at most 512 bytes):",
          "met" if met else "MISSED")


if __name__ == "__main__":
    main()
