// The headless program against the scripted console through whole matches: each reaches the
// history beside the settings, vexmoor --history prints it, and an IRC user asks for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "history/store.h"
#include "irc/outgoing.h"
#include "platform/testing/scratch_directory.h"

#include "console_simulator.h"
#include "event_loop.h"
#include "ngircd_server.h"
#include "postgres_server.h"
#include "raw_irc_peer.h"

namespace {

const std::string kSource = VEXMOOR_SOURCE_DIR;

// Runs vexmoor with the arguments to its end; what it printed on stdout.
std::string runProgram(const QStringList& arguments) {
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM), arguments);
  EXPECT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  return program.readAllStandardOutput().toStdString();
}

// vexmoor --headless with the settings at configPath, until stopped.
struct HeadlessProgram {
  explicit HeadlessProgram(const std::string& configPath) {
    process.start(QString::fromStdString(VEXMOOR_PROGRAM),
                  {"--headless", "--config", QString::fromStdString(configPath)});
  }
  // SIGTERM, as a service manager stops it: the program ends cleanly.
  void stopCleanly() {
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
  }
  std::string errors() { return process.readAllStandardError().toStdString(); }
  QProcess process;
};

using StoreOpener = std::function<std::unique_ptr<history::Store>()>;

// The asker, registered as "asker", asks nick command in private; the answer's text, in one
// line the server relayed whole.
std::string askInPrivate(RawIrcPeer& asker, const std::string& nick, const std::string& command) {
  const std::string answerHead = "PRIVMSG asker :";
  asker.send("PRIVMSG " + nick + " :" + command);
  const std::optional<std::string> line = asker.waitFor(
      [&](const std::string& l) {
        return l.starts_with(":" + nick + "!") && l.find(answerHead) != std::string::npos;
      },
      10000);
  if (!line) return "no answer to " + command + "\n" + asker.transcript();
  EXPECT_LE(line->size() + 2, irc::kMaxLineLength);
  return line->substr(line->find(answerHead) + answerHead.size());
}

// Whether the history holds count matches by now, asked at most every 100 ms: each question
// opens the store afresh, for PostgreSQL a connection.
class HoldsMatches {
 public:
  HoldsMatches(StoreOpener open, std::size_t count) : open_(std::move(open)), count_(count) {}
  bool operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (held_ || now < nextAsk_) return held_;
    nextAsk_ = now + std::chrono::milliseconds(100);
    const auto answer = open_()->recentMatches(0, 10);
    held_ = !answer.error && answer.value.size() >= count_;
    return held_;
  }

 private:
  StoreOpener open_;
  std::size_t count_;
  bool held_ = false;  // once they are there, they stay
  std::chrono::steady_clock::time_point nextAsk_{};
};

StoreOpener sqliteOpener(const std::string& path) {
  return [path] { return history::sqliteStore(path, history::OpenFor::reading); };
}

TEST(HeadlessHistory, a_played_match_reaches_the_history_and_the_command_line) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  ConsoleSimulator simulator(kSource, kSource + "/tools/console-sim/scenarios/short_match.txt",
                             scratch.path("console.log"));
  ASSERT_GT(simulator.port, 0);
  // No IRC server listens on port 1: the console starts as soon as IRC has failed.
  const std::string config = scratch.path("vexmoor.ini");
  scratch.writeFile("vexmoor.ini",
                    "[data]\nserver=127.0.0.1\nrconport=" + std::to_string(simulator.port) +
                        "\nrconpassword=secret\nircserver=127.0.0.1\n"
                        "ircserverport=1\nreconnectdelay=600\n");
  HeadlessProgram program(config);

  const std::string path = scratch.path("vexmoor-history.sqlite");
  ASSERT_TRUE(runUntil(HoldsMatches(sqliteOpener(path), 1), 60000)) << program.errors();
  program.stopCleanly();
  EXPECT_EQ(program.errors(), "");

  const std::string matches =
      runProgram({"--history", "--config", QString::fromStdString(config), "--format", "csv"});
  EXPECT_NE(matches.find(",Vexmoor CTF Test,Katabatic,CTF,Storm,100,Inferno,0,5\r\n"),
            std::string::npos)
      << matches;
  // "capped team 1 flag" is a capture by a team 1 player: Razor caps for Storm.
  const std::string razor =
      runProgram({"--history", "--config", QString::fromStdString(config), "--player", "razor"});
  EXPECT_TRUE(razor.starts_with("Razor: 1 match\n")) << razor;
  EXPECT_NE(razor.find("Katabatic  CTF   Storm  won"), std::string::npos) << razor;
}

