#!/usr/bin/env python3
"""Writes busy_channel.irc: what the server sends a client in a busy channel, raw, CR LF
after each line. Registration and the channel's join burst (topic, names), then chat with
colour codes and CTCP ACTIONs, the match announcements of a bot, joins, parts, quits, nick,
mode and topic changes, a names reply asked for now and then, our own leaving and joining
again, and the server's PINGs. The same
seed gives the same bytes.

    bench/data/make_busy_channel.py [LINES] > bench/data/busy_channel.irc
"""

import random
import sys

SERVER = "irc.vexnet.test"
ME = "Vexmoor"
CHANNEL = "#tribes-pickup"

COLOUR = "\x03"
BOLD = "\x02"
RESET = "\x0f"
CTCP = "\x01"

SYLLABLES = ["kes", "trel", "pel", "lam", "quil", "lon", "sa", "ble", "or", "vand", "dra",
             "ven", "mor", "ly", "tha", "rin", "zek", "ash", "bro", "nix", "fel", "gar",
             "hu", "jo", "ka", "tor", "vel", "wyn", "yu", "zim"]
SUFFIXES = ["", "", "", "_", "^", "|afk", "2", "`", "[T2]", "-"]
WORDS = ("the flag is down again who has it defend our base need a heavy at the generator "
         "nice cap gg that was close anyone for another round map vote katabatic please "
         "mortar spam is not a strategy lol how do you ski that fast rotate the turrets "
         "inventory station is down repair it now they are coming from the north tunnel "
         "wait for me shield pack on the sensor thanks for the lift capper incoming "
         "chase the flag carrier he is on the bridge our flag is home score is tied "
         "très bien schön ¡vamos! \u2192 \U0001F525").split()
WEAPONS = ["spinfusor", "chaingun", "mortar", "blaster", "plasma rifle", "grenade launcher",
           "laser rifle", "missile launcher", "shocklance"]
ACTIONS = ["is away: dinner", "waves", "caps the flag", "facepalms", "grabs a coffee",
           "is back", "ducks behind the generator", "laughs"]
REASONS = ["Ping timeout: 240 seconds", "Quit: Leaving", "Remote host closed the connection",
           "Quit: see you tomorrow", "Read error: Connection reset by peer",
           "*.net *.split", "Client Quit"]


class Channel:
    def __init__(self, rng):
        self.rng = rng
        self.members = {}  # nick -> "user@host"
        self.ops = set()
        self.voiced = set()

    def new_user(self):
        rng = self.rng
        while True:
            base = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 3)))
            nick = base.capitalize() + rng.choice(SUFFIXES)
            if nick not in self.members and nick != ME:
                break
        user = ("~" if rng.random() < 0.4 else "") + base[:9]
        kind = rng.random()
        if kind < 0.3:
            host = "user/" + base
        elif kind < 0.6:
            host = "c-%d-%d-%d-%d.hsd1.ca.example.net" % tuple(
                rng.randint(1, 254) for _ in range(4))
        elif kind < 0.8:
            host = "%s.dsl.%s.example.org" % (
                "%08x" % rng.getrandbits(32), rng.choice(["fra", "ams", "chi", "dal"]))
        elif kind < 0.9:
            host = "2001:db8:%x:%x::%x" % (rng.getrandbits(16), rng.getrandbits(16),
                                          rng.getrandbits(12))
        else:
            host = "gateway/web/webchat/ip.203.0.113.%d" % rng.randint(1, 254)
        return nick, "%s@%s" % (user, host)

    def prefix(self, nick):
        return ":%s!%s" % (nick, self.members[nick])

    def anyone(self):
        return self.rng.choice(sorted(self.members))

    def names(self, nick):
        if nick in self.ops:
            return "@" + nick
        if nick in self.voiced:
            return "+" + nick
        return nick


def chat_text(rng, channel):
    words = [rng.choice(WORDS) for _ in range(rng.randint(2, 16))]
    if rng.random() < 0.2:
        words.insert(0, channel.anyone() + ":")
    text = " ".join(words)
    roll = rng.random()
    if roll < 0.08:
        return "%s%02d%s%s" % (COLOUR, rng.randint(0, 15), text, COLOUR)
    if roll < 0.12:
        return "%s%s%s" % (BOLD, text, BOLD)
    if roll < 0.20:
        return "%sACTION %s%s" % (CTCP, rng.choice(ACTIONS), CTCP)
    return text


def announcement(rng, channel):
    killer, victim = channel.anyone(), channel.anyone()
    roll = rng.random()
    if roll < 0.6:
        return "%s04%s%s killed %s12%s%s with a %s" % (
            COLOUR, killer, COLOUR, COLOUR, victim, COLOUR, rng.choice(WEAPONS))
    if roll < 0.8:
        return "%s%s08,01FLAG%s %s took the %s flag" % (
            BOLD, COLOUR, RESET, killer, rng.choice(["Storm", "Inferno"]))
    return "%sScore:%s %s04Inferno %d%s - %s12Storm %d%s" % (
        BOLD, BOLD, COLOUR, rng.randint(0, 8), COLOUR, COLOUR, rng.randint(0, 8), COLOUR)


def join_burst(channel, out):
    out.append(":%s!vex@198.51.100.23 JOIN %s" % (ME, CHANNEL))
    out.append(":%s 332 %s %s :%sPickups%s every night 21:00 UTC | %s03server up%s | be nice"
               % (SERVER, ME, CHANNEL, BOLD, BOLD, COLOUR, COLOUR))
    out.append(":%s 333 %s %s Orvandkes!orvand@user/orvandkes 1734876000" % (SERVER, ME, CHANNEL))
    names_reply(channel, out)


