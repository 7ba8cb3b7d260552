// The console display's server menu and its value dialog on the offscreen platform, over a
// whole program whose console session is up on a fake link: what each entry sends, what the
// dialog asks and refuses, and that the server password is never kept.
#include <QDir>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "config/settings_file.h"
#include "program_fixture.h"
#include "ui/console_window.h"
#include "ui/server_menu.h"
#include "ui/value_dialog_view.h"

namespace {

struct Fixture : testing_ui::FakeProgram {
  // The settings name a server, so that StartButtonClick has an address to connect to and accept()
  // on the fake link brings the session up.
  Fixture() : FakeProgram("[data]\nserver=10.0.0.7\n") {
    consoleWindow = new ui::ConsoleWindow(program->pipeline.display, program->commandBox,
                                          &mainWindow);
    menu = std::make_unique<ui::ServerMenu>(*program, *consoleWindow->display(), &mainWindow);
    mainWindow.show();
    program->session.StartButtonClick();
    console.accept();
    // What connecting itself sent is dropped, so that sent() begins with the first command a menu
    // entry sends.
    console.sent.clear();
  }

  ui::ValueDialogView* dialog() const { return menu->dialog(); }
  // Looks the entry up by its two texts and triggers its action without opening the menu. An empty
  // submenu names an entry of the menu's top level, as for "Server Password". A failed check
  // returns from this helper alone: the test is marked as failed but its next line still runs.
  void choose(const QString& submenu, const QString& entry) {
    QAction* action = menu->action(submenu, entry);
    QVERIFY2(action, qPrintable(submenu + " / " + entry));
    action->trigger();
  }
  // Types into the dialog's field as the user does: the selected text goes.
  void type(const QString& text) {
    // Keys go in at the cursor, so an old text that is not selected has to be cleared first. A
    // selected text is left alone, since the first key replaces it: "20" selected and "48" typed
    // gives "48".
    if (!dialog()->field()->hasSelectedText()) dialog()->field()->clear();
    QTest::keyClicks(dialog()->field(), text);
  }
  void clickOk() { QTest::mouseClick(dialog()->okButton(), Qt::LeftButton); }
  void clickCancel() { QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton); }
  // The lines keep their line end, unlike those of ProgramFixture::takeSent, and console.sent is
  // not emptied. A test that sends twice therefore sees both commands unless it clears the list in
  // between.
  QStringList sent() const {
    QStringList lines;
    for (const std::string& line : console.sent) lines << QString::fromStdString(line);
    return lines;
  }

  // Members are destroyed in reverse order and before the base class: the menu goes first, then
  // mainWindow, and the program that they work on goes last.
  QWidget mainWindow;
  ui::ConsoleWindow* consoleWindow = nullptr;
  std::unique_ptr<ui::ServerMenu> menu;
};

QStringList texts(const QMenu* menu) {
  QStringList names;
  for (const QAction* action : menu->actions()) names << action->text();
  return names;
}

