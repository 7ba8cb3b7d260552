// The headless program as a user or a service manager runs it: what it prints, the recording
// it makes of the console, and the signals that end it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/scratch_directory.h"

#include "console_simulator.h"
#include "event_loop.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kSource = VEXMOOR_SOURCE_DIR;

// A loopback port that nothing listens on: a connection to it is refused at once.
int closedPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  const int port = server.serverPort();
  server.close();
  return port;
}

// The length of the local time stamp that begins the line, "2024-05-01T21:04:05+02:00 ", or 0:
// each 9 of the shape stands for a digit, the + for a sign.
std::size_t stampLength(const std::string& line) {
  const std::string_view shape = "9999-99-99T99:99:99+99:99 ";
  if (line.size() < shape.size()) return 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = line[i];
    const bool fits = shape[i] == '9'   ? c >= '0' && c <= '9'
                      : shape[i] == '+' ? c == '+' || c == '-'
                                        : c == shape[i];
    if (!fits) return 0;
  }
  return shape.size();
}

Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The headless program on a settings file of the scratch folder, its stdout in a file there.
struct Headless {
  Headless(const platform::ScratchDirectory& scratch, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
      : scratch(scratch) {
    scratch.writeFile("stdout", "");
    process.setStandardOutputFile(QString::fromStdString(scratch.path("stdout")));
    process.setProcessEnvironment(environment);
    process.start(
        QString::fromStdString(VEXMOOR_PROGRAM),
        QStringList{"--headless", "--config", QString::fromStdString(scratch.path("vexmoor.ini"))} +
            arguments);
  }
  ~Headless() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  std::string output() const { return scratch.readFile("stdout"); }
  bool printed(const std::string& text) const { return output().find(text) != std::string::npos; }
  // Ends the program with the signal; true when it exited by itself with status 0.
  bool stopWith(int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }

  const platform::ScratchDirectory& scratch;
  QProcess process;
};

// Both sessions aimed at ports that refuse, so the console is tried at once.
std::string refusedSettings(int ircPort, int consolePort) {
  return "[data]\nircserver=127.0.0.1\nircserverport=" + std::to_string(ircPort) +
         "\nserver=127.0.0.1\nrconport=" + std::to_string(consolePort) + "\nnick=Vex\n";
}

TEST(HeadlessOutput, lines_carry_the_local_time_unless_turned_off_or_the_journal_stamps_them) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  const int ircPort = closedPort();
  const int consolePort = closedPort();
  scratch.writeFile("vexmoor.ini", refusedSettings(ircPort, consolePort));
  scratch.writeFile("elsewhere", "");
  const auto streamOf = [&](const std::string& name) {
    struct stat status {};
    ::stat(scratch.path(name).c_str(), &status);
    return QString::number(status.st_dev) + ":" + QString::number(status.st_ino);
  };

  const struct {
    const char* name;
    QStringList arguments;
    const char* journalStream;  // the file JOURNAL_STREAM names, or none
    bool stamped;
  } cases[] = {
      {"stamped", {}, nullptr, true},
      {"no_timestamps", {"--no-timestamps"}, nullptr, false},
      {"journal_is_stdout", {}, "stdout", false},
      {"journal_is_another_stream", {}, "elsewhere", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The program's stdout is this file, emptied in place: its inode is known before the start.
    scratch.writeFile("stdout", "");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("JOURNAL_STREAM");
    if (row.journalStream) environment.insert("JOURNAL_STREAM", streamOf(row.journalStream));
    Headless program(scratch, row.arguments, environment);
    const std::string console =
        "console: Connecting to 127.0.0.1 port " + std::to_string(consolePort);
    ASSERT_TRUE(runUntil([&] { return program.printed(console); }, 20000)) << program.output();
    ASSERT_TRUE(program.stopWith(SIGTERM)) << program.output();
    const Lines lines = linesOf(program.output());
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
      const std::size_t stamp = stampLength(line);
      EXPECT_EQ(stamp > 0, row.stamped) << line;
      const std::string text = line.substr(stamp);
      EXPECT_TRUE(text.starts_with("console: ") || text.starts_with("irc: ")) << line;
    }
    const std::string irc = "irc: *** Connecting to 127.0.0.1 port " + std::to_string(ircPort);
    const auto said = [&](const std::string& text) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line == text || line.ends_with(" " + text);
      });
    };
    EXPECT_TRUE(said(irc)) << program.output();
    EXPECT_TRUE(said(console)) << program.output();
  }
}

// The console stream as the program received it, after telnet, replayed: what the channel was
// told live, the replay tells again. SIGHUP ends the run with the save, as SIGTERM does.
TEST(HeadlessRecording, is_the_console_stream_as_the_replay_reads_it) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  ConsoleSimulator simulator(kSource, kSource + "/tests/data/console/start_up.txt",
                             scratch.path("console.log"));
  ASSERT_GT(simulator.port, 0) << "the console simulator did not start";
  scratch.writeFile("vexmoor.ini", refusedSettings(closedPort(), simulator.port) +
                                       "rconpassword=secret\n[notes]\nmine=kept\n");
  Headless program(scratch, {"--record", QString::fromStdString(scratch.path("match.log"))});
  ASSERT_TRUE(runUntil([&] {
    return scratch.readFile("match.log").find("still here\r\n") != std::string::npos;
  })) << program.output();
  ASSERT_TRUE(program.stopWith(SIGHUP)) << program.output();
  const std::string saved = scratch.readFile("vexmoor.ini");
  EXPECT_NE(saved.find("ircssl=false\n"), std::string::npos) << saved;  // saved at the stop
  EXPECT_NE(saved.find("mine=kept\n"), std::string::npos) << saved;

  const std::string recorded = scratch.readFile("match.log");
  EXPECT_TRUE(recorded.starts_with("Torque Telnet Remote Console\r\n\r\nEnter Password:"))
      << recorded.substr(0, 80);
  EXPECT_EQ(recorded.find('\xff'), std::string::npos);  // the telnet commands are not kept
  EXPECT_EQ(scratch.mode("match.log"), 0600u);

  QProcess replay;
  replay.start(QString::fromStdString(VEXMOOR_PROGRAM),
               {"--replay", QString::fromStdString(scratch.path("match.log")), "--config",
                QString::fromStdString(scratch.path("vexmoor.ini"))});
  ASSERT_TRUE(replay.waitForFinished(30000));
  EXPECT_EQ(replay.exitCode(), 0);
  const std::string posts = replay.readAllStandardOutput().toStdString();
  EXPECT_NE(posts.find("Razor\x02\x03 (S:"), std::string::npos) << posts;
  EXPECT_NE(posts.find(") killed \x02Nova\x02\x03 (S:"), std::string::npos) << posts;
  EXPECT_NE(posts.find("Razor\x02\x03 says\x02:\x02 still here\n"), std::string::npos) << posts;
}

TEST(HeadlessRecording, a_recording_that_cannot_be_made_is_a_start_up_error) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  scratch.writeFile("vexmoor.ini", refusedSettings(closedPort(), closedPort()));
  const std::string target = scratch.path("no-such-folder/match.log");
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                {"--headless", "--no-timestamps", "--config",
                 QString::fromStdString(scratch.path("vexmoor.ini")), "--record",
                 QString::fromStdString(target)});
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 2);
  EXPECT_EQ(program.readAllStandardError().toStdString(),
            "vexmoor: cannot record to " + target + ": No such file or directory\n");
  EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
}

}  // namespace
