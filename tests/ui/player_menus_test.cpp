// The player grids' menus and the message dialog over a whole program: each entry sends the
// console commands of the player in the row right-clicked, nothing for the blank row of an
// empty grid, the team entries follow the team names, Kick and Ban follow the session, and
// the message dialog keeps its fields, sends and shows why it did not.
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "admin/player_admin.h"
#include "matchlog/player_table.h"
#include "program_fixture.h"
#include "ui/message_dialog_view.h"
#include "ui/player_menus.h"
#include "ui/player_stats_window.h"

namespace {

using testing_ui::Texts;

// The stats window and the menus are given the main window as parent and are not deleted here; the
// plain pointers just give the tests access.
struct Fixture : testing_ui::ProgramFixture {
  Fixture() {
    config::StoredSettings& settings = program->settings();
    // The caption function asks the main window at each call, so a team name changed later is seen
    // the next time captions are read. The three width lists are the program's own settings.
    stats = new ui::PlayerStatsWindow(
        program->pipeline.log.grids,
        [this](int team) { return std::string(program->mainWindow.teamCaption(team)); },
        settings.gridBlue, settings.gridRed, settings.gridNoTeam, mainWindow.get());
    // The window is shown at a fixed size so that rows have real places to click, with free space
    // left below two rows.
    stats->setGeometry(0, 0, 800, 400);
    stats->show();
    menus = new ui::PlayerMenus(*program, *stats, mainWindow.get());
  }
  // Two players of team 1 (Quill first, by total), one observer; team 2 stays empty.
  void addPlayers() {
    // The players of team 1 arrive as console log lines and so pass through the program's log
    // reading. The kill is what puts Quill above Razor, who joined first.
    feedConsole(
        "LOG: Razor (pl 1/cl 2001) joined team 1\r\n"
        "LOG: Quill (pl 3/cl 2003) joined team 1\r\n"
        "LOG: Razor (pl 1/cl 2001) killed by Quill (pl 3/cl 2003) using disc\r\n");
    matchlog::PlayerRecord echo;
    echo.Name = "Echo";
    echo.ClientId = "2004";
    // The observer goes straight into the player table, without a log line.
    program->pipeline.log.players.AddDaddler(echo);
    // Whatever was sent before this point is dropped, so a test that takes the sent commands next
    // sees its own.
    console.sent.clear();
  }
  QTableView* view(int team) const { return stats->grid(team); }
  // Where a right-click on the model row of the team's grid goes, in viewport coordinates.
  QPoint rowPlace(int team, int row) const {
    return view(team)->visualRect(view(team)->model()->index(row, 0)).center();
  }
  QString cell(int team, int row, int column = 0) const {
    return view(team)->model()->index(row, column).data().toString();
  }
  // The right-click, then the entry chosen.
  void choose(int team, int row, const char* entry) {
    // prepare() does what a right-click does to the selection and returns the menu without showing
    // it, so no popup blocks the test. A failed check here leaves this helper but not the calling
    // test, which goes on with the failure recorded.
    QMenu* menu = menus->prepare(team, rowPlace(team, row));
    QVERIFY(menu);
    QAction* action = menus->entry(team, QString::fromLatin1(entry));
    QVERIFY2(action, entry);
    action->trigger();
  }
  // A separator becomes "|", and a submenu appears by its title, so one list of strings describes
  // both the order and the grouping.
  QStringList layout(const QMenu* menu) const {
    QStringList items;
    for (const QAction* action : menu->actions()) {
      items << (action->isSeparator() ? QString("|") : action->text());
    }
    return items;
  }

