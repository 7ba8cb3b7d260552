#!/usr/bin/env python3
"""Self-test of console_sim.py: runs it on a free port and talks to it over a raw socket."""

import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.path.join(HERE, "console_sim.py")
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # leave no cache files next to the simulator
import console_sim  # noqa: E402  (for loading the example scenarios)

TIMEOUT = 5.0
TOKEN = "1234567890"

GREETING = b"Torque Telnet Remote Console\r\n\r\nEnter Password:"
WELCOME = b"\r\nWelcome to the Tribes 2 console\r\n"

SCENARIO = """\
# test scenario
[server]
hostname = Test Server One
maxplayers = 24
teams = Observer:Storm:Inferno
score = 3:5
mission = Katabatic:CTF

[missions]
CTF = Katabatic Minotaur Quagmire
Hunters = Rasp Katabatic
DM = Firestorm

[players]
2001, Razor, 1, 1, Human, 1:4:0:2:0:0:1:0:2:3:0:1:0
2002, Nova Star, 2, 2, Bot
2003, Quill, 0, 3, Human, 0:0:0:0:0:0:0:0:0:0:0:0:7

[script]
after_queries
log LOG: START MATCH
wait 50
log LOG: Razor (pl 1/cl 2001) killed by Nova Star (pl 2/cl 2002) using disc
set score 4:5
raw \\xff\\xfd\\x01\\xff\\xfb\\x03
log LOG: game over
wait 50
close
"""


def query(tag, expr):
    return 'echo("+%s+%s+: "%s);' % (TOKEN, tag, expr)


ENABLE_ECHO = 'echo("+%s+enable_echo+");' % TOKEN


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.buffer = b""

    def close(self):
        self.sock.close()

    def send_line(self, text):
        self.sock.sendall(text.encode() + b"\n")

    def read_until(self, marker):
        """Everything up to and including `marker`; fails at the deadline."""
        deadline = time.monotonic() + TIMEOUT
        while marker not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in %r" % (marker, self.buffer))
            self.sock.settimeout(left)
            chunk = self.sock.recv(4096)
            if not chunk:
                raise AssertionError("closed while waiting for %r; got %r" % (marker, self.buffer))
            self.buffer += chunk
        end = self.buffer.index(marker) + len(marker)
        got, self.buffer = self.buffer[:end], self.buffer[end:]
        return got

    def read_to_close(self):
        """Everything until the peer closes; fails at the deadline."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("still open; got %r" % self.buffer)
            self.sock.settimeout(left)
            chunk = self.sock.recv(4096)
            if not chunk:
                got, self.buffer = self.buffer, b""
                return got
            self.buffer += chunk

    def login(self, password="secret"):
        assert self.read_until(b"Enter Password:") == GREETING
        self.send_line(password)
        assert self.read_until(WELCOME) == WELCOME

    def ask(self, command):
        """Sends a command; returns the answer that follows its echo, up to `\\r\\n`."""
        self.send_line(command)
        self.read_until(command.encode() + b"\r\n")
        return self.read_until(b"\r\n")


class SimulatorTest(unittest.TestCase):
    scenario_text = SCENARIO
    extra_args = []

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        scenario = os.path.join(self.dir.name, "scenario.txt")
        with open(scenario, "w") as f:
            f.write(self.scenario_text)
        self.log_path = os.path.join(self.dir.name, "sim.log")
        self.proc = subprocess.Popen(
            [sys.executable, SIM, "--port", "0", "--scenario", scenario, "--log", self.log_path]
            + self.extra_args,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.stop)
        ready, _, _ = select.select([self.proc.stdout], [], [], TIMEOUT)
        self.assertTrue(ready, "simulator did not start")
        first = self.proc.stdout.readline().decode()
        self.assertRegex(first, r"^listening on \d+\n$")
        self.port = int(first.split()[2])
        self.clients = []

    def stop(self):
        for client in self.clients:
            client.close()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()

    def connect(self):
        client = Client(self.port)
        self.clients.append(client)
        return client

    def log_lines(self, until=None):
        """The log's event texts (timestamps cut off), once `until` is among them."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            with open(self.log_path, encoding="latin-1") as f:
                lines = [line.rstrip("\n").split(" ", 1)[1] for line in f]
            if until is None or until in lines:
                return lines
            if time.monotonic() > deadline:
                raise AssertionError("no %r in log %r" % (until, lines))
            time.sleep(0.01)


