// The console session over real loopback sockets against the scripted console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_session.h"
#include "console/tagged_queries.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"
#include "platform/testing/scratch_directory.h"

#include "console_simulator.h"
#include "console_stack.h"
#include "event_loop.h"
#include "irc_text.h"
#include "ngircd_server.h"
#include "raw_irc_peer.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kSource = VEXMOOR_SOURCE_DIR;

// The scripted console playing a scenario of tests/data/console/.
class Simulator : public ConsoleSimulator {
 public:
  Simulator(const std::string& scenario, const std::string& log)
      : ConsoleSimulator(kSource, kSource + "/tests/data/console/" + scenario, log) {}
};

// The console link as the command queue sees it, with the time of each send on the program's
// clock: the pace is checked where it is made, not after a busy machine's loopback.
class TimedSends final : public platform::Link {
 public:
  TimedSends(platform::Link& link, const platform::Clock& clock) : link_(link), clock_(clock) {}
  void open(const std::string& host, std::uint16_t port) override { link_.open(host, port); }
  void close() override { link_.close(); }
  bool isConnected() const override { return link_.isConnected(); }
  void send(std::string_view bytes) override {
    times.push_back(clock_.nowMs());
    link_.send(bytes);
  }
  std::vector<std::int64_t> times;

 private:
  platform::Link& link_;
  const platform::Clock& clock_;
};

struct ConsoleEndToEnd : testing::Test {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  platform::ScratchDirectory scratch{testing::TempDir()};
  platform::QtClock clock;
  platform::QtTcpLink tcp;
  platform::TelnetStream telnet{tcp};
  TimedSends timedTelnet{telnet, clock};
  ConsoleStack stack{clock, timedTelnet};
  config::AppSettings& settings = stack.settings;
  matchlog::MatchLog& log = stack.log;
  console::SessionFlags& flags = stack.flags;
  console::ConsoleDisplay& display = stack.display;
  console::CommandQueue& commands = stack.commands;
  console::MissionCatalogue& catalogue = stack.catalogue;
  console::ReplyDispatcher& dispatcher = stack.dispatcher;
  console::ConsoleSession session{telnet,     clock,    flags,     display, stack.assembler,
                                  dispatcher, commands, catalogue, log,     settings};
  Lines posted;
  Lines matchLog;

  void SetUp() override {
    stack.connectSession(session, telnet);
    settings.server = "127.0.0.1";
    settings.rconpassword = "secret";
    settings.t2reconnectdelay = "1";
    session.posted = [this](const std::string& text) { posted.push_back(text); };
    dispatcher.posted = session.posted;  // a copy, so after the line above
    // Replaces the pipeline's connection to the match log tail: the lines are recorded too.
    dispatcher.matchLogLine = [this](std::string_view line) {
      matchLog.emplace_back(line);
      log.classifier.Parse(line);
    };
  }
  void connectTo(const Simulator& simulator) {
    ASSERT_GT(simulator.port, 0) << "the console simulator did not start";
    settings.rconport = std::to_string(simulator.port);
    session.StartButtonClick();
  }
  bool saw(const std::string& line) const {
    return std::find(matchLog.begin(), matchLog.end(), line) != matchLog.end();
  }
  bool displayed(const std::string& line) const {
    for (std::size_t i = 0; i < display.count(); ++i) {
      if (display.line(i) == line) return true;
    }
    return false;
  }
};

