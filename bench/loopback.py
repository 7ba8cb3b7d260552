"""What the benchmarks share: the program's path, free ports, waits with deadlines, sockets read
as lines, an ngircd of their own, and a process's figures from /proc."""
import os
import shutil
import socket
import subprocess
import sys
import time


def program_path(build):
    """The vexmoor binary of the build folder; the benchmark ends when it is not built."""
    program = os.path.join(build, "src", "main", "vexmoor")
    if not os.access(program, os.X_OK):
        sys.exit(f"{os.path.basename(sys.argv[0])}: no program at {program}; build it first")
    return program


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.01)
    sys.exit(f"{os.path.basename(sys.argv[0])}: {what} did not happen within {seconds} s")


def socket_open(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        return True
    except OSError:
        return False


class Lines:
    """A socket read as lines, without blocking longer than the timeout."""

    def __init__(self, sock, timeout=0.005):
        self.sock = sock
        self.sock.settimeout(timeout)
        self.pending = b""

    def read(self):
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return []
        if not data:
            raise EOFError
        self.pending += data
        *lines, self.pending = self.pending.split(b"\n")
        return [line.rstrip(b"\r").decode("latin-1") for line in lines]


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def start_ngircd(scratch):
    """An ngircd on a free loopback port with its files in scratch; returns (process, port)."""
    ngircd = shutil.which("ngircd") or "/usr/sbin/ngircd"
    os.chmod(scratch, 0o755)  # ngircd reads its configuration after it drops root
    os.makedirs(os.path.join(scratch, "conf.d"), exist_ok=True)
    port = free_port()
    with open(os.path.join(scratch, "ngircd.conf"), "w") as conf:
        conf.write(f"""[Global]
Name = irc.bench
AdminInfo1 = bench
AdminInfo2 = loopback
AdminEMail = bench@vexmoor.invalid
Listen = 127.0.0.1
Ports = {port}
MotdFile =
MotdPhrase = bench
PidFile =
[Limits]
MaxConnectionsIP = 0
MaxPenaltyTime = 0
[Options]
PAM = no
Ident = no
DNS = no
IncludeDir = {scratch}/conf.d
""")
    server = subprocess.Popen([ngircd, "--nodaemon", "--config", f"{scratch}/ngircd.conf"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: socket_open(port), 10, "ngircd listening")
    return server, port


class HeadlessRun:
    """The headless program between a console of the benchmark's own, already logged in, and
    an ngircd on irc_port, with an observer in #bench. A context manager: the program ends with
    it. console and console_lines are the console's side; observed() gives what the observer
    received since the last call, PINGs answered."""

    def __init__(self, program, scratch, irc_port):
        self.program = program
        self.scratch = scratch
        self.irc_port = irc_port
        self.process = None

    def __enter__(self):
        listener = socket.create_server(("127.0.0.1", 0))
        settings = os.path.join(self.scratch, "vexmoor.ini")
        with open(settings, "w") as ini:
            ini.write(f"[data]\nircserver=127.0.0.1\nircserverport={self.irc_port}\nnick=Vex\n"
                      f"channel=#bench\nautojoindelay=0\nserver=127.0.0.1\n"
                      f"rconport={listener.getsockname()[1]}\nrconpassword=secret\n")
        self.observer = socket.create_connection(("127.0.0.1", self.irc_port))
        self.observer.sendall(b"NICK watcher\r\nUSER watcher 0 * :watcher\r\nJOIN #bench\r\n")
        self.watched = Lines(self.observer)
        self.process = subprocess.Popen([self.program, "--headless", "--config", settings],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        listener.settimeout(30)
        self.console, _ = listener.accept()
        listener.close()
        self.console.sendall(b"Enter Password:")
        self.console_lines = Lines(self.console)
        wait_for(lambda: any("secret" in line for line in self.console_lines.read()), 10,
                 "the login")
        self.console.sendall(b"\r\nWelcome\r\n")
        return self

    def observed(self):
        lines = self.watched.read()
        for line in lines:
            if line.startswith("PING"):
                self.observer.sendall(("PONG" + line[4:] + "\r\n").encode())
        return lines

    def __exit__(self, *exc):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
        return False
