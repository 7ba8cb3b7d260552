#!/usr/bin/env python3
"""A scripted Tribes 2 telnet remote console on a loopback TCP port.

It greets, asks for the password, echoes and answers commands (tagged echo
queries, listplayers, anything else echoed only) and plays a scenario's script
of match log lines, pauses, raw bytes and closes. Everything it receives is
written, with timestamps, to a log file so tests can check what a client sent.
See README.md for the scenario format.
"""

import argparse
import re
import select
import signal
import socket
import sys
import time

GREETING = b"Torque Telnet Remote Console\r\n\r\nEnter Password:"
WRONG_PASSWORD = b"Nope... try agian.\r\nEnter Password:"
TOO_MANY_TRIES = b"Too many tries... cya.\r\n"
WELCOME = b"\r\nWelcome to the Tribes 2 console\r\n"
MAX_TRIES = 3

IAC, SB, SE = 0xFF, 0xFA, 0xF0
OPTION_VERBS = {0xFB: "WILL", 0xFC: "WONT", 0xFD: "DO", 0xFE: "DONT"}


def wire(text):
    # Wire text is kept as one char per byte (latin-1), so UTF-8 names from a
    # scenario go out as their UTF-8 bytes and received bytes survive unchanged.
    return text.encode("utf-8").decode("latin-1")


def unescape(text):
    """Bytes from `raw` step text: \\xNN, \\r, \\n, \\t and \\\\ escapes."""
    out = bytearray()
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[i + 2:i + 4]):
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            simple = {"r": b"\r", "n": b"\n", "t": b"\t", "\\": b"\\"}
            if nxt in simple:
                out += simple[nxt]
                i += 2
                continue
            raise ValueError("bad escape in %r" % text)
        out += ch.encode("utf-8")
        i += 1
    return bytes(out)


# ---------------------------------------------------------------- scenario

class ScenarioError(Exception):
    pass


