#!/usr/bin/env python3
"""The headless program's resident memory while hostile peers flood it, and a minute after.

    bench/flood_memory.py [--build DIR] [--flood SECONDS] [--after SECONDS] [--only NAME]

Each flood runs against a fresh program, with an IRC server and a game console of this
script's own on loopback:

  ping-flood         the IRC server sends PINGs as fast as it can and never reads a byte
  irc-endless-line   the IRC server sends 100 MB without a line end
  console-100mb      the console sends a 100 MB line without a line end, then short lines
  console-long-lines the console sends 600 lines of 64 KiB, then short lines
  console-bomb       the console starts compression nobody agreed to and sends 1 MB of zlib
                     that inflates to 1 GiB
  console-kills      the console sends 1,000 kill lines a second

Targets: under 64 MB during the flood, and under 32 MB within a minute after it ends.
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from loopback import program_path

PEAK_LIMIT_KB = 64 * 1024
SETTLED_LIMIT_KB = 32 * 1024
IAC, SB, SE = 255, 250, 240
COMPRESS2 = 86
SETTLE_SECONDS = 2  # after the start-up, before the flood: the memory before it is measured then


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


class Sampler(threading.Thread):
    """VmRSS of one process every 50 ms, with the time of each sample."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.samples = []
        self.running = True

    def run(self):
        while self.running:
            self.samples.append((time.monotonic(), rss_kb(self.pid)))
            time.sleep(0.05)

    def peak(self, start, end):
        return max((kb for t, kb in self.samples if start <= t <= end), default=0)

    def first_under(self, limit, start):
        for t, kb in self.samples:
            if t >= start and kb < limit:
                return t - start
        return None


def send_all(sock, data, deadline=None):
    """Sends until done, the peer is gone or the deadline passes; True when all went."""
    view = memoryview(data)
    sock.settimeout(0.5)
    while view:
        if deadline and time.monotonic() > deadline:
            return False
        try:
            sent = sock.send(view)
        except socket.timeout:
            continue
        except OSError:
            return False
        view = view[sent:]
    return True


def read_until(conn, stop):
    """Reads and drops what the program sends until the run ends or the link does."""
    conn.settimeout(0.2)
    while not stop.is_set():
        try:
            if not conn.recv(65536):
                return
        except socket.timeout:
            continue
        except OSError:
            return


class Peer(threading.Thread):
    """A listener on a free loopback port that serves each connection with serve(conn), and
    runs its flood once, timing it."""

    def __init__(self, flood=None):
        super().__init__(daemon=True)
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.flood = flood
        self.stop = threading.Event()
        self.flood_started = None
        self.flood_ended = None

    def run(self):
        self.listener.settimeout(1)
        while not self.stop.is_set():
            try:
                conn, _ = self.listener.accept()
            except socket.timeout:
                continue
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def run_flood(self, conn):
        time.sleep(SETTLE_SECONDS)
        self.flood_started = time.monotonic()
        self.flood(conn, self)
        self.flood_ended = time.monotonic()


class IrcServer(Peer):
    """Registers the program and echoes its JOIN; then either answers PINGs and drops the rest,
    or runs the flood it was given and holds the link."""

    def serve(self, conn):
        pending = b""
        conn.settimeout(0.2)
        nick = "Vex"
        while not self.stop.is_set():
            try:
                data = conn.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            pending += data
            *lines, pending = pending.split(b"\r\n")
            for line in lines:
                words = line.split(b" ")
                if words[0] == b"NICK":
                    nick = words[1].decode()
                    conn.sendall(f":irc.flood 001 {nick} :Welcome\r\n".encode())
                elif words[0] == b"JOIN":
                    channel = words[1].lstrip(b":").decode()
                    conn.sendall(f":{nick}!vex@127.0.0.1 JOIN :{channel}\r\n".encode())
                    if self.flood:
                        self.run_flood(conn)
                        read_until(conn, self.stop)
                        return
                elif words[0] == b"PING":
                    conn.sendall(b"PONG" + line[4:] + b"\r\n")


class Console(Peer):
    """Prompts, takes any password, welcomes, then runs its flood once; later sessions are only
    held open."""

    def serve(self, conn):
        conn.sendall(b"Enter Password:")
        conn.settimeout(0.2)
        got = b""
        while b"\n" not in got and not self.stop.is_set():
            try:
                data = conn.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            got += data
        conn.sendall(b"\r\nWelcome\r\n")
        reader = threading.Thread(target=read_until, args=(conn, self.stop), daemon=True)
        reader.start()
        if self.flood and self.flood_started is None:
            self.run_flood(conn)
        reader.join()


# --- the floods; each gets the connection and the seconds it may take ---

def ping_flood(seconds):
    def flood(conn, server):
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        batch = (b"PING :" + b"p" * 400 + b"\r\n") * 64
        end = time.monotonic() + seconds
        while time.monotonic() < end and send_all(conn, batch, end):
            pass
    return flood