// Two matches through the headless program, then !last and !top asked in private over a real
// IRC server; each answer in one line that the server relays whole. historySettings: the
// settings lines that name the history; open reads it back.
void playTwoMatchesThenAsk(platform::ScratchDirectory& scratch, const std::string& historySettings,
                           const StoreOpener& open) {
  NgircdServer irc;
  ASSERT_TRUE(irc.start());
  scratch.writeFile(
      "two_matches.txt",
      "[server]\nhostname = Vexmoor CTF Test\nmaxplayers = 16\nteams = Observer:Storm:Inferno\n"
      "score = 0:0\nmission = Katabatic:CTF\n[missions]\nCTF = Katabatic Minotaur\n"
      "[players]\n2001, Razor, 1, 1, Human\n2002, Nova, 2, 2, Human\n[script]\nafter_queries\n"
      "wait 200\nlog LOG: START MATCH\nwait 100\n"
      "log LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) using disc\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) took team 2 flag\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) capped team 1 flag\nset score 1:0\nwait 100\n"
      "log LOG: game over\nwait 300\nset mission Minotaur:CTF\nset score 0:0\n"
      "log LOADING MISSION: Minotaur\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) joined team 1\nlog LOG: Nova (pl 2/cl 2002) joined team 2\n"
      "wait 100\nlog LOG: START MATCH\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) killed by Nova (pl 2/cl 2002) using chaingun\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) killed by Nova (pl 2/cl 2002) using chaingun\nwait 100\n"
      "log LOG: Razor (pl 1/cl 2001) killed by Nova (pl 2/cl 2002) using chaingun\nwait 100\n"
      "log LOG: game over\n");
  ConsoleSimulator simulator(kSource, scratch.path("two_matches.txt"), scratch.path("console.log"));
  ASSERT_GT(simulator.port, 0);
  scratch.writeFile("vexmoor.ini",
                    "[data]\nserver=127.0.0.1\nrconport=" + std::to_string(simulator.port) +
                        "\nrconpassword=secret\nircserver=127.0.0.1\n"
                        "ircserverport=" +
                        std::to_string(irc.port()) + "\nchannel=#tfc\nnick=Vex\nautojoindelay=0\n" +
                        historySettings);
  HeadlessProgram program(scratch.path("vexmoor.ini"));
  ASSERT_TRUE(runUntil(HoldsMatches(open, 2), 60000)) << program.errors();

  RawIrcPeer asker;
  ASSERT_TRUE(asker.connect(irc.port()));
  ASSERT_TRUE(asker.registerAs("asker"));
  const auto ask = [&](const std::string& command) { return askInPrivate(asker, "Vex", command); };
  EXPECT_EQ(ask("!last"), "Last match (just now): Minotaur (CTF): Storm 0 - Inferno 0");
  EXPECT_EQ(ask("!top kills"),
            "Top kills of the last 30 days: 1. Nova 3 (2 matches), 2. Razor 1 (2 matches)");
  EXPECT_EQ(ask("!TOP caps"),
            "Top caps of the last 30 days: 1. Razor 1 (2 matches), 2. Nova 0 (2 matches)");
  EXPECT_EQ(ask("!top"),
            "Top score of the last 30 days: 1. Razor 4 (2 matches), 2. Nova 3 (2 matches)");
  EXPECT_EQ(ask("!top deaths"), "Syntax: !top [kills|caps|score]");

  program.stopCleanly();
}

// A recording replayed into a history, as an archive of them becomes one, is what !last and
// !top then answer from, while the console is away.
TEST(HeadlessHistory, a_replayed_recording_is_answered_by_last_and_top) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  NgircdServer irc;
  ASSERT_TRUE(irc.start());
  // A copy written now, so that the replayed match ended moments ago.
  std::filesystem::copy_file(kSource + "/tests/data/replay/ctf_match.log",
                             scratch.path("ctf_match.log"));
  const std::string db = scratch.path("archive.sqlite");
  const std::string replayed =
      runProgram({"--replay", QString::fromStdString(scratch.path("ctf_match.log")), "--history",
                  QString::fromStdString(db)});
  EXPECT_NE(replayed.find("history: 1 match written to "), std::string::npos) << replayed;

  // No console listens on port 1; IRC is up.
  scratch.writeFile("vexmoor.ini",
                    "[data]\nserver=127.0.0.1\nrconport=1\nrconpassword=secret\n"
                    "reconnectdelay=600\nircserver=127.0.0.1\nircserverport=" +
                        std::to_string(irc.port()) +
                        "\nchannel=#tfc\nnick=Vex\nautojoindelay=0\nhistoryfile=" + db + "\n");
  HeadlessProgram program(scratch.path("vexmoor.ini"));
  RawIrcPeer asker;
  ASSERT_TRUE(asker.connect(irc.port()));
  ASSERT_TRUE(asker.registerAs("asker"));
  // The program is on IRC once it is in the channel: its join, or the channel's names.
  asker.send("JOIN #tfc");
  ASSERT_TRUE(asker.waitFor(
      [](const std::string& l) {
        return (l.starts_with(":Vex!") && l.find(" JOIN ") != std::string::npos) ||
               (l.find(" 353 ") != std::string::npos && l.find("Vex") != std::string::npos);
      },
      20000))
      << asker.transcript();
  EXPECT_EQ(askInPrivate(asker, "Vex", "!last"),
            "Last match (just now): Katabatic: Storm 101 - Inferno 0");
  EXPECT_EQ(askInPrivate(asker, "Vex", "!top"),
            "Top score of the last 30 days: 1. Sgt. Pepper 4 (1 match), 2. Doom 2 (1 match), "
            "3. Razor 2 (1 match), 4. Nova 0 (1 match)");
  program.stopCleanly();
}

TEST(HeadlessHistory, last_and_top_are_answered_in_private_from_the_played_matches) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  const std::string path = scratch.path("vexmoor-history.sqlite");
  playTwoMatchesThenAsk(scratch, "", sqliteOpener(path));
}

// The same with the history in a PostgreSQL server, as servers that share one keep it.
TEST(HeadlessHistory, last_and_top_are_answered_from_a_history_in_postgresql) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  PostgresServer postgres;
  ASSERT_TRUE(postgres.start());
  const std::string url = postgres.url(postgres.newDatabase());
  playTwoMatchesThenAsk(scratch, "historyurl=" + url + "\n",
                        [&] { return history::postgresStore(url, history::OpenFor::reading); });
}

}  // namespace
