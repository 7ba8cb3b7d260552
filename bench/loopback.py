"""What the loopback benchmarks share: free ports, waits with deadlines, sockets read as lines,
an ngircd of their own, and a process's figures from /proc."""
import os
import shutil
import socket
import subprocess
import sys
import time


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
