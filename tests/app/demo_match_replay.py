#!/usr/bin/env python3
"""The demo's scenario as its console sends it, replayed: each capture is credited to the team of
the player who made it, in both matches of the loop.

    demo_match_replay.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SIM = os.path.join(SOURCE, "tools", "console-sim", "console_sim.py")
SCENARIO = os.path.join(SOURCE, "tools", "console-sim", "scenarios", "demo_match.txt")

# Team 1 (Storm, colour 0,02) captures team 2's flag; team 2 (Inferno, 0,04) team 1's.
EXPECTED = [
    "post: \x02Match started.\x02",
    "post: \x02\x030,02Razor\x02\x03 captured \x02\x030,04Inferno's flag\x02\x03."
    " He captured for the \x02first\x02 time.",
    "post: \x02Match started.\x02",
    "post: \x02\x030,04Nova\x02\x03 captured \x02\x030,02Storm's flag\x02\x03."
    " He captured for the \x02first\x02 time.",
    "post: \x02Final Score Minotaur ()\x02: \x030,02Storm\x03 \x020\x02 - \x030,04Inferno\x03"
    " \x02100\x02",
]


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        stream = os.path.join(scratch, "demo.log")
        settings = os.path.join(scratch, "vexmoor.ini")
        with open(settings, "w") as out:
            out.write("[data]\nnick=Vexmoor\nchannel=#vexmoor-demo\n")
        subprocess.run([sys.executable, SIM, "--scenario", SCENARIO, "--transcript", stream],
                       check=True, timeout=60)
        # A step past the quiet time after a mission load, so every line is posted.
        replay = subprocess.run([program, "--replay", stream, "--config", settings,
                                 "--step-ms", "16000"],
                                capture_output=True, check=True, timeout=60)
    lines = replay.stdout.decode("latin-1").splitlines()
    told = [line for line in lines
            if " captured " in line or "Match started" in line or "Final Score Minotaur" in line]
    if told != EXPECTED:
        print("expected:\n%s\ngot:\n%s" % ("\n".join(map(ascii, EXPECTED)),
                                          "\n".join(map(ascii, told))))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