class LoginTest(SimulatorTest):
    def test_greeting_is_exact(self):
        client = self.connect()
        self.assertEqual(client.read_until(b":"), b"Torque Telnet Remote Console\r\n\r\nEnter Password:")
        self.assertEqual(client.buffer, b"")

    def test_wrong_password_asks_again_then_right_one_logs_in(self):
        client = self.connect()
        client.read_until(GREETING)
        client.send_line("wrong")
        self.assertEqual(client.read_until(b"Enter Password:"),
                         b"Nope... try agian.\r\nEnter Password:")
        client.sock.sendall(b"secret\r\n")  # a CR before the LF is dropped
        self.assertEqual(client.read_until(WELCOME), WELCOME)
        self.assertEqual(client.ask('echo("Anti-Idle");'), b"Anti-Idle\r\n")
        lines = self.log_lines('recv echo("Anti-Idle");')
        self.assertEqual([l for l in lines if l.startswith(("password", "login"))],
                         ["password wrong", "login wrong", "password secret", "login ok"])

    def test_third_wrong_password_closes(self):
        client = self.connect()
        client.read_until(GREETING)
        for _ in range(2):
            client.send_line("nope")
            client.read_until(b"Nope... try agian.\r\nEnter Password:")
        client.send_line("still wrong")
        self.assertEqual(client.read_to_close(), b"Too many tries... cya.\r\n")
        self.assertIn("login refused", self.log_lines("close"))
        # The console still serves the next connection.
        self.connect().login()

    def test_custom_password(self):
        self.extra_args = ["--password", "hunter two"]
        self.stop()
        self.setUp()
        client = self.connect()
        client.read_until(GREETING)
        client.send_line("secret")
        client.read_until(b"Nope")
        client.send_line("hunter two")
        client.read_until(WELCOME)


class CommandTest(SimulatorTest):
    def setUp(self):
        super().setUp()
        self.client = self.connect()
        self.client.login()

    def test_other_command_is_echoed_only(self):
        self.client.send_line("kick(2001);")
        self.client.send_line('echo("Anti-Idle");')
        self.assertEqual(self.client.read_until(b"Anti-Idle\r\n"),
                         b'kick(2001);\r\necho("Anti-Idle");\r\nAnti-Idle\r\n')

    def test_startup_queries(self):
        c = self.client
        self.assertEqual(c.ask(query("Hostname", "@$Host::GameName")),
                         b"+1234567890+Hostname+: Test Server One\r\n")
        self.assertEqual(c.ask(query("MaxPlayers", "@$Host::MaxPlayers")),
                         b"+1234567890+MaxPlayers+: 24\r\n")
        teams = '@gettaggedstring($teamname[0])@":"@gettaggedstring($teamname[1])' \
                '@":"@gettaggedstring($teamname[2])'
        self.assertEqual(c.ask(query("TeamNames", teams)),
                         b"+1234567890+TeamNames+: Observer:Storm:Inferno\r\n")
        self.assertEqual(c.ask(query("Score", '@$TeamScore[1]@":"@$TeamScore[2]')),
                         b"+1234567890+Score+: 3:5\r\n")
        self.assertEqual(c.ask(query("Mission", '@$missionname@":"@$currentmissiontype')),
                         b"+1234567890+Mission+: Katabatic:CTF\r\n")
        # Five distinct mission files over three types.
        self.assertEqual(c.ask(query("TypeMissionCount", '@$HostTypeCount@":"@$HostMissionCount')),
                         b"+1234567890+TypeMissionCount+: 3:5\r\n")

    def test_host_type_names_for_asked_indices(self):
        expr = "".join('@"|"@$HostTypeName[%d]@":"@$HostMissionCount[%d]' % (i, i)
                       for i in (0, 1, 2))
        self.assertEqual(self.client.ask(query("HostTypeName", expr)),
                         b"+1234567890+HostTypeName+: |CTF:3|Hunters:2|DM:1\r\n")
        expr = '@"|"@$HostTypeName[2]@":"@$HostMissionCount[2]'
        self.assertEqual(self.client.ask(query("HostTypeName", expr)),
                         b"+1234567890+HostTypeName+: |DM:1\r\n")

    def test_host_mission_files_for_asked_pairs(self):
        expr = "".join('@"|%d,%d:"@$HostMissionFile[$HostMission[%d,%d]]' % (t, m, t, m)
                       for t, m in ((0, 0), (0, 2), (1, 0), (1, 1), (2, 0)))
        self.assertEqual(
            self.client.ask(query("HostMissionFile", expr)),
            b"+1234567890+HostMissionFile+: "
            b"|0,0:Katabatic|0,2:Quagmire|1,0:Rasp|1,1:Katabatic|2,0:Firestorm\r\n")

    def test_listplayers(self):
        self.client.send_line("listplayers();")
        expected = (b"listplayers();\r\n"
                    b"name: Razor team: 1 client: 2001 player: 1 status: Human \r\n"
                    b"name: Nova Star team: 2 client: 2002 player: 2 status: Bot \r\n"
                    b"name: Quill team: 0 client: 2003 player: 3 status: Human \r\n"
                    b"stats: client: 2001 data: 1:4:0:2:0:0:1:0:2:3:0:1:0\r\n"
                    b"stats: client: 2003 data: 0:0:0:0:0:0:0:0:0:0:0:0:7\r\n")
        self.assertEqual(self.client.read_until(b"0:7\r\n"), expected)

    def test_telnet_replies_are_skipped(self):
        # Answers to option requests and a subnegotiation, also split across sends and
        # inside a line.
        self.client.sock.sendall(b"\xff\xfc\x01\xff\xfe")
        time.sleep(0.05)  # make the split reach the console as two reads
        self.client.sock.sendall(b"\x03list\xff\xfb\x03play\xff\xfa\x18\x00xterm\xff\xf0ers();\n")
        self.client.read_until(b"listplayers();\r\nname: Razor")
        lines = self.log_lines("recv listplayers();")
        self.assertEqual([l for l in lines if l.startswith(("telnet", "recv"))],
                         ["telnet WONT 1", "telnet DONT 3", "telnet WILL 3",
                          "recv listplayers();"])

    def test_log_records_commands_in_order(self):
        for command in ("listplayers();", query("Hostname", "@$Host::GameName"),
                        'echo("Anti-Idle");'):
            self.client.ask(command)
        lines = self.log_lines('recv echo("Anti-Idle");')
        self.assertEqual([l for l in lines if l.startswith("recv ")],
                         ["recv listplayers();",
                          'recv echo("+1234567890+Hostname+: "@$Host::GameName);',
                          'recv echo("Anti-Idle");'])
        with open(self.log_path) as f:
            stamps = [float(line.split(" ", 1)[0]) for line in f]
        self.assertEqual(stamps, sorted(stamps))