class Scenario:
    """Server values, players and the script; see README.md for the format."""

    def __init__(self):
        self.server = {
            "hostname": "Vexmoor Test Server",
            "maxplayers": "16",
            "teams": "Observer:Storm:Inferno",
            "score": "0:0",
            "mission": "Katabatic:CTF",
        }
        self.types = []      # [(type name, [mission file, ...])]
        self.players = []    # [dict(id, name, team, pid, status, stats or None)]
        self.script = []     # [(step, argument)]

    @classmethod
    def load(cls, path):
        scenario = cls()
        section = None
        with open(path, encoding="utf-8") as f:
            for number, raw_line in enumerate(f, 1):
                line = raw_line.rstrip("\r\n")
                stripped = line.strip()
                if not stripped or stripped.startswith("#"):
                    continue
                where = "%s:%d" % (path, number)
                header = re.fullmatch(r"\[(\w+)\]", stripped)
                if header:
                    section = header.group(1).lower()
                    if section not in ("server", "missions", "players", "script"):
                        raise ScenarioError("%s: unknown section [%s]" % (where, section))
                    continue
                try:
                    if section == "script":
                        if scenario.repeats():
                            raise ScenarioError("repeat must be the last step")
                        # Script text is kept as written (log lines may have blanks).
                        scenario.script.append(parse_step(line.lstrip()))
                    elif section == "server":
                        key, value = split_pair(stripped)
                        scenario.set_value(key, value)
                    elif section == "missions":
                        name, files = split_pair(stripped)
                        scenario.types.append((wire(name), [wire(f) for f in files.split()]))
                    elif section == "players":
                        scenario.players.append(parse_player(stripped))
                    else:
                        raise ScenarioError("line outside a section")
                except (ScenarioError, ValueError) as error:
                    raise ScenarioError("%s: %s" % (where, error)) from None
        if scenario.repeats() and not any(kind == "wait" and argument > 0
                                          for kind, argument in scenario.script):
            raise ScenarioError("%s: a script that repeats needs a wait" % path)
        return scenario

    def repeats(self):
        return bool(self.script) and self.script[-1][0] == "repeat"

    def set_value(self, key, value):
        key = key.lower()
        if key not in self.server:
            raise ScenarioError("unknown server value %r" % key)
        parts = {"teams": 3, "score": 2, "mission": 2}.get(key)
        if parts and len(value.split(":")) != parts:
            raise ScenarioError("%s needs %d values separated by ':'" % (key, parts))
        self.server[key] = wire(value)

    # Distinct mission files in order of first appearance: $HostMissionFile[k].
    def mission_files(self):
        files = []
        for _, type_files in self.types:
            for name in type_files:
                if name not in files:
                    files.append(name)
        return files

    def variable(self, name, indices):
        """The value of console variable `$name[indices]`; unknown ones are empty."""
        name = name.lower()
        at = [int(i) if re.fullmatch(r"-?\d+", i.strip()) else -1 for i in indices]

        def part(key, index):
            values = self.server[key].split(":")
            return values[index] if 0 <= index < len(values) else ""

        def type_entry(index):
            return self.types[index] if 0 <= index < len(self.types) else None

        if name == "host::gamename" and not at:
            return self.server["hostname"]
        if name == "host::maxplayers" and not at:
            return self.server["maxplayers"]
        if name == "teamname" and len(at) == 1:
            return part("teams", at[0])
        if name == "teamscore" and len(at) == 1:
            return part("score", at[0] - 1) if at[0] >= 1 else ""
        if name == "missionname" and not at:
            return part("mission", 0)
        if name == "currentmissiontype" and not at:
            return part("mission", 1)
        if name == "hosttypecount" and not at:
            return str(len(self.types))
        if name == "hostmissioncount" and not at:
            return str(len(self.mission_files()))
        if name == "hostmissioncount" and len(at) == 1:
            entry = type_entry(at[0])
            return str(len(entry[1])) if entry else ""
        if name == "hosttypename" and len(at) == 1:
            entry = type_entry(at[0])
            return entry[0] if entry else ""
        if name == "hostmission" and len(at) == 2:
            entry = type_entry(at[0])
            if entry and 0 <= at[1] < len(entry[1]):
                return str(self.mission_files().index(entry[1][at[1]]))
            return ""
        if name == "hostmissionfile" and len(at) == 1:
            files = self.mission_files()
            return files[at[0]] if 0 <= at[0] < len(files) else ""
        return ""


def split_pair(text):
    key, sep, value = text.partition("=")
    if not sep or not key.strip():
        raise ScenarioError("expected 'name = value'")
    return key.strip(), value.strip()


def parse_player(text):
    fields = [f.strip() for f in text.split(",")]
    if len(fields) not in (5, 6):
        raise ScenarioError("player needs: id, name, team, pid, status[, 13 stats]")
    stats = None
    if len(fields) == 6:
        stats = fields[5].split(":")
        if len(stats) != 13:
            raise ScenarioError("player stats need 13 values separated by ':'")
        stats = ":".join(stats)
    return {"id": wire(fields[0]), "name": wire(fields[1]), "team": wire(fields[2]),
            "pid": wire(fields[3]), "status": wire(fields[4]), "stats": stats}


def parse_step(text):
    step, _, argument = text.partition(" ")
    step = step.lower()
    if step == "wait":
        if not re.fullmatch(r"\d+", argument.strip()):
            raise ScenarioError("wait needs milliseconds")
        return ("wait", int(argument))
    if step == "log":
        return ("log", wire(argument))
    if step == "raw":
        return ("raw", unescape(argument))
    if step == "set":
        key, _, value = argument.strip().partition(" ")
        Scenario().set_value(key, value.strip())  # checked now, applied when played
        return ("set", (key, value.strip()))
    if step in ("close", "after_queries", "repeat") and not argument.strip():
        return (step, None)
    if step == "after_command" and argument.strip():
        return (step, wire(argument.strip()))
    raise ScenarioError("unknown script step %r" % text)


# ---------------------------------------------------------------- console expressions

class ExprError(Exception):
    pass


def evaluate(text, scenario):
    """Evaluates an echo() argument: "strings", $variables[...] and
    gettaggedstring(...) joined by @."""
    value, at = _concat(text, 0, scenario)
    if text[at:].strip():
        raise ExprError("trailing text")
    return value