  ui::PlayerStatsWindow* stats = nullptr;
  ui::PlayerMenus* menus = nullptr;
};

// The entry is the name by which the menus look up the action, not the caption the user sees. The
// commands are in the order they must be sent.
struct EntryCase {
  const char* entry;
  Texts commands;  // "#" stands for the client id
};

// Each "#" is replaced, however often it occurs: with the id 2001, "#.isSuperAdmin=1;
// #.isAdmin=1;" becomes "2001.isSuperAdmin=1; 2001.isAdmin=1;". An expected text can therefore not
// contain a literal "#".
Texts withId(const Texts& commands, const std::string& id) {
  Texts filled;
  for (const std::string& command : commands) {
    std::string text;
    for (char c : command) text += c == '#' ? id : std::string(1, c);
    filled.push_back(text);
  }
  return filled;
}

// These entries send everything at once. The super admin entries set or clear both flags within
// one command, so like the admin entries they send two: the rights, then the notice to the player.
// Team changes are kept apart because a pause splits their commands.
const EntryCase kEntries[] = {
    {"Kick", {"kick(#);"}},
    {"Ban", {"ban(#);"}},
    {"AdminPlayer",
     {"#.isAdmin=1;", "bottomprint(#, \"[Vexmoor]: The admin gave you ADMIN rights\", 5);"}},
    {"DeAdminPlayer",
     {"#.isAdmin=0;", "bottomprint(#, \"[Vexmoor]: You are no longer ADMIN\", 5);"}},
    {"SuperAdminPlayer",
     {"#.isSuperAdmin=1; #.isAdmin=1;",
      "bottomprint(#, \"[Vexmoor]: The admin gave you SUPER ADMIN rights\", 5);"}},
    {"DeSuperAdminPlayer",
     {"#.isSuperAdmin=0; #.isAdmin=0;",
      "bottomprint(#, \"[Vexmoor]: You are no longer SUPER ADMIN\", 5);"}},
};

// A team change: the rights at once, the rest after the pause.
Texts teamChange(int team) {
  // Moving to the observers has a command of its own without a team number. For player 2001 and
  // team 2 the other form gives "ServerCmdChangePlayersTeam(2001,2001,2);".
  const std::string move = team == 0
                               ? "serverCmdForcePlayerToObserver(#,#);"
                               : "ServerCmdChangePlayersTeam(#,#," + std::to_string(team) + ");";
  // The order matters to the caller: the first command is expected at once and the other three
  // after the pause. Admin rights are given before the move and taken away after it.
  return {"#.isAdmin=1;", move, "#.isAdmin=0;",
          "bottomprint(#, \"[Vexmoor]: The admin has changed your team\", 5);"};
}

}  // namespace

class PlayerMenusTest : public QObject {
  Q_OBJECT
 private slots:
  void three_menus_of_four_submenus_with_their_entries() {
    Fixture f;
    const QList<QPair<int, QString>> names = {
        {1, "PopupBlue"}, {2, "PopupRed"}, {0, "PopupNoTeam"}};
    // Each menu offers the two places where its players are not, so a grid's own team is missing
    // from its list.
    const QMap<int, QStringList> teams = {
        {1, {"Change to Inferno", "Change to Observer"}},
        {2, {"Change to Storm", "Change to Observer"}},
        {0, {"Change to Storm", "Change to Inferno"}},
    };
    for (const auto& [team, name] : names) {
      QMenu* menu = f.menus->menu(team);
      QVERIFY(menu);
      QCOMPARE(menu->objectName(), name);
      QCOMPARE(f.layout(menu),
               QStringList({"Admin", "|", "Kick/Ban", "|", "Team", "|", "Message"}));
      // The separators take the odd positions, so the four submenus are at 0, 2, 4 and 6.
      const QList<QAction*> items = menu->actions();
      QCOMPARE(f.layout(items[0]->menu()),
               QStringList({"Admin Player", "De-Admin Player", "|", "Super-Admin Player",
                            "De-Super-Admin Player"}));
      QCOMPARE(f.layout(items[2]->menu()), QStringList({"Kick", "Ban"}));
      QCOMPARE(f.layout(items[4]->menu()), teams[team]);
      QCOMPARE(f.layout(items[6]->menu()), QStringList({"Message to Player", "Message to All"}));
    }
    // A number that is no team has no menu, and the answer is null.
    QCOMPARE(f.menus->menu(3), nullptr);
  }