TEST_F(ConsoleEndToEnd, logs_in_and_reads_the_server_in_order_and_pace) {
  Simulator simulator("start_up.txt", scratch.path("console.log"));
  connectTo(simulator);
  ASSERT_TRUE(runUntil([&] { return saw("LOG: Razor (pl 1/cl 2001) say: still here"); }));
  const std::string token = dispatcher.SessionToken();

  EXPECT_EQ(posted, Lines{"Connected to Tribes 2 Server"});
  EXPECT_FALSE(flags.SessionStarting);
  EXPECT_FALSE(flags.EchoDisabled);
  EXPECT_EQ(log.server.ServerName, "Vexmoor E2E Server");
  EXPECT_EQ(log.server.MaxPlayers, "24");
  EXPECT_EQ(log.server.MissionName, "Katabatic");
  EXPECT_EQ(log.match.TeamCapturePoints[1], 2);
  EXPECT_EQ(catalogue.ListBoxTypes, (Lines{"CTF", "Hunters"}));
  EXPECT_EQ(catalogue.missionFile(0, 11), "Frostclaw");
  EXPECT_EQ(catalogue.missionFile(1, 1), "Rasp");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 0), "Razor");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 18), "2001");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 5), "3");  // two from the statistics, one killed since
  EXPECT_EQ(log.grids.GridRed.cell(1, 0), "Nova");
  EXPECT_EQ(log.grids.GridNoTeam.cell(1, 0), "Drone");

  // What the console received, in order: the password, then the queue at its pace.
  Lines received;
  for (const std::string& event : simulator.events()) {
    if (event.rfind("recv ", 0) == 0) received.push_back(event.substr(5));
  }
  Lines expected = {"listplayers();"};
  for (const std::string& query : console::startupQueries(token)) expected.push_back(query);
  expected.push_back(console::hostTypeNameQuery(token, 2));
  for (const auto& batch : catalogue.missionFileBatches()) {
    expected.push_back(console::hostMissionFileQuery(token, batch));
  }
  expected.push_back(console::enableEchoQuery(token));
  EXPECT_EQ(received, expected);
  EXPECT_EQ(simulator.count("login ok"), 1);
  // The password goes at once, each command after it on its own tick of the queue (the tick
  // restarts the queue's timer just before it sends, hence the few milliseconds).
  const std::vector<std::int64_t>& times = timedTelnet.times;
  ASSERT_EQ(times.size(), received.size() + 1);
  for (std::size_t i = 2; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 495) << i;
  // The telnet option requests in the stream were refused, and the text went on.
  EXPECT_TRUE(runUntil([&] { return simulator.count("telnet WONT 1") == 1; }, 5000));
  EXPECT_EQ(simulator.count("telnet DONT 3"), 1);
}

TEST_F(ConsoleEndToEnd, a_wrong_password_is_said_once_and_not_tried_again) {
  settings.rconpassword = "wrong";
  Simulator simulator("start_up.txt", scratch.path("console.log"));
  connectTo(simulator);
  // The answer and the next prompt come together; once the refusal is seen, whatever the
  // program would send for that prompt has gone out.
  ASSERT_TRUE(runUntil([&] { return dispatcher.passwordRefused(); }));
  session.StopButtonClick();
  // Stop ends the start-up at once, so the close it asks for is announced as the end of any
  // session is; the display's "Disconnected" shows that the close has been handled.
  ASSERT_TRUE(
      runUntil([&] { return simulator.count("disconnect") == 1 && displayed("Disconnected"); }));
  EXPECT_EQ(simulator.count("login wrong"), 1);
  EXPECT_EQ(simulator.count("login ok"), 0);
  EXPECT_EQ(posted, Lines{"Disconnected from Tribes 2 Server"});
  EXPECT_FALSE(session.reconnectPending());
}

TEST_F(ConsoleEndToEnd, a_console_that_closes_mid_match_is_announced_and_reconnected) {
  Simulator simulator("drop_mid_match.txt", scratch.path("console.log"));
  connectTo(simulator);
  ASSERT_TRUE(runUntil([&] {
    return std::count(posted.begin(), posted.end(), "Disconnected from Tribes 2 Server") == 1;
  }));
  EXPECT_TRUE(saw("LOG: Razor (pl 1/cl 2001) say: hello"));
  ASSERT_TRUE(runUntil([&] { return simulator.count("login ok") == 2; }));
  // The console logs the login before the program has read its answer.
  EXPECT_TRUE(runUntil([&] {
    return std::count(posted.begin(), posted.end(), "Connected to Tribes 2 Server") == 2;
  }));
  session.StopButtonClick();
}