def _skip(text, at):
    while at < len(text) and text[at] in " \t":
        at += 1
    return at


def _concat(text, at, scenario):
    value, at = _term(text, at, scenario)
    at = _skip(text, at)
    while at < len(text) and text[at] == "@":
        more, at = _term(text, at + 1, scenario)
        value += more
        at = _skip(text, at)
    return value, at


def _term(text, at, scenario):
    at = _skip(text, at)
    if at >= len(text):
        raise ExprError("missing value")
    if text[at] == '"':
        out = []
        at += 1
        while at < len(text) and text[at] != '"':
            if text[at] == "\\" and at + 1 < len(text):
                at += 1
                out.append({"n": "\n", "t": "\t"}.get(text[at], text[at]))
            else:
                out.append(text[at])
            at += 1
        if at >= len(text):
            raise ExprError("unterminated string")
        return "".join(out), at + 1
    if text[at] == "$":
        name = re.match(r"[A-Za-z_][A-Za-z0-9_:]*", text[at + 1:])
        if not name:
            raise ExprError("bad variable")
        at += 1 + name.end()
        indices = []
        if at < len(text) and text[at] == "[":
            indices, at = _arguments(text, at + 1, "]", scenario)
        return scenario.variable(name.group(0), indices), at
    number = re.match(r"-?\d+", text[at:])
    if number:
        return number.group(0), at + number.end()
    call = re.match(r"([A-Za-z_]\w*)\s*\(", text[at:])
    if call and call.group(1).lower() == "gettaggedstring":
        # Team names are stored as plain text, so the lookup is the identity.
        values, at = _arguments(text, at + call.end(), ")", scenario)
        if len(values) != 1:
            raise ExprError("gettaggedstring takes one value")
        return values[0], at
    raise ExprError("unknown term")


def _arguments(text, at, closer, scenario):
    values = []
    while True:
        value, at = _concat(text, at, scenario)
        values.append(value)
        at = _skip(text, at)
        if at < len(text) and text[at] == ",":
            at += 1
        elif at < len(text) and text[at] == closer:
            return values, at + 1
        else:
            raise ExprError("expected ',' or %r" % closer)


ECHO_COMMAND = re.compile(r"\s*echo\s*\((.*)\)\s*;\s*", re.IGNORECASE | re.DOTALL)
LISTPLAYERS_COMMAND = re.compile(r"\s*listplayers\s*\(\s*\)\s*;\s*", re.IGNORECASE)


# ---------------------------------------------------------------- telnet input

class TelnetInput:
    """Splits received bytes into lines, dropping telnet commands (IAC ...) so
    a client's answers to option requests never become command text."""

    def __init__(self):
        self.state = "data"
        self.verb = None
        self.buffer = bytearray()

    def feed(self, data):
        """Returns (complete lines as wire text, telnet events)."""
        lines, events = [], []
        for byte in data:
            if self.state == "data":
                if byte == IAC:
                    self.state = "iac"
                elif byte == 0x0A:
                    line = bytes(self.buffer)
                    self.buffer.clear()
                    lines.append(line[:-1] if line.endswith(b"\r") else line)
                elif byte != 0x00:
                    self.buffer.append(byte)
            elif self.state == "iac":
                if byte in OPTION_VERBS:
                    self.verb, self.state = OPTION_VERBS[byte], "option"
                elif byte == SB:
                    self.state = "sub"
                else:
                    # IAC IAC (a data 0xFF) and two-byte commands carry no text here.
                    self.state = "data"
            elif self.state == "option":
                events.append("%s %d" % (self.verb, byte))
                self.state = "data"
            elif self.state == "sub":
                if byte == IAC:
                    self.state = "sub-iac"
            elif self.state == "sub-iac":
                self.state = "data" if byte == SE else "sub"
        return [line.decode("latin-1") for line in lines], events


# ---------------------------------------------------------------- the console

class Stop(Exception):
    pass


