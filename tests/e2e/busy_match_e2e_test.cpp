// The headless program under load: a busy match against a real IRC server and the scripted
// console, with an observer in the channel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_simulator.h"
#include "event_loop.h"
#include "irc/outgoing.h"
#include "irc_text.h"
#include "ngircd_server.h"
#include "platform/testing/scratch_directory.h"
#include "raw_irc_peer.h"

namespace {

// A busy match on a clock four times as fast: a kill every 250 ms against a pace of one line
// per 500 ms, as a kill a second is against the default two seconds. Every announcement reaches
// the observer, in order, in lines the server relays whole.
TEST(HeadlessProgram, a_busy_match_reaches_the_channel_whole_and_in_order) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  NgircdServer irc;
  ASSERT_TRUE(irc.start());
  RawIrcPeer watcher;
  ASSERT_TRUE(watcher.connect(irc.port()));
  ASSERT_TRUE(watcher.registerAs("watcher"));
  ASSERT_TRUE(watcher.join("#tfc"));

  constexpr int kKills = 120;
  std::string scenario =
      "[server]\nhostname = Busy\nmaxplayers = 24\nteams = Observer:Storm:Inferno\n"
      "score = 0:0\nmission = Katabatic:CTF\n[missions]\nCTF = Katabatic\n[players]\n"
      "2001, Razor, 1, 1, Human\n2002, Nova, 2, 2, Human\n[script]\nafter_queries\nwait 16000\n";
  for (int kill = 0; kill < kKills; ++kill) {
    scenario +=
        "log LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) using disc\nwait 250\n";
  }
  scratch.writeFile("busy.txt", scenario);
  ConsoleSimulator simulator(VEXMOOR_SOURCE_DIR, scratch.path("busy.txt"),
                             scratch.path("console.log"));
  ASSERT_GT(simulator.port, 0);
  scratch.writeFile("vexmoor.ini",
                    "[data]\nserver=127.0.0.1\nrconport=" + std::to_string(simulator.port) +
                        "\nrconpassword=secret\nircserver=127.0.0.1\n"
                        "ircserverport=" +
                        std::to_string(irc.port()) +
                        "\nchannel=#tfc\nnick=Vex\nautojoindelay=0\n"
                        "floodinterval=500\n");
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                {"--headless", "--config", QString::fromStdString(scratch.path("vexmoor.ini"))});
  const std::string us = ":Vex!~announcer@127.0.0.1 PRIVMSG #tfc :";
  // Razor's kill count, as each announcement says it, in the order they arrive.
  std::vector<int> counts;
  const std::string marker = ircText("K:{B}");
  const bool all = runUntil(
      [&] {
        while (const auto line =
                   watcher.waitFor([&](const std::string& l) { return l.starts_with(us); }, 10)) {
          EXPECT_LE(line->size() + 2, irc::kMaxLineLength) << *line;
          for (std::size_t at = line->find(marker); at != std::string::npos;
               at = line->find(marker, at + 1)) {
            counts.push_back(std::atoi(line->c_str() + at + marker.size()));
          }
        }
        return counts.size() >= std::size_t(kKills);
      },
      120000);
  program.terminate();
  program.waitForFinished(10000);
  ASSERT_TRUE(all) << counts.size() << " of " << kKills << "\n" << watcher.transcript();
  std::vector<int> expected(kKills);
  for (int kill = 0; kill < kKills; ++kill) expected[kill] = kill + 1;
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(watcher.transcript().find("skipped"), std::string::npos);
}

}  // namespace