// The program itself: headless, against the console simulator and a real IRC server, with a
// raw observer in the channel, through a whole run: start-up, announcements, the topic, the
// chat commands, the console dropping and coming back, the IRC server restarting, SIGTERM.
TEST(HeadlessProgram, announces_answers_recovers_and_shuts_down_on_sigterm) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  NgircdServer irc;
  ASSERT_TRUE(irc.start());
  RawIrcPeer watcher;
  ASSERT_TRUE(watcher.connect(irc.port()));
  ASSERT_TRUE(watcher.registerAs("watcher"));
  ASSERT_TRUE(watcher.join("#tfc"));
  Simulator simulator("headless_match.txt", scratch.path("console.log"));
  ASSERT_GT(simulator.port, 0);
  const std::string settings =
      "[data]\nserver=127.0.0.1\nrconport=" + std::to_string(simulator.port) +
      "\nrconpassword=secret\nircserver=127.0.0.1\nircserverport=" + std::to_string(irc.port()) +
      "\nchannel=#tfc\nnick=Vex\nautojoindelay=0\nreconnectdelay=1\nt2reconnectdelay=1\n"
      "[notes]\nmine=kept\n";
  scratch.writeFile("vexmoor.ini", settings);
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                {"--headless", "--config", QString::fromStdString(scratch.path("vexmoor.ini"))});
  const std::string us = ":Vex!~announcer@127.0.0.1 ";
  const auto said = [&](const std::string& text) {
    return watcher.waitFor(
        [&](const std::string& line) {
          return line.starts_with(us + "PRIVMSG #tfc :") && line.find(text) != std::string::npos;
        },
        30000);
  };

  // The console's start is announced in the channel, which the program joined first.
  ASSERT_TRUE(said("Connected to Tribes 2 Server")) << watcher.transcript();
  const auto firstTopic =
      watcher.waitFor(us + "TOPIC #tfc :Vexmoor E2E Server Katabatic (CTF)", 30000);
  ASSERT_TRUE(firstTopic) << watcher.transcript();
  const auto kill = said("killed");
  ASSERT_TRUE(kill) << watcher.transcript();
  EXPECT_EQ(*kill, ircText(us + "PRIVMSG #tfc :{B}{C}0,02Razor{B}{C} (S:{B}5{B} K:{B}3{B}) "
                                "killed {B}{C}0,04Nova{B}{C} (S:{B}0{B} D:{B}1{B}) with a "
                                "spinfusor"));
  const auto capture = said("captured");
  ASSERT_TRUE(capture) << watcher.transcript();
  EXPECT_NE(capture->find("Inferno's flag"), std::string::npos) << *capture;
  const auto scoreTopic = watcher.waitFor(us + "TOPIC #tfc :", 30000);
  ASSERT_TRUE(scoreTopic) << watcher.transcript();
  EXPECT_NE(*scoreTopic, *firstTopic);  // the capture changed the score

  // The chat commands, by private message.
  const auto answer = [&](const std::string& text) {
    return watcher.waitFor(us + "PRIVMSG watcher :" + text, 10000);
  };
  watcher.send("PRIVMSG Vex :!players");
  EXPECT_TRUE(answer(ircText("{B}3{B}/{B}24{B} Players"))) << watcher.transcript();
  watcher.send("PRIVMSG Vex :!stats razor");
  const auto stats = answer("");
  ASSERT_TRUE(stats) << watcher.transcript();
  EXPECT_NE(stats->find("Razor |C:"), std::string::npos) << *stats;
  watcher.send("PRIVMSG Vex :!time");
  EXPECT_TRUE(answer(ircText("{B}0{B} mins played"))) << watcher.transcript();
  watcher.send("PRIVMSG Vex :hi\x1b[2J\x07there");
  watcher.send("PRIVMSG Vex :rcon wrong say not this one");
  watcher.send("PRIVMSG Vex :rcon secret say hello");
  ASSERT_TRUE(runUntil([&] {
    return simulator.count(ircText("recv say watcher (IRC){B}:{B} hello")) == 1;
  })) << testing::PrintToString(simulator.events());
  EXPECT_EQ(simulator.count(ircText("recv say watcher (IRC){B}:{B} not this one")), 0);

  // The console drops the connection; the program says so and comes back.
  // Joined with what waited in the flood guard, both may reach the channel in one line.
  const auto dropped = said("Disconnected from Tribes 2 Server");
  ASSERT_TRUE(dropped) << watcher.transcript();
  if (dropped->find("Connected to Tribes 2 Server", dropped->find("Disconnected")) ==
      std::string::npos) {
    ASSERT_TRUE(said("Connected to Tribes 2 Server")) << watcher.transcript();
  }

  // The IRC server restarts; the program reconnects and joins its channel again.
  ASSERT_TRUE(irc.restart());
  ASSERT_TRUE(watcher.connect(irc.port()));
  ASSERT_TRUE(watcher.registerAs("watcher"));
  ASSERT_TRUE(watcher.join("#tfc"));
  ASSERT_TRUE(watcher.waitFor(us + "JOIN :#tfc", 30000)) << watcher.transcript();

  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(watcher.waitFor(us + "QUIT", 10000)) << watcher.transcript();
  const std::string output = program.readAllStandardOutput().toStdString();
  for (const char* line :
       {"console: Enter Password:", "irc: *** Joined channel #tfc",
        "console: hostname: Vexmoor E2E Server", "console: server variables loaded.",
        "irc: Message from <watcher> hi\\x1b[2J\\x07there"}) {
    EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line;
  }
  // No byte of a user's or our own reaches the terminal as a control.
  for (const char control : {'\x1b', '\x07', '\x02', '\x03', '\r', '\0'}) {
    EXPECT_EQ(output.find(control), std::string::npos) << int(control);
  }
  // The saved settings keep every key as it was, the password now protected, and what the
  // program does not know.
  const std::string saved = scratch.readFile("vexmoor.ini");
  for (const char* kept : {"server=127.0.0.1\n", "channel=#tfc\n", "nick=Vex\n",
                           "autojoindelay=0\n", "reconnectdelay=1\n", "t2reconnectdelay=1\n",
                           "rconpassword={vexmoor-secretbox}", "mine=kept\n", "ircssl=false\n"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  }
  EXPECT_EQ(saved.find("rconpassword=secret"), std::string::npos);
}

