#include "app/program.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "app/history_command.h"
#include "matchlog/dump_files.h"
#include "reporting/program_texts.h"

namespace app {
namespace {

// A service that systemd gives a state folder (STATE_DIRECTORY) keeps its audit log there,
// apart from the settings in /etc that several instances share; elsewhere the log lies beside
// the settings file.
std::string auditLogPathFor(const std::string& settingsPath) {
  const char* given = std::getenv("STATE_DIRECTORY");
  const std::string_view state = given ? std::string_view(given) : std::string_view();
  // The folder of the first when several are given.
  const std::string_view folder = state.substr(0, state.find(':'));
  if (folder.empty()) return reporting::auditLogPath(settingsPath);
  return reporting::auditLogPath(std::string(folder) + "/");
}

}  // namespace

Program::Program(std::string settingsPath, config::LoadedSettings settings, platform::Clock& clock,
                 platform::Link& consoleLink, platform::Link& ircLink,
                 platform::LocalAddresses& addresses)
    : clock_(clock),
      settingsPath_(std::move(settingsPath)),
      stored_(std::move(settings.settings)),
      loadNotices_(std::move(settings.notices)),
      atLoad_(std::move(settings.atLoad)),
      client(ircLink, clock),
      pipeline(clock, consoleLink, output, stored_.data),
      session(consoleLink, clock, pipeline.flags, pipeline.display, pipeline.assembler,
              pipeline.dispatcher, pipeline.commands, pipeline.catalogue, pipeline.log,
              stored_.data),
      setup(stored_.data, addresses),
      ircWindow(client, pipeline.announcer.CurrentChannel),
      ircSession(client, clock, ircWindow, setup, stored_.data, pipeline.announcer.CurrentChannel),
      audit(auditLogPathFor(settingsPath_)),
      chat(output, pipeline.announcer, pipeline.commands, pipeline.log, stored_.data, clock, audit),
      favoritesConsole(session, consoleLink),
      favorites(stored_, favoritesConsole),
      commandBox([this](const std::string& command) { pipeline.commands.SendRconCmd(command); }),
      playerAdmin(pipeline.commands, pipeline.log.players, clock_),
      serverSettings(pipeline.commands, pipeline.log.server) {
  commandBox.text = stored_.data.rconcmd;
  if (settings.editedIn == config::EditedIn::file) {
    pipeline.dispatcher.setPasswordRefusedText(console::passwordRefusedInFile(settingsPath_));
  }
  if (stored_.data.history) {
    HistoryChoice choice = chooseHistory(settingsPath_, stored_.data, history::OpenFor::writing);
    if (choice.store) {
      history = std::make_unique<history::HistoryKeeper>(
          clock_, history::threadRunner(std::move(choice.store)));
      chat.history = history.get();
    } else {
      historyChoiceError_ = "match history not kept: " + choice.error;
    }
  }
  wire(consoleLink);
}

void Program::wire(platform::Link& consoleLink) {
  console::ConsoleDisplay& display = pipeline.display;
  console::ReplyDispatcher& dispatcher = pipeline.dispatcher;
  matchlog::MatchLog& log = pipeline.log;
  reporting::Announcer& announcer = pipeline.announcer;
  reporting::MatchLogTail& tail = pipeline.tail;

  // A console line's way: the link's bytes to line assembly and the dispatcher, the match log
  // lines on to the tail and the announcer; the same connections as the replay and the tests.
  // First, as a callback set after it would replace its connection (none below does).
  pipeline.connect();
  pipeline.connectSession(session, consoleLink);
  display.lineAdded = [this] {
    const console::ConsoleDisplay& shown = pipeline.display;
    if (consoleLineDone && shown.count() >= 2) consoleLineDone(shown.line(shown.count() - 2));
    if (consoleLineAdded) consoleLineAdded();
  };
  display.lastLineChanged = [this] {
    if (consoleLastLineChanged) consoleLastLineChanged();
  };
  display.firstLineDeleted = [this] {
    if (consoleFirstLineDeleted) consoleFirstLineDeleted();
  };
  log.players.noticeRaised = [this](std::string_view text) { pipeline.display.addLine(text); };

  // The IRC side: the link's notifications to the client, the client's events to the IRC
  // session, all but the messages, which go to the chat commands; then what the window shows.
  client.connectLink();
  ircSession.connectEvents();
  client.OnMessage = [this](irc::TUser* user, irc::TChannel* channel, const std::string& text) {
    chat.ircClientMessage(user, channel, text);
  };
  // Each audit entry names the game server it went to, as the settings name it then.
  audit.Subject = [this] { return stored_.data.server + ":" + stored_.data.rconport; };
  const auto toIrcWindow = [this](const std::string& line) { ircWindow.AddLine(line); };
  announcer.ircWindowLine = toIrcWindow;
  chat.ircWindowLine = toIrcWindow;
  ircWindow.lineAdded = [this](const std::string& line) {
    if (ircLineAdded) ircLineAdded(line);
  };

  const auto post = [this](const std::string& text) {
    pipeline.announcer.PostLine(pipeline.announcer.CurrentChannel, text);
  };
  dispatcher.posted = post;
  session.posted = post;
  dispatcher.missionReported = [this] { pipeline.announcer.SetTopic(); };
  session.sessionReset = [this] {
    pipeline.tail.flushPending();
    pipeline.announcer.LastTopic = "---";
    if (history) history->sessionReset();
  };

  // The match history: the record is made as the final score table is built, before the
  // match's counters are reset.
  if (history) {
    // Said whenever the store answers, so between lines of the console's text.
    history->troubleShown = [this](const std::string& line) {
      pipeline.display.addWholeLine(line);
      if (historyLineShown) historyLineShown(line);
    };
    log.events.matchStarted = [this] { history->matchStarted(); };
    log.events.finalScoreBuilt = [this] {
      const matchlog::MatchLog& log = pipeline.log;
      history->finalScoreBuilt(log.players, log.server, log.match);
    };
  }

  // The status bar.
  const auto updateStatusBar = [this] { mainWindow.UpdateStatusBar(); };
  log.players.statusChanged = updateStatusBar;
  log.events.statusChanged = updateStatusBar;
  dispatcher.statusChanged = updateStatusBar;
  session.statusChanged = updateStatusBar;
  serverSettings.statusChanged = updateStatusBar;
  announcer.statusChanged = updateStatusBar;
  const auto consoleStatus = [this](const std::string& text) {
    mainWindow.setPanel(PanelConsole, text);
  };
  session.statusShown = consoleStatus;
  dispatcher.loginShown = consoleStatus;
  ircSession.statusShown = [this](const std::string& text) { mainWindow.setPanel(PanelIrc, text); };
  ircSession.captionChanged = [this](const std::string& caption) {
    mainWindow.setCaption(caption);
  };
  const auto joinStatus = [this](const std::string& text) {
    mainWindow.setPanel(PanelJoining, text);
  };
  tail.joinStatusChanged = joinStatus;
  setup.joinStatusChanged = joinStatus;
  setup.pendingAnnouncementLength = [this] { return pipeline.tail.PendingAnnouncement.size(); };

  session.controlsChanged = [this] {
    favorites.CheckButtons();
    updateActions();
  };
  ircSession.controlsChanged = [this] { updateActions(); };

  // A console start that waits for IRC follows the join, or the end of the IRC session.
  ircSession.channelJoined = [this] { startPendingConsole(); };
  ircSession.sessionEnded = [this] {
    chat.ircSessionEnded();
    startPendingConsole();
  };
}

void Program::updateActions() {
  MainWindowActions actions = mainWindow.actions();
  actions.btnConnect = ircSession.controls().btnConnect;
  actions.btnQuit = ircSession.controls().btnQuit;
  actions.StartButton = session.controls().StartButton;
  actions.StopButton = session.controls().StopButton;
  actions.btnJoin = ircSession.controls().btnJoin;
  actions.btnPart = ircSession.controls().btnPart;
  actions.ConnectionSettings = session.controls().ConnectionSettings;
  mainWindow.setActions(actions);
}

void Program::start(bool connectBoth) {
  mainWindow.setCaption(reporting::startupCaption());
  mainWindow.setPanel(PanelIrc, reporting::IrcSession::kNotConnectedStatus);

  const std::string banner = reporting::ctcpReplyText();
  client.Replies = {banner, banner, banner, banner};
  client.Username = "announcer";
  client.RealName = reporting::realName();

  pipeline.log.events.ResetMatch();
  mainWindow.setPanel(PanelConsole, "No T2 Connection");
  mainWindow.setPanel(PanelJoining, std::to_string(pipeline.tail.PendingAnnouncement.size()) + "/" +
                                        stored_.data.minchars);
  ircSession.QuitByUser = false;
  pipeline.tail.PendingAnnouncement.clear();
  pipeline.announcer.LastTopic = "---";
  favorites.RestoreFavIndex = true;
  updateActions();

  for (const std::string& notice : loadNotices_) pipeline.display.addLine(notice);
  loadNotices_.clear();
  if (const std::optional<std::string> error = setup.loadLocalAddresses()) {
    pipeline.display.addLine(*error);
  }
  if (history) history->start();
  if (!historyChoiceError_.empty()) {
    pipeline.display.addLine(historyChoiceError_);
    if (historyLineShown) historyLineShown(historyChoiceError_);
  }

  const bool irc = connectBoth || stored_.data.ircautoconnect;
  const bool console = connectBoth || stored_.data.t2autoconnect;
  if (irc) ircSession.btnConnectClick();
  if (console && irc && client.IsConnected()) {
    startConsoleAfterIrc();
  } else if (console) {
    session.StartButtonClick();
  }
}

void Program::startConsoleAfterIrc() {
  consolePending_ = true;
  consoleWait_ = clock_.createTimer();
  consoleWait_->setInterval(kConsoleWaitMs);
  consoleWait_->setTickHandler([this] { startPendingConsole(); });
  consoleWait_->start();
}

void Program::startPendingConsole() {
  if (!consolePending_) return;
  consolePending_ = false;
  consoleWait_->stop();
  session.StartButtonClick();
}

void Program::changeMission(int mapIndex, int typeIndex) {
  for (std::string& command : pipeline.catalogue.ListBoxMapsDblClick(mapIndex, typeIndex)) {
    pipeline.commands.QueueRconCmd(std::move(command));
  }
}

void Program::resetPlayers() {
  matchlog::MatchLog& log = pipeline.log;
  log.events.ResetMatch();
  log.players.ResetDaddlers(true);  // the grids follow: an emptied table empties them
}

void Program::dumpPlayers() {
  if (const std::optional<std::string> error = matchlog::writeDumps(pipeline.log.players)) {
    pipeline.display.addWholeLine(*error);
  }
}

void Program::setParseCheck(const std::string& text) {
  pipeline.log.classifier.ParseCheckString = text;
}

config::SaveReport Program::shutDown() {
  stored_.data.rconcmd = commandBox.text;
  config::SaveReport report =
      config::SaveSettings(settingsPath_, stored_, favorites.listState(), &atLoad_);
  if (ircSession.controls().btnQuit) ircSession.btnQuitClick();
  if (history) history->finish(kHistoryFinishMs);
  return report;
}

}  // namespace app