class Log:
    def __init__(self, path):
        self.start = time.monotonic()
        # latin-1 writes wire text back out as the bytes it came from.
        self.file = open(path, "a", encoding="latin-1", errors="replace") if path else None

    def __call__(self, text):
        if self.file:
            self.file.write("%.3f %s\n" % (time.monotonic() - self.start, text))
            self.file.flush()

    def close(self):
        if self.file:
            self.file.close()


class Session:
    """One client connection: login, commands and the script."""

    def __init__(self, conn, scenario, password, log):
        self.conn = conn
        self.scenario = scenario
        self.password = password
        self.log = log
        self.input = TelnetInput()
        self.logged_in = False
        self.tries = 0
        self.queries_done = False
        self.commands = []      # command lines received on this connection
        self.step = 0
        self.resume_at = None   # monotonic time a `wait` ends
        self.open = True
        self.send(GREETING)

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        try:
            self.conn.sendall(data)
        except OSError:
            self.finish("disconnect")

    def finish(self, event):
        if self.open:
            self.open = False
            self.log(event)
            try:
                self.conn.close()
            except OSError:
                pass

    def received(self, data):
        lines, events = self.input.feed(data)
        for event in events:
            self.log("telnet " + event)
        for line in lines:
            if not self.open:
                return
            if self.logged_in:
                self.command(line)
            else:
                self.login(line)
        self.play()

    def login(self, line):
        self.log("password " + line)
        if line == self.password:
            self.logged_in = True
            self.log("login ok")
            self.send(WELCOME)
            return
        self.tries += 1
        if self.tries >= MAX_TRIES:
            self.log("login refused")
            self.send(TOO_MANY_TRIES)
            self.finish("close")
        else:
            self.log("login wrong")
            self.send(WRONG_PASSWORD)

    def command(self, line):
        self.log("recv " + line)
        self.commands.append(line)
        self.send(line + "\r\n")
        echo = ECHO_COMMAND.fullmatch(line)
        if echo:
            try:
                text = evaluate(echo.group(1), self.scenario)
            except ExprError:
                return
            self.send(text + "\r\n")
            if re.fullmatch(r"\+[^+]*\+enable_echo\+", text):
                self.queries_done = True
        elif LISTPLAYERS_COMMAND.fullmatch(line):
            self.send("".join(player_lines(self.scenario.players)))

    def timeout(self):
        """Seconds until the script needs attention; None when it waits on input."""
        if self.resume_at is None:
            return None
        return max(0.0, self.resume_at - time.monotonic())

    def play(self):
        """Runs script steps until one has to wait."""
        if not self.logged_in:
            return
        script = self.scenario.script
        while self.open and self.step < len(script):
            kind, argument = script[self.step]
            if kind == "wait":
                if self.resume_at is None:
                    self.resume_at = time.monotonic() + argument / 1000.0
                if time.monotonic() < self.resume_at:
                    return
                self.resume_at = None
            elif kind == "after_queries":
                if not self.queries_done:
                    return
            elif kind == "after_command":
                if not any(argument in line for line in self.commands):
                    return
            elif kind == "log":
                self.log("send " + argument)
                self.send(argument + "\r\n")
            elif kind == "raw":
                self.log("raw " + "".join("\\x%02x" % b for b in argument))
                self.send(argument)
            elif kind == "set":
                self.scenario.set_value(*argument)
                self.log("set %s %s" % argument)
            elif kind == "close":
                self.step += 1
                self.finish("close")
                return
            elif kind == "repeat":
                self.log("repeat")
                self.step = 0
                continue
            self.step += 1


def transcript(scenario):
    """The bytes a logged-in client receives from one pass of the script, waits and holds
    left out: a console stream as vexmoor --replay reads it."""
    out = bytearray()
    for kind, argument in scenario.script:
        if kind == "log":
            out += (argument + "\r\n").encode("latin-1")
        elif kind == "raw":
            out += argument
        elif kind in ("close", "repeat"):
            break
    return bytes(out)


def seconds_text(ms):
    minutes, seconds = divmod(round(ms / 1000), 60)
    if not minutes:
        return "%d s" % seconds
    return "%d min %d s" % (minutes, seconds) if seconds else "%d min" % minutes