// Opens the FIFO for writing once a reader has it open, or gives -1 after the deadline.
int openWhenRead(const std::string& fifo, int deadlineMs) {
  for (int waited = 0; waited < deadlineMs; waited += 20) {
    // Past the reader of an earlier write, which reads to the end and closes.
    ::usleep(20 * 1000);
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
  }
  return -1;
}

// A SIGTERM while the settings load (here a FIFO that nobody has written yet) still ends in
// the normal shut-down with its save, without starting a session.
TEST(HeadlessProgram, a_sigterm_during_the_settings_load_still_saves) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::ScratchDirectory scratch(testing::TempDir());
  const std::string path = scratch.path("vexmoor.ini");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  QProcess program;
  program.start(QString::fromStdString(VEXMOOR_PROGRAM),
                {"--headless", "--config", QString::fromStdString(path)});
  ASSERT_TRUE(program.waitForStarted(10000));
  const std::string settings = "[data]\nnick=Slow\nserver=192.0.2.1\n[notes]\nmine=kept\n";
  const auto give = [&](int fd) {
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, settings.data(), settings.size()), static_cast<ssize_t>(settings.size()));
    ::close(fd);
  };
  // The load has the FIFO open and waits for its bytes: the signal comes now.
  const int load = openWhenRead(path, 10000);
  program.terminate();
  give(load);
  // The save reads the file as it is first; then it replaces the FIFO with the file.
  give(openWhenRead(path, 10000));
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  ASSERT_TRUE(S_ISREG(status.st_mode)) << "never saved: still the FIFO";
  const std::string saved = scratch.readFile("vexmoor.ini");
  for (const char* kept : {"nick=Slow\n", "server=192.0.2.1\n", "mine=kept\n", "ircssl=false\n"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  }
}

}  // namespace
