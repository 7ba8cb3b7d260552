// The settings file with the program itself, headless: the mistakes it refuses to start with,
// a second program on the same file, and an edit made by hand while it runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <string>

#include "platform/testing/scratch_directory.h"

#include "event_loop.h"

namespace {

// Ports nothing listens on: the sessions fail and try again, and the program runs on.
const std::string kNowhere =
    "[data]\nircserver=127.0.0.1\nircserverport=1\nserver=127.0.0.1\nrconport=1\n"
    "channel=#old\nreconnectdelay=60\nt2reconnectdelay=60\n";

struct SettingsEndToEnd : testing::Test {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  platform::ScratchDirectory scratch{testing::TempDir()};
  std::string path = scratch.path("vexmoor.ini");

  void start(QProcess& program) {
    program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                  {"--headless", "--no-timestamps", "--config", QString::fromStdString(path)});
    ASSERT_TRUE(program.waitForStarted(10000));
  }
  // A program that ends by itself: its exit code and what it said on stderr.
  std::pair<int, std::string> run() {
    QProcess program;
    start(program);
    EXPECT_TRUE(program.waitForFinished(10000));
    return {program.exitCode(), program.readAllStandardError().toStdString()};
  }
  // Until the program says it is connecting to IRC, which it does once it holds the file.
  bool running(QProcess& program) {
    return runUntil([&] { return program.canReadLine(); }, 10000);
  }
};

TEST_F(SettingsEndToEnd, a_file_named_by_config_that_is_not_there_is_refused) {
  EXPECT_EQ(run(), std::pair(2, "vexmoor: no settings file at " + path + "\n"));
  EXPECT_EQ(scratch.listing(), "");
}

TEST_F(SettingsEndToEnd, a_port_that_is_no_number_is_refused_with_its_line) {
  scratch.writeFile("vexmoor.ini", "[data]\nnick=Bot\nircserverport=irc\n[dat]\n");
  EXPECT_EQ(
      run(),
      std::pair(2, "vexmoor: " + path +
                       ":4: unknown section [dat]; its keys are not read; did you "
                       "mean [data]?\nvexmoor: " +
                       path + ":3: ircserverport=irc is not a port number from 1 to 65535\n"));
}

TEST_F(SettingsEndToEnd, a_second_program_on_the_file_names_the_first_and_the_edit_survives) {
  scratch.writeFile("vexmoor.ini", kNowhere);
  QProcess first;
  start(first);
  ASSERT_TRUE(running(first)) << first.readAllStandardError().toStdString();

  EXPECT_EQ(run(), std::pair(2, "vexmoor: " + path + " is in use by vexmoor process " +
                                    std::to_string(first.processId()) +
                                    "; stop that one first, or give this one a settings file "
                                    "of its own with --config\n"));

  // channel= edited by hand while the first runs, and a line of the user's own added.
  std::string edited = kNowhere;
  edited.replace(edited.find("#old"), 4, "#new");
  scratch.writeFile("vexmoor.ini", edited + "; mine\n");
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(first.readAllStandardError().toStdString(), "");
  const std::string saved = scratch.readFile("vexmoor.ini");
  EXPECT_NE(saved.find("channel=#new\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("; mine\n"), std::string::npos) << saved;
  // The lock went with the program; the match history it kept beside the settings stays.
  EXPECT_EQ(scratch.listing(), "vexmoor-history.sqlite\nvexmoor.ini\n");
}

}  // namespace