// The submenus whose "Custom" entry opens the value dialog; each becomes a row of the test for
// refused values.
QStringList customEntries() {
  return {"Timelimit", "Max. Players", "Ban Time", "KickBan Time"};
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table of rows, and the
// slot of the same name without that ending runs once for each row. The tests build their own
// Fixture, so no sent command or dialog value is carried from one to the next.
class ServerMenuTest : public QObject {
  Q_OBJECT
 private slots:
  void menu_holds_every_entry_in_order() {
    Fixture f;
    QMenu* menu = f.menu->menu();
    QCOMPARE(texts(menu),
             QStringList({"Timelimit", "Max. Players", "Team Damage", "Aliases",
                          "Admin Player Votes", "Team Damage Votes", "Tournament Votes",
                          "Ban Time", "KickBan Time", "Server Password", "Export Settings"}));
    // In the order of the menu, since the loop below pairs the two lists by index.
    const QList<QStringList> submenus = {
        {"Custom", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"},
        {"Custom", "16", "20", "32", "40", "64", "128"},
        {"On", "Off"},
        {"On", "Off"},
        {"On", "Off"},
        {"On", "Off"},
        {"On", "Off"},
        {"Custom", "1800 secs (default)"},
        {"Custom", "300 secs (Default)"},
    };
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
      QVERIFY(actions[i]->isEnabled());
      // Nine submenus for eleven entries: indexes 0 to 8 must have one, while 9 and 10, Server
      // Password and Export Settings, must be plain entries.
      QCOMPARE(actions[i]->menu() != nullptr, i < submenus.size());
      if (actions[i]->menu()) QCOMPARE(texts(actions[i]->menu()), submenus[i]);
    }
  }

  void right_click_on_the_display_pops_the_menu_up() {
    Fixture f;
    QVERIFY(!f.menu->menu()->isVisible());
    // The signal is emitted directly in place of a mouse click. The menu must pop up without
    // blocking, or the check on the next line would not be reached while it is open.
    emit f.consoleWindow->display()->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(f.menu->menu()->isVisible());
    f.menu->menu()->close();
  }

  void fixed_entry_sends_its_command_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("command");
    // The rows are taken from the table of entries itself, so an entry added there is tested
    // without a change here. The expected command comes from the same table: this test proves that
    // the right command is sent, not how it is worded.
    for (const admin::ServerMenuEntry& entry : admin::serverMenu()) {
      // Made from pointer and length, so that no terminating zero is needed after the text.
      const QString submenu = QString::fromUtf8(entry.submenu.data(), entry.submenu.size());
      const QString name = QString::fromUtf8(entry.entry.data(), entry.entry.size());
      QTest::addRow("%s / %s", qPrintable(submenu), qPrintable(name))
          << submenu << name << QString::fromUtf8(entry.command.data(), entry.command.size());
    }
  }
  void fixed_entry_sends_its_command() {
    QFETCH(QString, submenu);
    QFETCH(QString, entry);
    QFETCH(QString, command);
    Fixture f;
    f.choose(submenu, entry);
    // The table holds the command without its line end; sending adds it.
    QCOMPARE(f.sent(), QStringList{command + "\n"});
    // The dialog can be asked even though no entry has opened it: it exists hidden.
    QVERIFY(!f.dialog()->isVisible());
  }

  void custom_entry_asks_for_a_whole_number_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("command");
    QTest::newRow("time limit") << "Timelimit" << "Timelimit" << "Minutes:" << "25"
                                << "$Host::TimeLimit = 25;\n";
    // The caption and label here are texts of their own, not the name of the submenu. The rows
    // below add that a negative number and zero are accepted as whole numbers.
    QTest::newRow("player limit") << "Max. Players" << "Maximum Players" << "Max. Players:"
                                  << "100" << "$Host::MaxPlayers = 100;\n";
    QTest::newRow("negative ban time") << "Ban Time" << "Ban Time" << "Ban Time (secs):" << "-1"
                                       << "$Host::BanTime = -1;\n";
    QTest::newRow("kickban time") << "KickBan Time" << "KickBan Time" << "KickBan Time (secs):"
                                  << "0" << "$Host::KickBanTime = 0;\n";
  }
  void custom_entry_asks_for_a_whole_number() {
    QFETCH(QString, submenu);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(QString, command);
    Fixture f;
    f.choose(submenu, "Custom");
    ui::ValueDialogView* dialog = f.dialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->windowModality() != Qt::NonModal);
    QCOMPARE(dialog->parentWidget(), &f.mainWindow);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->label()->text(), label);
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Normal);
    QVERIFY(dialog->okButton()->isDefault());
    // Opening the dialog must not send anything; the command waits for OK.
    QVERIFY(f.sent().isEmpty());
    f.type(typed);
    f.clickOk();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.sent(), QStringList{command});
  }

  // The custom entries share one value: the 20 typed for the time limit is offered for the player
  // limit, already selected, so that typing replaces it.
  void custom_entry_offers_the_last_value_selected() {
    Fixture f;
    f.choose("Timelimit", "Custom");
    f.type("20");
    f.clickOk();
    f.choose("Max. Players", "Custom");
    QCOMPARE(f.dialog()->field()->text(), QString("20"));
    QCOMPARE(f.dialog()->field()->selectedText(), QString("20"));
    f.type("48");  // replaces the selection
    f.clickOk();
    QCOMPARE(f.sent(), QStringList({"$Host::TimeLimit = 20;\n", "$Host::MaxPlayers = 48;\n"}));
  }

  void refused_value_says_why_and_keeps_the_dialog_open_data() {
    QTest::addColumn<QString>("submenu");
    for (const QString& submenu : customEntries()) QTest::newRow(qPrintable(submenu)) << submenu;
  }
  void refused_value_says_why_and_keeps_the_dialog_open() {
    QFETCH(QString, submenu);
    Fixture f;
    f.choose(submenu, "Custom");
    // isVisibleTo tells whether the label itself is hidden, whatever the state of the windows
    // above it.
    QVERIFY(!f.dialog()->refusal()->isVisibleTo(f.dialog()));
    f.type("soon");
    f.clickOk();
    QVERIFY(f.sent().isEmpty());
    QVERIFY(f.dialog()->isVisible());
    QVERIFY(f.dialog()->refusal()->isVisible());
    QCOMPARE(f.dialog()->refusal()->text(),
             QString("\"soon\" is not a whole number; nothing was sent"));
    // The same open dialog takes a second try: type() replaces the refused text, and 7 closes the
    // dialog and sends exactly one command.
    f.type("7");
    f.clickOk();
    QVERIFY(!f.dialog()->isVisible());
    QCOMPARE(f.sent().size(), 1);
    // The next use starts without the old reason.
    f.choose(submenu, "Custom");
    QVERIFY(!f.dialog()->refusal()->isVisibleTo(f.dialog()));
  }

  // Cancel drops the command but not the text: the 900 typed for the ban time is offered for the
  // kickban time.
  void cancel_sends_nothing_and_keeps_the_value() {
    Fixture f;
    f.choose("Ban Time", "Custom");
    f.type("900");
    f.clickCancel();
    QVERIFY(!f.dialog()->isVisible());
    QVERIFY(f.sent().isEmpty());
    f.choose("KickBan Time", "Custom");
    QCOMPARE(f.dialog()->field()->text(), QString("900"));
  }

  // The password is masked, opens empty after a custom value, and is gone after either button.
  void server_password_is_masked_and_never_kept_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("OK") << true << QStringList{"$Host::Password = \"s3cret\";\n"};
    QTest::newRow("Cancel") << false << QStringList{};
  }
  void server_password_is_masked_and_never_kept() {
    QFETCH(bool, ok);
    QFETCH(QStringList, sent);
    Fixture f;
    // Puts 30 into the value that the custom entries share. Without it the empty password field
    // checked below would prove nothing.
    f.choose("Timelimit", "Custom");
    f.type("30");
    f.clickOk();
    // Drops the time limit command, so that the comparison below sees the password command alone,
    // or nothing after Cancel.
    f.console.sent.clear();
    f.choose("", "Server Password");
    ui::ValueDialogView* dialog = f.dialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Server Password"));
    QCOMPARE(dialog->label()->text(), QString("Server Password:"));
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);
    QVERIFY(dialog->field()->text().isEmpty());
    f.type("s3cret");
    ok ? f.clickOk() : f.clickCancel();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.sent(), sent);
    QVERIFY(dialog->field()->text().isEmpty());
    // The text is kept in the program as well as in the field, so both have to be empty.
    QVERIFY(f.program->serverSettings.dialog.text.empty());
    // The same dialog must go back to plain echo for a number. Its field is empty too: the
    // password's use has also wiped the 30 typed before it.
    f.choose("Timelimit", "Custom");
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Normal);
    QVERIFY(dialog->field()->text().isEmpty());
  }

  // Unlike a custom number, an empty field is not refused here: OK sends the command with nothing
  // between the quotes.
  void empty_password_sends_an_empty_quoted_text() {
    Fixture f;
    f.choose("", "Server Password");
    f.clickOk();
    QCOMPARE(f.sent(), QStringList{"$Host::Password = \"\";\n"});
  }

  void player_limit_reaches_the_status_bar_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("panel");
    // An empty typed text marks a fixed entry, for which no dialog opens and the test skips the
    // typing.
    QTest::newRow("fixed") << "64" << "" << "0/64 Players";
    QTest::newRow("custom") << "Custom" << "100" << "0/100 Players";
  }
  void player_limit_reaches_the_status_bar() {
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, panel);
    Fixture f;
    f.choose("Max. Players", entry);
    if (!typed.isEmpty()) {
      f.type(typed);
      f.clickOk();
    }
    // The fake link has given no answer, so the new limit reaches the panel from the entry itself
    // and not from a reply of the server.
    QCOMPARE(QString::fromStdString(f.program->mainWindow.panel(app::PanelPlayers)), panel);
  }
};

QTEST_MAIN(ServerMenuTest)
#include "server_menu_test.moc"
