// The headless program against the scripted console through a whole match: the match reaches
// the history beside the settings, and vexmoor --history prints it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <string>

#include "history/store.h"
#include "platform/testing/scratch_directory.h"

#include "console_simulator.h"
#include "event_loop.h"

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
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                {"--headless", "--config", QString::fromStdString(config)});

  const std::string path = scratch.path("vexmoor-history.sqlite");
  const auto recorded = [&] {
    const auto answer = history::sqliteStore(path, history::OpenFor::reading)->recentMatches(0, 10);
    return !answer.error && !answer.value.empty();
  };
  ASSERT_TRUE(runUntil(recorded, 60000)) << program.readAllStandardError().toStdString();
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError().toStdString(), "");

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

}  // namespace