  void each_entry_acts_on_the_row_right_clicked() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    // The ids below depend on this row order, so it is checked first; a change in the sorting then
    // fails here and not as a wrong id further down.
    QCOMPARE(f.cell(1, 0), QString("Quill"));
    QCOMPARE(f.cell(1, 1), QString("Razor"));
    QCOMPARE(f.cell(0, 0), QString("Echo"));
    // The second row of team 1, the first of the observers, in each of the two menus.
    const QList<QPair<int, QPair<int, std::string>>> rows = {
        {1, {1, "2001"}}, {1, {0, "2003"}}, {0, {0, "2004"}}};
    for (const auto& [team, place] : rows) {
      const auto& [row, id] = place;
      // Kick and Ban are just commands sent to the console here. The player stays in the grid, so
      // the same row serves the entries that follow.
      for (const EntryCase& c : kEntries) {
        f.choose(team, row, c.entry);
        // The right-click must move both the view's current row and the id the admin commands use;
        // if they came apart, a command would hit another player than the one highlighted.
        QCOMPARE(f.view(team)->currentIndex().row(), row);
        QVERIFY(f.view(team)->selectionModel()->isRowSelected(row, {}));
        QCOMPARE(f.program->playerAdmin.selectedClientId, id);
        const Texts sent = f.takeSent();
        // A plain comparison with a message is used so that a failure names the entry, the player
        // and the first command sent. The message allows for nothing having been sent.
        QVERIFY2(sent == withId(c.commands, id),
                 qPrintable(QString("%1 on %2: %3")
                                .arg(c.entry, QString::fromStdString(id),
                                     QString::fromStdString(sent.empty() ? "" : sent.front()))));
      }
    }
  }

  void team_entries_change_the_team_after_the_pause() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    const QList<QPair<int, QPair<const char*, int>>> cases = {{1, {"ChangeToTeam2", 2}},
                                                              {1, {"ChangeToObserver", 0}},
                                                              {0, {"ChangeToTeam1", 1}},
                                                              {0, {"ChangeToTeam2", 2}}};
    for (const auto& [grid, entry] : cases) {
      const auto& [name, team] = entry;
      const std::string id = grid == 1 ? "2001" : "2004";
      // Razor is in row 1 of his grid and Echo in row 0 of hers. The commands sent do not move
      // them in the table, so each case finds its player in the same place.
      f.choose(grid, grid == 1 ? 1 : 0, name);
      const Texts expected = withId(teamChange(team), id);
      // For Razor and team 2 this is "2001.isAdmin=1;" alone; the move itself has to wait.
      QCOMPARE(f.takeSent(), Texts{expected.front()});
      // The clock stops one millisecond short of the pause and then completes it, which pins the
      // moment exactly: nothing before, the remaining three commands together at the end.
      f.clock.advance(admin::PlayerAdmin::kTeamChangePauseMs - 1);
      QVERIFY(f.takeSent().empty());
      f.clock.advance(1);
      QCOMPARE(f.takeSent(), Texts(expected.begin() + 1, expected.end()));
    }
  }

  void the_blank_row_of_an_empty_grid_does_nothing_but_a_message_to_all() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    // A grid without players still has a row to right-click, so the menu can be opened on it and
    // its entries must cope with having no player.
    QCOMPARE(f.view(2)->model()->rowCount(), 1);  // team 2: the one blank row
    for (const char* entry :
         {"AdminPlayer", "DeAdminPlayer", "SuperAdminPlayer", "DeSuperAdminPlayer", "Kick", "Ban",
          "ChangeToTeam1", "ChangeToObserver", "MessageToPlayer"}) {
      f.choose(2, 0, entry);
      QCOMPARE(f.program->playerAdmin.selectedClientId, std::string());
      QVERIFY2(!f.menus->messageDialog()->isVisible(), entry);
    }
    // A team change sends part of its commands late, so the clock is moved before checking that
    // nothing came.
    f.clock.advance(1000);
    QVERIFY(f.takeSent().empty());
    // A message to everybody needs no client id, so this entry works even from the blank row.
    f.choose(2, 0, "MessageToAll");
    QVERIFY(f.menus->messageDialog()->isVisible());
    QCOMPARE(f.menus->messageDialog()->audience(), ui::MessageDialogView::Audience::All);
    f.menus->messageDialog()->text()->setText("Next map");
    QTest::mouseClick(f.menus->messageDialog()->sendButton(), Qt::LeftButton);
    // The dialog was not otherwise touched, so the message is centred and stays 8 seconds.
    QCOMPARE(f.takeSent(), Texts{"centerPrintAll(\"Next map\", 8);"});
  }

  void a_right_click_beside_the_rows_keeps_the_current_row() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    // Choosing an entry on row 1 makes Razor the current player, which gives the next right-click
    // something to keep.
    f.choose(1, 1, "Kick");
    f.takeSent();
    const QPoint below(5, f.view(1)->viewport()->height() - 3);
    // This makes sure that the chosen point, three pixels above the bottom edge, really lies
    // beside the rows; otherwise the test would prove nothing.
    QVERIFY(!f.view(1)->indexAt(below).isValid());
    f.menus->prepare(1, below);
    QCOMPARE(f.program->playerAdmin.selectedClientId, std::string("2001"));
  }

  void team_captions_follow_the_team_names_when_a_menu_opens() {
    Fixture f;
    QCOMPARE(f.menus->entry(0, "ChangeToTeam1")->text(), QString("Change to Storm"));
    // The names are indexed by team number, so the first belongs to the observers.
    f.program->pipeline.log.server.TeamNames = {"Watchers", "Diamond Sword", "Blood & Eagle"};
    // The captions are expected to change once the menus have been prepared; the position plays no
    // part in this.
    for (const int team : {1, 2, 0}) f.menus->prepare(team, {});
    QCOMPARE(f.menus->entry(0, "ChangeToTeam1")->text(), QString("Change to Diamond Sword"));
    // In a Qt menu a single "&" marks the shortcut letter and is not drawn, so the one in the team
    // name has to be doubled to be seen.
    QCOMPARE(f.menus->entry(0, "ChangeToTeam2")->text(), QString("Change to Blood && Eagle"));
    QCOMPARE(f.menus->entry(2, "ChangeToTeam1")->text(), QString("Change to Diamond Sword"));
    QCOMPARE(f.menus->entry(1, "ChangeToTeam2")->text(), QString("Change to Blood && Eagle"));
    // The observer entry keeps its caption, as the text says.
    QCOMPARE(f.menus->entry(1, "ChangeToObserver")->text(), QString("Change to Observer"));
  }

  void kick_and_ban_wait_for_the_session_start_up() {
    Fixture f;  // started, its start-up not yet run
    QVERIFY(!f.program->session.controls().KickAndBan);
    f.addPlayers();
    // Before the session's start-up has run, Kick and Ban are disabled in each of the three menus,
    // while the admin entries already work.
    for (const int team : {1, 2, 0}) {
      f.menus->prepare(team, {});
      QVERIFY(!f.menus->entry(team, "Kick")->isEnabled());
      QVERIFY(!f.menus->entry(team, "Ban")->isEnabled());
      QVERIFY(f.menus->entry(team, "AdminPlayer")->isEnabled());
    }
    // Triggering the two disabled entries from code must not get a command through either.
    f.choose(1, 1, "Kick");
    f.choose(1, 1, "Ban");
    QVERIFY(f.takeSent().empty());
    f.finishStartUp();
    // choose() prepares the menu again before it triggers, so the entry is enabled by the time it
    // is used, and the same row now sends its kick.
    f.choose(1, 1, "Kick");
    QVERIFY(f.menus->entry(1, "Kick")->isEnabled());
    QCOMPARE(f.takeSent(), Texts{"kick(2001);"});
  }

  void a_context_menu_request_pops_the_menu_up() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    // The signal is emitted by hand in place of a mouse event. The test carries on while the menu
    // is open, so the popup must not block.
    emit f.view(1)->customContextMenuRequested(f.rowPlace(1, 1));
    QVERIFY(f.menus->menu(1)->isVisible());
    QCOMPARE(f.program->playerAdmin.selectedClientId, std::string("2001"));
    // The popup is closed here so that it does not stay open when the fixture is taken down.
    f.menus->menu(1)->close();
  }

  void the_message_dialog_keeps_its_fields_and_sends() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    // One dialog serves both audiences and each opening, so this pointer stays good for the whole
    // test and the fields can carry over.
    ui::MessageDialogView* dialog = f.menus->messageDialog();
    // The dialog is modal, yet choosing the entry returns at once, so the test can work the fields
    // itself.
    f.choose(1, 1, "MessageToPlayer");
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString("Message"));
    QCOMPARE(dialog->audience(), ui::MessageDialogView::Audience::Player);
    QVERIFY(dialog->center()->isChecked());
    QCOMPARE(dialog->seconds()->text(), QString("8"));
    QVERIFY(dialog->sendButton()->isDefault());
    QCOMPARE(dialog->sendButton()->text(), QString("&Send"));
    QCOMPARE(dialog->cancelButton()->text(), QString("&Cancel"));
    QVERIFY(!dialog->refusal()->isVisible());
    dialog->text()->setText("Play fair");
    dialog->bottom()->setChecked(true);
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The bottom position picks the command, the row gives the id 2001 and the untouched seconds
    // field gives the 8.
    QCOMPARE(f.takeSent(), Texts{"bottomPrint(2001, \"Play fair\", 8);"});
    // What was typed is kept in the program's own message state and not just in the widgets.
    // Choosing bottom also cleared the centre flag there.
    QCOMPARE(f.program->messageDialog.text, std::string("Play fair"));
    QVERIFY(!f.program->messageDialog.center);

    // Opened again, for everybody: the fields as they were left, the text selected.
    f.choose(0, 0, "MessageToAll");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->text()->text(), QString("Play fair"));
    // With the old text selected, typing replaces it at once, while leaving it alone sends it
    // again.
    QCOMPARE(dialog->text()->selectedText(), QString("Play fair"));
    QVERIFY(dialog->bottom()->isChecked());
    dialog->seconds()->setText("12");
    // Return in a text field presses the dialog's default button, so this sends without a mouse
    // click.
    QTest::keyClick(dialog->text(), Qt::Key_Return);  // the default button
    QVERIFY(!dialog->isVisible());
    // The menu was opened on Echo's row, but a message to everybody carries no client id.
    QCOMPARE(f.takeSent(), Texts{"bottomPrintAll(\"Play fair\", 12);"});

    // Cancel sends nothing and still keeps what was typed.
    f.choose(0, 0, "MessageToPlayer");
    dialog->text()->setText("draft");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(f.takeSent().empty());
    // Cancel skips the sending but still stores the fields: the new text, and the 12 seconds set
    // for the message before.
    QCOMPARE(f.program->messageDialog.text, std::string("draft"));
    QCOMPARE(f.program->messageDialog.seconds, std::string("12"));
  }

  void a_refused_message_is_shown_and_the_dialog_stays() {
    Fixture f;
    f.finishStartUp();
    f.addPlayers();
    ui::MessageDialogView* dialog = f.menus->messageDialog();
    f.choose(1, 0, "MessageToPlayer");
    dialog->text()->setText("hello");
    // A word is no whole number, so the message is refused. The dialog stays open with the text in
    // place, and correcting the seconds is enough to send it.
    dialog->seconds()->setText("soon");
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->refusal()->isVisible());
    QCOMPARE(dialog->refusal()->text(), QString("Not sent: the seconds must be a whole number"));
    QVERIFY(f.takeSent().empty());
    dialog->seconds()->setText("5");
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // Row 0 of team 1 is Quill, whose id is 2003, and the text is the one typed before the
    // refusal.
    QCOMPARE(f.takeSent(), Texts{"centerPrint(2003, \"hello\", 5);"});
    // The reason is gone at the next opening.
    f.choose(1, 0, "MessageToPlayer");
    QVERIFY(!dialog->refusal()->isVisible());
    // The dialog is closed so that no modal window is left open at the end of the test.
    dialog->reject();
  }
};

QTEST_MAIN(PlayerMenusTest)
#include "player_menus_test.moc"
