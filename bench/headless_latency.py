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
import socket
import statistics
import subprocess
import tempfile
import time

from loopback import Lines, start_ngircd, status_field, wait_for

SPACING = 2.1  # seconds between kills: more than the flood guard's two seconds per line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--samples", type=int, default=12)
    args = parser.parse_args()
    program = os.path.join(args.build, "src", "app", "vexmoor")

    with tempfile.TemporaryDirectory() as scratch:
        server, irc_port = start_ngircd(scratch)
        console_listener = socket.create_server(("127.0.0.1", 0))
        console_port = console_listener.getsockname()[1]
        settings = os.path.join(scratch, "vexmoor.ini")
        with open(settings, "w") as ini:
            ini.write(f"[data]\nircserver=127.0.0.1\nircserverport={irc_port}\nnick=Vex\n"
                      f"channel=#bench\nautojoindelay=0\nserver=127.0.0.1\n"
                      f"rconport={console_port}\nrconpassword=secret\n")
        observer = None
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

            seen = []

            def observe():
                for line in watched.read():
                    if line.startswith("PING"):
                        observer.sendall(("PONG" + line[4:] + "\r\n").encode())
                    seen.append(line)
                return seen

            wait_for(lambda: any("Connected to Tribes 2 Server" in l for l in observe()), 20,
                     "the console's start in the channel")
            latencies = []
            for sample in range(args.samples):
                time.sleep(SPACING)
                got.read()  # whatever the program sent the console meanwhile
                seen.clear()
                line = (f"LOG: Nova{sample} (pl 2/cl {3000 + sample}) killed by "
                        f"Razor (pl 1/cl 2001) using disc\r\n").encode()
                sent = time.monotonic()
                console.sendall(line)
                wait_for(lambda: any("PRIVMSG #bench" in l and "killed" in l for l in observe()),
                         5, "an announcement")
                latencies.append((time.monotonic() - sent) * 1000)

            switches = lambda: (status_field(vexmoor.pid, "voluntary_ctxt_switches") +
                                status_field(vexmoor.pid, "nonvoluntary_ctxt_switches"))
            time.sleep(1)
            before = switches()
            time.sleep(10)
            idle_wakeups = switches() - before
            rss = status_field(vexmoor.pid, "VmRSS")
        finally:
            for process in (vexmoor, server):
                if process:
                    process.terminate()
                    process.wait(10)

    print(f"announcement latency over {len(latencies)} kills: median "
          f"{statistics.median(latencies):.2f} ms, max {max(latencies):.2f} ms (target: median "
          f"under 5 ms)")
    print(f"idle: {idle_wakeups} wake-ups in 10 s")
    print(f"resident memory: {rss} KB")


if __name__ == "__main__":
    main()