def schedule(scenario):
    """When the script's matches start ("LOG: START MATCH") and how long they last (to
    "LOG: game over"), counted from the end of the start-up queries: one line or two."""
    at = 0
    starts, ends = [], []
    for kind, argument in scenario.script:
        if kind == "wait":
            at += argument
        elif kind == "log" and argument == "LOG: START MATCH":
            starts.append(at)
        elif kind == "log" and argument == "LOG: game over":
            ends.append(at)
    if not starts:
        return "no match starts"
    text = "a match starts %s after the login" % seconds_text(starts[0])
    if scenario.repeats() and ends:
        # The pass after this one starts again at the top.
        following = starts + [at + starts[0]]
        gaps = [min(start for start in following if start > end) - end for end in ends]
        text += " and %s after each end" % seconds_text(max(gaps))
    lengths = [min((end for end in ends if end > start), default=None) for start in starts]
    lengths = [end - start for start, end in zip(starts, lengths) if end is not None]
    if lengths:
        text += "\n(each lasts at most %s)" % seconds_text(max(lengths))
    return text


def player_lines(players):
    # Each value is followed by one separator; the name runs up to "team: " and the client
    # id up to "player: ", which is how the program reads them.
    lines = ["name: %s team: %s client: %s player: %s status: %s \r\n"
             % (p["name"], p["team"], p["id"], p["pid"], p["status"]) for p in players]
    lines += ["stats: client: %s data: %s\r\n" % (p["id"], p["stats"])
              for p in players if p["stats"] is not None]
    return lines


def serve(listener, scenario_path, password, log):
    session = None
    while True:
        if session is None or not session.open:
            session = None
            conn, peer = listener.accept()
            log("connect %s:%d" % peer)
            # Each connection plays the script from the top with fresh values.
            scenario = Scenario.load(scenario_path) if scenario_path else Scenario()
            session = Session(conn, scenario, password, log)
            continue
        readable, _, _ = select.select([session.conn], [], [], session.timeout())
        if readable:
            try:
                data = session.conn.recv(4096)
            except OSError:
                data = b""
            if not data:
                session.finish("disconnect")
                continue
            session.received(data)
        else:
            session.play()


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Scripted Tribes 2 telnet remote console on 127.0.0.1.")
    parser.add_argument("--port", type=int,
                        help="TCP port; 0 picks a free one (printed as 'listening on PORT')")
    parser.add_argument("--password", default="secret", help="console password (default: secret)")
    parser.add_argument("--scenario", help="scenario file (server values, players, script)")
    parser.add_argument("--log", help="file to append received commands and events to")
    parser.add_argument("--transcript", metavar="FILE",
                        help="write the script's match log, one pass, to FILE, and exit")
    parser.add_argument("--schedule", action="store_true",
                        help="print when the script's matches start, and exit")
    args = parser.parse_args(argv)
    offline = args.transcript or args.schedule
    if (args.port is None) == (not offline):
        parser.error("give --port, or --transcript or --schedule with --scenario")
    if offline and not args.scenario:
        parser.error("--transcript and --schedule need --scenario")

    try:
        if args.scenario:
            scenario = Scenario.load(args.scenario)  # report format errors before listening
        if args.transcript:
            with open(args.transcript, "wb") as f:
                f.write(transcript(scenario))
        if args.schedule:
            print(schedule(scenario))
    except (OSError, ScenarioError) as error:
        print("console_sim: %s" % error, file=sys.stderr)
        return 2
    if offline:
        return 0

    def stop(signum, frame):
        raise Stop()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    log = Log(args.log)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        listener.bind(("127.0.0.1", args.port))
        listener.listen(5)
        port = listener.getsockname()[1]
        log("listen %d" % port)
        print("listening on %d" % port, flush=True)
        serve(listener, args.scenario, args.password, log)
    except Stop:
        log("stop")
    except OSError as error:
        print("console_sim: %s" % error, file=sys.stderr)
        return 1
    finally:
        listener.close()
        log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