def names_reply(channel, out):
    names = [channel.names(n) for n in sorted(channel.members)] + [ME]
    line = []
    for name in names:
        line.append(name)
        if len(" ".join(line)) > 380:
            out.append(":%s 353 %s = %s :%s" % (SERVER, ME, CHANNEL, " ".join(line)))
            line = []
    if line:
        out.append(":%s 353 %s = %s :%s" % (SERVER, ME, CHANNEL, " ".join(line)))
    out.append(":%s 366 %s %s :End of /NAMES list." % (SERVER, ME, CHANNEL))


def generate(count, seed=20241222):
    rng = random.Random(seed)
    channel = Channel(rng)
    for _ in range(140):
        nick, address = channel.new_user()
        channel.members[nick] = address
    members = sorted(channel.members)
    channel.ops.update(rng.sample(members, 6))
    channel.voiced.update(rng.sample(members, 12))
    bot = members[0]

    out = [
        ":%s NOTICE * :*** Looking up your hostname..." % SERVER,
        ":%s 001 %s :Welcome to the Vexnet IRC Network %s!vex@198.51.100.23" % (SERVER, ME, ME),
        ":%s 002 %s :Your host is %s, running version 4.2" % (SERVER, ME, SERVER),
        ":%s 003 %s :This server was created Mon Dec 2 2024 at 10:00:00 UTC" % (SERVER, ME),
        ":%s 004 %s %s 4.2 DOQRSZaghilopsuwz CFILMPQSbcefgijklmnopqrstuvz bkloveqjfI"
        % (SERVER, ME, SERVER),
        ":%s 005 %s CHANTYPES=# EXCEPTS INVEX CHANMODES=eIbq,k,flj,CFLMPQScgimnprstuz "
        "CHANLIMIT=#:250 PREFIX=(ov)@+ MAXLIST=bqeI:100 MODES=4 NETWORK=Vexnet "
        "STATUSMSG=@+ CALLERID=g CASEMAPPING=rfc1459 :are supported by this server"
        % (SERVER, ME),
        ":%s 375 %s :- %s Message of the Day -" % (SERVER, ME, SERVER),
        ":%s 372 %s :- Be excellent to each other." % (SERVER, ME),
        ":%s 376 %s :End of /MOTD command." % (SERVER, ME),
        ":%s MODE %s :+iw" % (ME, ME),
    ]
    join_burst(channel, out)

    while len(out) < count:
        roll = rng.random()
        if roll < 0.62:
            nick = channel.anyone()
            out.append("%s PRIVMSG %s :%s" % (channel.prefix(nick), CHANNEL,
                                               chat_text(rng, channel)))
        elif roll < 0.72:
            out.append("%s PRIVMSG %s :%s" % (channel.prefix(bot), CHANNEL,
                                               announcement(rng, channel)))
        elif roll < 0.78:
            nick, address = channel.new_user()
            channel.members[nick] = address
            out.append("%s JOIN %s" % (channel.prefix(nick), CHANNEL))
        elif roll < 0.82 and len(channel.members) > 40:
            nick = channel.anyone()
            if nick == bot:
                continue
            reason = rng.choice(["", " :" + rng.choice(["bbl", "gg all", "zzz", "brb"])])
            out.append("%s PART %s%s" % (channel.prefix(nick), CHANNEL, reason))
            del channel.members[nick]
        elif roll < 0.87 and len(channel.members) > 40:
            nick = channel.anyone()
            if nick == bot:
                continue
            out.append("%s QUIT :%s" % (channel.prefix(nick), rng.choice(REASONS)))
            del channel.members[nick]
        elif roll < 0.89:
            nick = channel.anyone()
            if nick == bot:
                continue
            new, _ = channel.new_user()
            out.append("%s NICK :%s" % (channel.prefix(nick), new))
            channel.members[new] = channel.members.pop(nick)
            for group in (channel.ops, channel.voiced):
                if nick in group:
                    group.discard(nick)
                    group.add(new)
        elif roll < 0.91:
            op = rng.choice(sorted(channel.ops & set(channel.members)) or [bot])
            target = channel.anyone()
            mode = rng.choice(["+v", "-v", "+o", "+b"])
            if mode == "+b":
                target = "*!*@" + channel.members[target].split("@", 1)[1]
            else:
                (channel.voiced if "v" in mode else channel.ops).add(target)
            out.append("%s MODE %s %s %s" % (channel.prefix(op), CHANNEL, mode, target))
        elif roll < 0.93:
            out.append("%s NOTICE %s :%s" % (channel.prefix(bot), CHANNEL,
                                              announcement(rng, channel)))
        elif roll < 0.94:
            out.append("PING :%s" % SERVER)
        elif roll < 0.945:
            names_reply(channel, out)
        elif roll < 0.946:
            # We leave and join again: the join burst with topic and names once more.
            out.append(":%s!vex@198.51.100.23 PART %s :cycling" % (ME, CHANNEL))
            join_burst(channel, out)
        elif roll < 0.948:
            nick = channel.anyone()
            out.append("%s TOPIC %s :%s" % (channel.prefix(nick), CHANNEL,
                                             chat_text(rng, channel)))
        else:
            nick = channel.anyone()
            out.append("%s PRIVMSG %s :%s" % (channel.prefix(nick), CHANNEL,
                                               chat_text(rng, channel)))
    return out[:count]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
    data = "".join(line + "\r\n" for line in generate(count))
    sys.stdout.buffer.write(data.encode("utf-8"))


if __name__ == "__main__":
    main()