class ScriptTest(SimulatorTest):
    def play_session(self):
        """Logs in, finishes the start-up and returns all the console sent until it closed."""
        client = self.connect()
        client.login()
        # The match log waits for the start-up queries.
        client.ask(query("Hostname", "@$Host::GameName"))
        self.assertEqual(client.buffer, b"")
        self.assertEqual(client.ask(ENABLE_ECHO), b"+1234567890+enable_echo+\r\n")
        return client.read_to_close()

    def test_script_plays_after_queries_then_closes_and_replays(self):
        expected = (b"LOG: START MATCH\r\n"
                    b"LOG: Razor (pl 1/cl 2001) killed by Nova Star (pl 2/cl 2002) using disc\r\n"
                    b"\xff\xfd\x01\xff\xfb\x03"
                    b"LOG: game over\r\n")
        self.assertEqual(self.play_session(), expected)
        self.assertEqual(self.play_session(), expected)
        events = [l for l in self.log_lines() if not l.startswith(("recv", "password"))]
        once = ["login ok", "send LOG: START MATCH",
                "send LOG: Razor (pl 1/cl 2001) killed by Nova Star (pl 2/cl 2002) using disc",
                "set score 4:5", "raw \\xff\\xfd\\x01\\xff\\xfb\\x03", "send LOG: game over",
                "close"]
        self.assertEqual([e for e in events if not e.startswith(("listen", "connect"))],
                         once + once)

    def test_wait_paces_log_lines(self):
        self.play_session()
        with open(self.log_path) as f:
            stamps = {line.split(" ", 1)[1].rstrip("\n"): float(line.split(" ", 1)[0])
                      for line in f}
        start = stamps["send LOG: START MATCH"]
        kill = [t for e, t in stamps.items() if "killed by" in e][0]
        self.assertGreaterEqual(kill - start, 0.045)

    def test_set_changes_later_answers_and_reconnect_restores_them(self):
        client = self.connect()
        client.login()
        client.ask(ENABLE_ECHO)
        client.read_until(b"LOG: game over\r\n")
        score = query("Score", '@$TeamScore[1]@":"@$TeamScore[2]')
        self.assertEqual(client.ask(score), b"+1234567890+Score+: 4:5\r\n")
        client.read_to_close()
        again = self.connect()
        again.login()
        self.assertEqual(again.ask(score), b"+1234567890+Score+: 3:5\r\n")

    def test_client_hangup_is_logged_and_next_client_served(self):
        client = self.connect()
        client.login()
        client.close()
        self.clients.remove(client)
        self.connect().login()
        self.assertIn("disconnect", self.log_lines("disconnect"))

    def test_sigterm_exits_cleanly(self):
        self.connect().login()
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(TIMEOUT), 0)
        self.assertEqual(self.log_lines()[-1], "stop")


