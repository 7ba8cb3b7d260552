#!/usr/bin/env python3
"""Runs a test program on a private Xvfb display and returns the program's exit status.

Xvfb picks a free display number itself and writes it to a pipe (-displayfd), so tests run
side by side never share a display. The server is stopped by its process id afterwards.

    run_under_xvfb.py PROGRAM [ARGUMENTS...]
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DISPLAY_DEADLINE_S = 15
PROGRAM_DEADLINE_S = 280
STOP_DEADLINE_S = 5


def fail(message):
    print("run_under_xvfb: " + message, file=sys.stderr, flush=True)
    return 1


def read_display(fd, deadline):
    got = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            break
        chunk = os.read(fd, 64)
        if not chunk:
            break
        got += chunk
        if got.endswith(b"\n"):
            return got.strip().decode()
    return None


def stop(server):
    if server.poll() is not None:
        return
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(STOP_DEADLINE_S)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def main(argv):
    if len(argv) < 2:
        return fail("usage: run_under_xvfb.py PROGRAM [ARGUMENTS...]")
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        return fail("Xvfb is not installed (scripts/deps installs it); this test needs an X server")
    # The server's output goes to a file, so that a chatty server never blocks on a full pipe.
    log = tempfile.TemporaryFile()
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        [xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    os.close(write_end)
    try:
        number = read_display(read_end, time.monotonic() + DISPLAY_DEADLINE_S)
        os.close(read_end)
        if not number:
            stop(server)
            log.seek(0)
            output = log.read().decode(errors="replace")
            return fail("Xvfb gave no display number within %d s:\n%s" % (DISPLAY_DEADLINE_S, output))
        env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen(argv[1:], env=env)
        try:
            return program.wait(PROGRAM_DEADLINE_S)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            return fail("%s did not end within %d s" % (argv[1], PROGRAM_DEADLINE_S))
    finally:
        stop(server)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
