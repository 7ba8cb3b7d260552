/*
 * Builds the main window around a workspace with the IRC, player stats and console views, and
 * joins tool bar, menus and status bar to the program. User commands go out as calls from actions
 * into the program's objects. Changes come back through the callbacks set in connectProgram(),
 * which schedule one refresh() per turn or pass lines straight to a view. The tool bar has to be
 * built before the menus, because their entries look its actions up by object name. Closing stores
 * the window placement, then shuts the program down once.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app/line_output.h"
#include "reporting/program_texts.h"
#include "ui/console_window.h"
#include "ui/favorites_window.h"
#include "ui/irc_window_view.h"
#include "ui/maps_window.h"
#include "ui/player_menus.h"
#include "ui/player_stats_window.h"
#include "ui/server_menu.h"
#include "ui/setup_dialog_view.h"
#include "ui/text_decoding.h"
#include "ui/window_placement.h"

// The pictures are compiled into this static library, whose resource registration the linker
// would otherwise drop: it is asked for by name.
static void loadToolBarPictures() {
  // The macro declares a function in the scope where it is used, so this wrapper must stay outside
  // any namespace or the link fails.
  Q_INIT_RESOURCE(icons);
}

namespace ui {
namespace {

// One status bar panel: its width in pixels, which is a minimum for the last panel and fixed for
// the others, and whether its text is centred.
struct PanelLook {
  int width;
  bool centred;
};
// The last panel takes the rest of the bar: the mission and the score rarely fit in 50 pixels.
constexpr std::array<PanelLook, 6> kPanels{
    {{150, true}, {45, true}, {150, true}, {80, true}, {190, true}, {50, false}}};

QString shown(const std::string& text) {
  return shownText(text);
}

}  // namespace

TFormMain::TFormMain(app::Program& program, QWidget* parent)
    : QMainWindow(parent), program_(program), workspace_(new QMdiArea(this)) {
  // Must come before the first icon is loaded, since a QIcon made from an unregistered resource
  // path stays blank.
  loadToolBarPictures();
  setObjectName("TFormMain");
  setCentralWidget(workspace_);
  workspace_->setObjectName("Workspace");
  resize(812, 612);
  move(212, 125);

  buildToolBar();
  buildMenus();
  buildStatusBar();

  // Created in this order, each for the whole run, visible from the start.
  ircView_ = new IrcWindowView(program_.ircWindow);
  ircFrame_ = addChild(ircView_, "show_irc");
  // Capturing p by reference binds to the program itself, not to this local name, so the caption
  // callback below stays valid after the constructor returns.
  app::Program& p = program_;
  config::StoredSettings& settings = p.settings();
  setWindowIcon(QIcon(":/icons/show_players.png"));
  stats_ = new PlayerStatsWindow(
      p.pipeline.log.grids,
      [&p](int team) { return std::string(p.mainWindow.teamCaption(team)); }, settings.gridBlue,
      settings.gridRed, settings.gridNoTeam);
  statsFrame_ = addChild(stats_, "show_players");
  console_ = new ConsoleWindow(p.pipeline.display, p.commandBox);
  consoleFrame_ = addChild(console_, "show_console");

  // The dialogs are made when first asked for, then kept for the rest of the run: most runs
  // never open most of them, and each costs memory the program keeps for good.
  playerMenus_ = new PlayerMenus(program_, *stats_, this);
  serverMenu_ = new ServerMenu(program_, *console_->display(), this);
  connect(this, &TFormMain::mapsRequested, this, [this] {
    if (!maps_) maps_ = new MapsWindow(program_, this);
    maps_->open();
  });
  connect(this, &TFormMain::favoritesRequested, this, [this] {
    if (!favorites_) favorites_ = new FavoritesWindow(program_, this);
    favorites_->open();
  });
  connect(this, &TFormMain::setupRequested, this, [this] {
    if (!setup_) setup_ = new SetupDialogView(program_, this);
    // refresh() passes over the dialog until it exists, so a newly made one gets its control
    // states here.
    setup_->updateControls();
    setup_->openAtStoredPosition();
  });

  // Comes after the three views, which the callbacks use unchecked. The direct refresh() then sets
  // the first captions and button states without waiting for a change.
  connectProgram();
  refresh();
}

TFormMain::~TFormMain() {
  // The program outlives the window: it must not call into the views once they are gone.
  program_.mainWindow.changed = nullptr;
  program_.consoleLineAdded = nullptr;
  program_.consoleLastLineChanged = nullptr;
  program_.consoleFirstLineDeleted = nullptr;
  program_.ircLineAdded = nullptr;
}

QAction* TFormMain::addButton(const char* name, const char* icon, const char* hint) {
  QAction* action = toolBar_->addAction(QIcon(QString(":/icons/") + icon + ".png"), hint);
  action->setObjectName(name);
  action->setToolTip(hint);
  // The action and its tool button share one name; action() still finds the right object because
  // it searches for QAction children alone.
  toolBar_->widgetForAction(action)->setObjectName(name);
  return action;
}

void TFormMain::buildToolBar() {
  toolBar_ = addToolBar("ToolBar1");
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(24, 24));
  app::Program& p = program_;
  // Actions call the session and do not touch the buttons themselves; the enabled states follow in
  // refresh() once the model reports the change.
  connect(addButton("btnConnect", "irc_connect", "Connect to IRC"), &QAction::triggered, this,
          [&p] { p.ircSession.btnConnectClick(); });
  connect(addButton("btnQuit", "irc_disconnect", "Disconnect from IRC"), &QAction::triggered,
          this, [&p] { p.ircSession.btnQuitClick(); });
  toolBar_->addSeparator();
  connect(addButton("StartButton", "console_connect", "Connect to Tribes 2 Server"),
          &QAction::triggered, this, [&p] { p.session.StartButtonClick(); });
  connect(addButton("StopButton", "console_disconnect", "Disconnect from Tribes 2 Server"),
          &QAction::triggered, this, [&p] { p.session.StopButtonClick(); });
  connect(addButton("FavButton", "favorites", "Favorites"), &QAction::triggered, this,
          &TFormMain::favoritesRequested);
  toolBar_->addSeparator();
  connect(addButton("ToolButton2", "setup", "Setup"), &QAction::triggered, this,
          &TFormMain::setupRequested);
  connect(addButton("ToolButton14", "maps", "Show Map Window"), &QAction::triggered, this,
          &TFormMain::mapsRequested);
  toolBar_->addSeparator();
  connect(addButton("ToolButton1", "cascade", "Cascade"), &QAction::triggered, workspace_,
          &QMdiArea::cascadeSubWindows);
  connect(addButton("ToolButton4", "tile_horizontal", "Tile Horiz"), &QAction::triggered, this,
          [this] { tile(Qt::Horizontal); });
  connect(addButton("ToolButton6", "tile_vertical", "Tile Vert"), &QAction::triggered, this,
          [this] { tile(Qt::Vertical); });
  toolBar_->addSeparator();
  connect(addButton("ToolButton12", "show_console", "Show T2 Server Connection Window"),
          &QAction::triggered, this, [this] { showChild(consoleFrame_); });
  connect(addButton("ToolButton13", "show_players", "Show Player Stats Window"),
          &QAction::triggered, this, [this] { showChild(statsFrame_); });
  connect(addButton("ToolButton11", "show_irc", "Show IRC Window"), &QAction::triggered, this,
          [this] { showChild(ircFrame_); });
  // Named so that the loop further down can tell this separator from the ones that stay visible.
  toolBar_->addSeparator()->setObjectName("ResetSeparator");
  connect(addButton("ToolButtonResetPlayers", "reset_players", "Reset Variables"),
          &QAction::triggered, this, [&p] { p.resetPlayers(); });
  toolBar_->addSeparator()->setObjectName("DumpSeparator");
  QAction* dump = addButton("ToolButtonDump", "dump", "");
  dump->setToolTip(QString());
  connect(dump, &QAction::triggered, this, [&p] { p.dumpPlayers(); });

  // Diagnostics: hidden and disabled in every build that ships.
  parseCheck_ = new QLineEdit(this);
  parseCheck_->setObjectName("ParseCheckString");
  connect(parseCheck_, &QLineEdit::textChanged, this,
          [&p](const QString& text) { p.setParseCheck(text.toStdString()); });
  // A widget in a tool bar is shown and hidden through the action returned here, which is why that
  // action, not the line edit, is made invisible below.
  QAction* parseCheckAction = toolBar_->addWidget(parseCheck_);
  parseCheckAction->setObjectName("ParseCheckStringAction");
  for (const char* name : {"ToolButtonResetPlayers", "ToolButtonDump"}) {
    action(name)->setEnabled(false);
    action(name)->setVisible(false);
  }
  for (QAction* separator : toolBar_->actions()) {
    if (separator->objectName() == "ResetSeparator" || separator->objectName() == "DumpSeparator") {
      separator->setVisible(false);
    }
  }
  parseCheck_->setEnabled(false);
  parseCheckAction->setVisible(false);
}

void TFormMain::buildMenus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("MenuFile");
  QAction* quit = file->addAction("Quit");
  quit->setObjectName("Quit");
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* windows = menuBar()->addMenu("&Windows");
  windows->setObjectName("MenuWindows");
  // Adds a menu entry that triggers the tool bar action named sameAs, so both run the same code.
  // The action must exist by now, as connect needs a receiver.
  const auto item = [&](const char* name, const char* text, const char* sameAs) {
    QAction* entry = windows->addAction(text);
    entry->setObjectName(name);
    connect(entry, &QAction::triggered, action(sameAs), &QAction::trigger);
  };
  item("Cascade1", "&Cascade", "ToolButton1");
  item("TileHoriz1", "Tile &Horiz", "ToolButton4");
  item("TileVert1", "Tile &Vert", "ToolButton6");

  QMenu* about = menuBar()->addMenu("About");
  about->setObjectName("MenuAbout");
  QAction* homepage = about->addAction("Homepage");
  homepage->setObjectName("Homepage");
  connect(homepage, &QAction::triggered, this, [] {
    // The length is passed along because a string_view does not promise a terminating zero.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(reporting::kHomepage.data(),
                                                     qsizetype(reporting::kHomepage.size()))));
  });
  QAction* mail = about->addAction("eMail to Author");
  mail->setObjectName("eMailToAuthor");
  connect(mail, &QAction::triggered, this, [] {
    QDesktopServices::openUrl(QUrl(QString("mailto:") + kAuthorMail));
  });
  // There is no homepage yet; the menu comes back when there is one.
  const bool known = !reporting::kHomepage.empty();
  // The menu's title in the bar belongs to its menuAction; hiding the QMenu itself would leave the
  // title there.
  about->menuAction()->setVisible(known);
  homepage->setVisible(known);
  mail->setVisible(known);
}

void TFormMain::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  for (std::size_t i = 0; i < kPanels.size(); ++i) {
    QLabel* label = new QLabel(bar);
    label->setObjectName(QString("Panel%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    const bool last = i + 1 == kPanels.size();
    // The five fixed panels take 150 + 45 + 150 + 80 + 190 = 615 pixels. At the starting width of
    // 812 the last one gets the remaining 197, less margins and spacing, through its stretch of 1.
    if (last) {
      label->setMinimumWidth(kPanels[i].width);
    } else {
      label->setFixedWidth(kPanels[i].width);
    }
    label->setAlignment(kPanels[i].centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(label, last ? 1 : 0);
    panels_[i] = label;
  }
}

// Wraps a view in a workspace frame and shows it. The frame is named after the view's object name
// with "Frame" added, or after its window title when it has no name, so the title must be set
// before this call.
QMdiSubWindow* TFormMain::addChild(QWidget* child, const char* icon) {
  QMdiSubWindow* frame = workspace_->addSubWindow(child);
  frame->setWindowIcon(QIcon(QString(":/icons/") + icon + ".png"));
  frame->setObjectName(child->objectName().isEmpty() ? child->windowTitle()
                                                     : child->objectName() + "Frame");
  // A frame made by addSubWindow() deletes itself on closing by default, which would leave the
  // stored frame pointers dangling.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->installEventFilter(this);
  frame->show();
  return frame;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // A child window closed by its own button only goes down to an icon in the workspace.
  if (event->type() == QEvent::Close && !shutDown_) {
    // Once shutDown_ is set this loop is skipped, so the children can really close along with the
    // main window.
    for (QMdiSubWindow* frame : {ircFrame_, statsFrame_, consoleFrame_}) {
      if (watched == frame) {
        // Ignoring the event refuses the close, and returning true keeps it from reaching the
        // frame's own handler.
        event->ignore();
        frame->showMinimized();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Divides the area among count windows. Horizontal stacks full-width rows and Vertical sets
// full-height columns side by side; a count of zero or less gives an empty list.
std::vector<QRect> tiledPlaces(QSize area, int count, Qt::Orientation orientation) {
  std::vector<QRect> places;
  if (count <= 0) return places;
  const bool stacked = orientation == Qt::Horizontal;
  const int length = stacked ? area.height() : area.width();
  for (int i = 0; i < count; ++i) {
    // The first windows take the pixels a division leaves over.
    const int start = length * i / count;
    // A window ends exactly where the next one starts, so rounding leaves no gap or overlap: 100
    // pixels for 3 windows give starts 0, 33 and 66 and sizes 33, 33 and 34.
    const int size = length * (i + 1) / count - start;
    places.push_back(stacked ? QRect(0, start, area.width(), size)
                             : QRect(start, 0, size, area.height()));
  }
  return places;
}

void TFormMain::tile(Qt::Orientation orientation) {
  std::vector<QMdiSubWindow*> shown;
  // Creation order gives a window the same place whichever one was active last. Hidden and
  // minimized windows take no share of the area.
  for (QMdiSubWindow* frame : workspace_->subWindowList(QMdiArea::CreationOrder)) {
    if (frame->isVisible() && !frame->isMinimized()) shown.push_back(frame);
  }
  const std::vector<QRect> places =
      tiledPlaces(workspace_->viewport()->size(), static_cast<int>(shown.size()), orientation);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A maximized window has to return to normal first, or it would keep that state despite its
    // new bounds.
    if (shown[i]->isMaximized()) shown[i]->showNormal();
    shown[i]->setGeometry(places[i]);
  }
}

void TFormMain::showChild(QMdiSubWindow* child) {
  // Restores only an icon or a hidden window, so a maximized child comes to the front still
  // maximized.
  if (child->isMinimized() || child->isHidden()) child->showNormal();
  workspace_->setActiveSubWindow(child);
  child->raise();
}

// The counterpart of storePlacement(): a window's settings field must be the same in both, with
// winTfc for the console and winGrid for the player stats.
void TFormMain::applyPlacement() {
  const config::StoredSettings& settings = program_.settings();
  applyMainWindowPlacement(*this, settings.mainWindow);
  applyChildGeometry(*ircFrame_, settings.winIrc);
  applyChildGeometry(*consoleFrame_, settings.winTfc);
  applyChildGeometry(*statsFrame_, settings.winGrid);
}

void TFormMain::storePlacement() {
  // This changes the settings in memory only; closeEvent() calls shutDown() afterwards.
  config::StoredSettings& settings = program_.settings();
  settings.mainWindow = mainWindowPlacement(*this);
  // A child down to an icon or filling the workspace is saved with the bounds it returns to.
  for (QMdiSubWindow* frame : {ircFrame_, consoleFrame_, statsFrame_}) {
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
  }
  settings.winIrc = childGeometry(*ircFrame_);
  settings.winTfc = childGeometry(*consoleFrame_);
  settings.winGrid = childGeometry(*statsFrame_);
}

QAction* TFormMain::action(const QString& name) const {
  // The search covers nested children and gives null for an unknown name. The callers in this
  // class use the result unchecked, so a renamed action must be renamed in refresh() and
  // buildMenus() too.
  return findChild<QAction*>(name);
}

// All five callbacks capture this, and the destructor resets the same five; one added here needs
// its reset there. Console and IRC lines bypass refresh(), because those views gather their own
// changes per turn.
void TFormMain::connectProgram() {
  app::Program& p = program_;
  p.mainWindow.changed = [this] { scheduleRefresh(); };
  p.consoleLineAdded = [this] { console_->lineAdded(); };
  p.consoleLastLineChanged = [this] { console_->lastLineChanged(); };
  p.consoleFirstLineDeleted = [this] { console_->firstLineDeleted(); };
  p.ircLineAdded = [this](const std::string& line) { ircView_->lineAdded(line); };
}

void TFormMain::scheduleRefresh() {
  // The model changes at almost every match event; the window is drawn once per turn.
  if (refreshPending_) return;
  refreshPending_ = true;
  // With this as the context object, the timer's call is dropped if the window is destroyed before
  // it fires.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void TFormMain::refresh() {
  // Cleared before drawing, so that a change reported meanwhile schedules another turn instead of
  // being lost.
  refreshPending_ = false;
  const app::MainWindowModel& model = program_.mainWindow;
  setWindowTitle(shown(model.caption()));
  for (int i = 0; i < 6; ++i) {
    // The whole text on hover too: a narrow window cuts the score panel off at its edge.
    const QString text = shown(model.panel(app::StatusPanel(i)));
    panels_[i]->setText(text);
    panels_[i]->setToolTip(text);
  }
  const app::MainWindowActions& actions = model.actions();
  action("btnConnect")->setEnabled(actions.btnConnect);
  action("btnQuit")->setEnabled(actions.btnQuit);
  action("StartButton")->setEnabled(actions.StartButton);
  action("StopButton")->setEnabled(actions.StopButton);
  // This state comes from the console session, not from the main window model's actions as the
  // four above do.
  console_->setCommandsEnabled(program_.session.controls().RconComboBox);
  if (setup_) setup_->updateControls();
  stats_->refreshCaptions();
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // The close is never refused: the shut-down runs once. What the save has to say goes to
  // stderr, since the console display closes with this window.
  if (!shutDown_) {
    // Set before the work: a second close event then skips this block, and the event filter stops
    // turning child closes into icons.
    shutDown_ = true;
    // Has to precede shutDown(), whose result reports on the save; bounds stored later would miss
    // it.
    storePlacement();
    const config::SaveReport saved = program_.shutDown();
    app::LineOutput err(stderr, false);
    for (const std::string& line : saved.bothChanged) err.print("vexmoor: ", line);
    if (saved.error) err.print("vexmoor: ", *saved.error);
  }
  event->accept();
}

}  // namespace ui