class AfterCommandTest(SimulatorTest):
    scenario_text = "[script]\nafter_command say hello\nlog LOG: heard\nclose\n"

    def test_script_holds_until_a_command_holding_the_text_arrives(self):
        client = self.connect()
        client.login()
        client.send_line("say nothing")
        client.send_line('echo("x");')
        self.assertEqual(client.read_until(b"x\r\n"), b'say nothing\r\necho("x");\r\nx\r\n')
        client.send_line("say hello there")
        self.assertEqual(client.read_to_close(), b"say hello there\r\nLOG: heard\r\n")


class RepeatTest(SimulatorTest):
    scenario_text = "[script]\nafter_queries\nlog LOG: round\nwait 20\nrepeat\n"

    def test_the_script_plays_again_from_the_top_on_the_same_connection(self):
        client = self.connect()
        client.login()
        client.ask(ENABLE_ECHO)
        for _ in range(3):
            self.assertEqual(client.read_until(b"\r\n"), b"LOG: round\r\n")
        self.assertIn("repeat", self.log_lines("repeat"))


def run_offline(*args):
    return subprocess.run([sys.executable, SIM] + list(args), capture_output=True,
                          timeout=TIMEOUT)


class OfflineTest(unittest.TestCase):
    def write(self, text):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "scenario.txt")
        with open(path, "w") as f:
            f.write(text)
        return path, folder.name

    def test_transcript_is_what_a_client_receives_from_one_pass(self):
        scenario, folder = self.write(SCENARIO.replace("close\n", "repeat\n"))
        out = os.path.join(folder, "match.log")
        run = run_offline("--scenario", scenario, "--transcript", out)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), (
                b"LOG: START MATCH\r\n"
                b"LOG: Razor (pl 1/cl 2001) killed by Nova Star (pl 2/cl 2002) using disc\r\n"
                b"\xff\xfd\x01\xff\xfb\x03"
                b"LOG: game over\r\n"))

    def test_schedule_says_when_the_matches_start(self):
        looping, _ = self.write(
            "[script]\nafter_queries\nwait 2000\nlog LOG: START MATCH\nwait 61000\n"
            "log LOG: game over\nwait 4000\nrepeat\n")
        once, _ = self.write("[script]\nlog LOG: START MATCH\nwait 30000\nlog LOG: game over\n")
        none, _ = self.write("[script]\nlog LOG: hello\n")
        for scenario, text in (
                (looping, "a match starts 2 s after the login and 6 s after each end\n"
                          "(each lasts at most 1 min 1 s)\n"),
                (once, "a match starts 0 s after the login\n(each lasts at most 30 s)\n"),
                (none, "no match starts\n")):
            run = run_offline("--scenario", scenario, "--schedule")
            self.assertEqual((run.returncode, run.stdout.decode()), (0, text))

    def test_offline_modes_need_a_scenario_and_no_port(self):
        scenario, _ = self.write(SCENARIO)
        for args in (["--schedule"], ["--port", "0", "--schedule", "--scenario", scenario], []):
            self.assertEqual(run_offline(*args).returncode, 2, args)


class ExampleScenarioTest(unittest.TestCase):
    def test_examples_load(self):
        folder = os.path.join(HERE, "scenarios")
        for name in ("short_match.txt", "drop_mid_match.txt", "demo_match.txt"):
            scenario = console_sim.Scenario.load(os.path.join(folder, name))
            self.assertTrue(scenario.players and scenario.types and scenario.script, name)
        drop = console_sim.Scenario.load(os.path.join(folder, "drop_mid_match.txt"))
        self.assertEqual(drop.script[-1], ("close", None))
        demo = console_sim.Scenario.load(os.path.join(folder, "demo_match.txt"))
        self.assertTrue(demo.repeats())

    def test_bad_scenario_is_refused(self):
        cases = (("[script]\nwiat 100\n", "bad.txt:2: unknown script step"),
                 ("[script]\nwait 10\nrepeat\nlog LOG: x\n", "bad.txt:4: repeat must be the last"),
                 ("[script]\nlog LOG: x\nrepeat\n", "bad.txt: a script that repeats needs a wait"))
        for text, error in cases:
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "bad.txt")
                with open(path, "w") as f:
                    f.write(text)
                run = subprocess.run([sys.executable, SIM, "--port", "0", "--scenario", path],
                                     capture_output=True, text=True, timeout=TIMEOUT)
            self.assertEqual(run.returncode, 2)
            self.assertIn(error, run.stderr)


if __name__ == "__main__":
    unittest.main()
