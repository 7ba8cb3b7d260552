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
import socket
import subprocess
import tempfile
import time

from loopback import Lines, start_ngircd, wait_for

KILL_COUNT = re.compile("K:\x02([0-9]+)\x02")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--rate", type=float, default=1.0, help="kills a second")
    args = parser.parse_args()
    program = os.path.join(args.build, "src", "app", "vexmoor")
    kills = int(args.seconds * args.rate)

    with tempfile.TemporaryDirectory() as scratch:
        server, irc_port = start_ngircd(scratch)
        console_listener = socket.create_server(("127.0.0.1", 0))
        settings = os.path.join(scratch, "vexmoor.ini")
        with open(settings, "w") as ini:
            ini.write(f"[data]\nircserver=127.0.0.1\nircserverport={irc_port}\nnick=Vex\n"
                      f"channel=#bench\nautojoindelay=0\nserver=127.0.0.1\n"
                      f"rconport={console_listener.getsockname()[1]}\nrconpassword=secret\n")
        vexmoor = None
        try:
            observer = socket.create_connection(("127.0.0.1", irc_port))
            observer.sendall(b"NICK watcher\r\nUSER watcher 0 * :watcher\r\nJOIN #bench\r\n")
            watched = Lines(observer)
            vexmoor = subprocess.Popen([program, "--headless", "--config", settings],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            console_listener.settimeout(30)
            console, _ = console_listener.accept()
            console.sendall(b"Enter Password:")
            got = Lines(console)
            wait_for(lambda: any("secret" in line for line in got.read()), 10, "the login")
            console.sendall(b"\r\nWelcome\r\n")

            arrived = {}  # kill count: when the observer got it
            longest_line = 0
            skipped = []

            def observe():
                nonlocal longest_line
                for line in watched.read():
                    if line.startswith("PING"):
                        observer.sendall(("PONG" + line[4:] + "\r\n").encode())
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
            sent = {}
            begin = time.monotonic()
            for kill in range(1, kills + 1):
                due = begin + (kill - 1) / args.rate
                while time.monotonic() < due:
                    observe()
                    got.read()  # whatever the program sends the console
                console.sendall(b"LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) "
                                b"using disc\r\n")
                sent[kill] = time.monotonic()
            # Whatever still waits has 60 s to arrive.
            end = time.monotonic() + 60
            while time.monotonic() < end and len(arrived) < kills:
                observe()
        finally:
            if vexmoor:
                vexmoor.terminate()
                vexmoor.wait(10)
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