def irc_endless_line(seconds):
    def flood(conn, server):
        chunk = b"x" * (1 << 20)
        end = time.monotonic() + seconds
        for _ in range(100):
            if not send_all(conn, chunk, end):
                return
    return flood


def console_lines(lines):
    def flood(conn, console):
        for line in lines():
            if not send_all(conn, line):
                return
    return flood


def console_100mb():
    def lines():
        chunk = b"x" * (1 << 20)
        for _ in range(100):
            yield chunk
        yield b"\r\n"
        for n in range(100):
            yield f"short line {n}\r\n".encode()
    return console_lines(lines)


def console_long_lines():
    def lines():
        long_line = b"y" * (64 * 1024 - 2) + b"\r\n"
        for _ in range(600):
            yield long_line
        for n in range(600):
            yield f"short line {n}\r\n".encode()
    return console_lines(lines)


def console_bomb():
    def lines():
        yield bytes([IAC, SB, COMPRESS2, IAC, SE])
        squeezer = zlib.compressobj(9)
        zeros = b"\0" * (1 << 20)
        for _ in range(1024):
            yield squeezer.compress(zeros)
        yield squeezer.flush()
    return console_lines(lines)


def console_kills(seconds):
    def flood(conn, console):
        end = time.monotonic() + seconds
        n = 0
        while time.monotonic() < end:
            tick = time.monotonic()
            batch = b"".join(
                f"LOG: Nova{(n + i) % 60} (pl 2/cl {3000 + (n + i) % 60}) killed by Razor "
                f"(pl 1/cl 2001) using disc\r\n".encode() for i in range(100))
            n += 100
            if not send_all(conn, batch, end):
                return
            time.sleep(max(0.0, 0.1 - (time.monotonic() - tick)))
    return flood


def run(name, program, irc_flood, console_flood, after):
    irc = IrcServer(irc_flood)
    console = Console(console_flood)
    irc.start()
    console.start()
    flooder = irc if irc_flood else console
    with tempfile.TemporaryDirectory() as scratch:
        settings = os.path.join(scratch, "vexmoor.ini")
        with open(settings, "w") as ini:
            ini.write(f"[data]\nircserver=127.0.0.1\nircserverport={irc.port}\nnick=Vex\n"
                      f"channel=#flood\nautojoindelay=0\nserver=127.0.0.1\n"
                      f"rconport={console.port}\nrconpassword=secret\n")
        vexmoor = subprocess.Popen(
            [program, "--headless", "--config", settings],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sampler = Sampler(vexmoor.pid)
        sampler.start()
        try:
            begun = time.monotonic()
            while flooder.flood_ended is None:
                if time.monotonic() - begun > 300:
                    sys.exit(f"flood_memory: {name}: the flood did not end within 300 s")
                if vexmoor.poll() is not None:
                    sys.exit(f"flood_memory: {name}: the program ended ({vexmoor.returncode})")
                time.sleep(0.1)
            ended = flooder.flood_ended
            time.sleep(after)
            sampler.running = False
            sampler.join()
            baseline = sampler.peak(flooder.flood_started - 0.5, flooder.flood_started)
            peak = sampler.peak(flooder.flood_started, ended + 1)
            settled_in = sampler.first_under(SETTLED_LIMIT_KB, ended)
            last = sampler.samples[-1][1]
        finally:
            vexmoor.terminate()
            vexmoor.wait(10)
            irc.stop.set()
            console.stop.set()
    verdict = "met" if peak < PEAK_LIMIT_KB and settled_in is not None else "MISSED"
    settled = f"{settled_in:.1f} s" if settled_in is not None else f"not within {after} s"
    print(f"{name:<19} before {baseline / 1024:5.1f} MB  peak {peak / 1024:6.1f} MB  "
          f"under 32 MB after {settled:<12} at the end {last / 1024:5.1f} MB  {verdict}",
          flush=True)
    return verdict == "met"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--flood", type=float, default=30, help="seconds of the timed floods")
    parser.add_argument("--after", type=float, default=60, help="seconds watched after a flood")
    parser.add_argument("--only", help="run this flood alone")
    args = parser.parse_args()
    program = program_path(args.build)
    floods = {
        "ping-flood": (ping_flood(args.flood), None),
        "irc-endless-line": (irc_endless_line(args.flood), None),
        "console-100mb": (None, console_100mb()),
        "console-long-lines": (None, console_long_lines()),
        "console-bomb": (None, console_bomb()),
        "console-kills": (None, console_kills(args.flood)),
    }
    if args.only and args.only not in floods:
        sys.exit(f"flood_memory: no flood named {args.only}; the floods: {', '.join(floods)}")
    met = all([run(name, program, *flood, args.after)
               for name, flood in floods.items() if not args.only or name == args.only])
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
