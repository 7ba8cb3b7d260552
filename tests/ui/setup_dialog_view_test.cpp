// The Setup dialog on the offscreen platform over a whole program with fake links: every field
// is its setting, in memory at once and in the file after the shut-down; the two fields that
// react to typing, Resolve IP, Join and Part reach the program.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/program.h"
#include "config/settings_file.h"
#include "program_fixture.h"
#include "ui/setup_dialog_view.h"

namespace {

using config::AppSettings;

// The dialog is built over a program that has already been started. As a member of the derived
// struct it is destroyed before the program it refers to.
struct Fixture : testing_ui::FakeProgram {
  // Auto-join and resolve on startup are off, so that a JOIN or a list of addresses seen in a test
  // comes from the button it clicked.
  Fixture()
      : FakeProgram(
            "[data]\nircserver=irc.example.net\nnick=Vex\nautojoin=false\nautoresolve=false\n") {
    program->start(false);
    view = std::make_unique<ui::SetupDialogView>(*program);
    // Errors are collected here in place of being shown, so that a test can compare their texts
    // and also check that there were none.
    view->errorShown = [this](const QString& text) { errors << text; };
  }
  // Ends the whole run when no child has this name and type, so callers use the result without a
  // null check. With QWidget as the type it finds a control of any kind by name.
  template <typename T>
  T* find(const QString& name) {
    T* widget = view->findChild<T*>(name);
    if (!widget) qFatal("no widget %s", qPrintable(name));
    return widget;
  }
  QLineEdit* edit(const QString& name) { return find<QLineEdit>(name); }
  // The address is an editable combo box; its inner line edit takes the keys and shows the text.
  QLineEdit* myIp() { return find<QComboBox>("MyIpBox")->lineEdit(); }
  // As the user retypes a field: all of it selected, then the keys.
  static void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    if (text.isEmpty()) {
      // keyClicks with an empty text sends no key at all, so emptying a field takes a Backspace on
      // the selection.
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, text);
    }
  }
  // Turns to the tab page that holds the widget before clicking, since a widget on a hidden page
  // cannot be hit with the mouse. A widget that is on no page leaves the current page as it is.
  void click(QWidget* widget) {
    QTabWidget* pages = find<QTabWidget>("PageControl");
    for (int i = 0; i < pages->count(); ++i) {
      if (pages->widget(i)->isAncestorOf(widget)) pages->setCurrentIndex(i);
    }
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  void open() {
    view->openAtStoredPosition();
    // Waits until the window is really shown, so that the keys and clicks that follow reach it.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
  }
  // Takes the IRC session to the registered state: the link is accepted and the server's 001
  // welcome arrives. What the login sent is then dropped.
  void registerIrc() {
    program->ircSession.btnConnectClick();
    irc.accept();
    irc.receive(":irc.example.net 001 Vex :Welcome\r\n");
    irc.sent.clear();
  }
  // Compares whole lines, CR LF included. Each call moves the manual clock on by ten seconds, so a
  // "not sent" answer also covers a line that was still waiting in the queue.
  bool sentToIrc(const std::string& line) {
    clock.advance(10000);  // past the flood guard's pace
    return std::find(irc.sent.begin(), irc.sent.end(), line) != irc.sent.end();
  }
  AppSettings& data() { return program->settings().data; }
  // Shuts the program down, which writes the file, and reads the settings back from disk. The
  // program is finished afterwards, so this belongs at the end of a test.
  AppSettings saved() {
    program->shutDown();
    return config::LoadSettings(path).settings.data;
  }

  std::unique_ptr<ui::SetupDialogView> view;
  QStringList errors;
};

// One row ties a widget's object name to the setting it edits. The pointer to member lets a single
// test read and write any of these settings.
struct TextField {
  const char* name;
  std::string AppSettings::*setting;
};
const TextField kTextFields[] = {
    {"EditMinutes", &AppSettings::minutes},
    {"ServerEdit", &AppSettings::server},
    {"RconPortEdit", &AppSettings::rconport},
    {"RconPasswordEdit", &AppSettings::rconpassword},
    {"T2ReconnectDelayEdit", &AppSettings::t2reconnectdelay},
    {"MyIpBox", &AppSettings::myip},
    {"IrcServerEdit", &AppSettings::ircserver},
    {"IrcServerPortEdit", &AppSettings::ircserverport},
    {"NickEdit", &AppSettings::nick},
    {"AltNickEdit", &AppSettings::altnick},
    {"ReconnectDelayEdit", &AppSettings::reconnectdelay},
    {"MinCharsEdit", &AppSettings::minchars},
    {"ChannelEdit", &AppSettings::channel},
    {"AutoJoinDelayEdit", &AppSettings::autojoindelay},
    {"IrcSaslUserEdit", &AppSettings::ircsasluser},
    {"IrcSaslPasswordEdit", &AppSettings::ircsaslpassword},
    {"ChannelKeyEdit", &AppSettings::channelkey},
};

struct CheckField {
  const char* name;
  const char* caption;
  bool AppSettings::*setting;
};
// The caption is checked as well as the setting, so a box tied to the right setting under the
// wrong label also fails.
const CheckField kCheckFields[] = {
    {"EnemyKills", "Enemy Kills", &AppSettings::enemykills},
    {"TeamKills", "Team Kills", &AppSettings::teamkills},
    {"SelfKills", "Selfkills", &AppSettings::selfkills},
    {"EnvKills", "Env. Kills", &AppSettings::envkills},
    {"TeamChanges", "Team-Joins", &AppSettings::teamchanges},
    {"Generator", "Generator", &AppSettings::generator},
    {"FlagMessages", "Flag Messages", &AppSettings::flagmessages},
    {"PublicChatter", "Public Chatter", &AppSettings::publicchatter},
    {"TeamChatter", "Team Chatter", &AppSettings::teamchatter},
    {"WavChatter", "Wav Chatter", &AppSettings::wavchatter},
    {"JoinsDisc", "Joins/Disc.", &AppSettings::joinsdisc},
    {"Sounds", "Sounds", &AppSettings::sounds},
    {"SetTopic", "Set topic", &AppSettings::settopic},
    {"T2Reconnect", "Reconnect to T2 server on disconnect", &AppSettings::t2reconnect},
    {"CheckBoxAutoResolve", "Resolve on Startup", &AppSettings::autoresolve},
    {"IrcReconnect", "Auto Reconnect", &AppSettings::ircreconnect},
    {"AutoJoin", "Auto-Join Channel", &AppSettings::autojoin},
    {"IrcSsl", "Connect over TLS", &AppSettings::ircssl},
    {"IrcSslVerify", "Verify the server's certificate", &AppSettings::ircsslverify},
    {"IrcAutoConnect", "Connect to IRC", &AppSettings::ircautoconnect},
    {"T2AutoConnect", "Connect to T2 server", &AppSettings::t2autoconnect},
};

}  // namespace

class SetupDialogViewTest : public QObject {
  Q_OBJECT
 private slots:
  void every_text_field_is_its_setting_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kTextFields)); ++i) {
      // The row carries just an index, and the test looks the entry up again in kTextFields.
      QTest::newRow(kTextFields[i].name) << i;
    }
  }
  void every_text_field_is_its_setting() {
    QFETCH(int, row);
    const TextField& field = kTextFields[row];
    Fixture f;
    // The value contains the widget's name, such as "7NickEdit", so a field tied to another
    // setting would show a different text. It is set in memory before the dialog opens, which
    // proves that opening reads the settings as they are then.
    f.data().*field.setting = "7" + std::string(field.name);
    f.open();
    QLineEdit* edit = field.name == std::string("MyIpBox") ? f.myIp() : f.edit(field.name);
    QCOMPARE(edit->text(), QString("7") + field.name);

    // A copy of the whole settings with one key changed: comparing all of it catches a field that
    // also writes to a neighbour. 42 is a whole number, so the minutes field takes it like the
    // others.
    AppSettings expected = f.data();
    expected.*field.setting = "42";
    Fixture::retype(edit, "42");
    QVERIFY(f.data() == expected);  // this key and no other
    QCOMPARE(f.saved().*field.setting, "42");
  }

  void every_check_box_is_its_setting_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kCheckFields)); ++i) {
      QTest::newRow(kCheckFields[i].name) << i;
    }
  }
  void every_check_box_is_its_setting() {
    QFETCH(int, row);
    const CheckField& field = kCheckFields[row];
    Fixture f;
    // The opposite of what was loaded, so that the box has to follow memory. For autojoin, false
    // in the file: it is set to true, the box opens checked, Space unchecks it, and false is
    // expected in memory and in the file.
    const bool loaded = !(f.data().*field.setting);
    f.data().*field.setting = loaded;
    f.open();
    QCheckBox* box = f.find<QCheckBox>(field.name);
    QCOMPARE(box->text(), field.caption);
    QCOMPARE(box->isChecked(), loaded);

    AppSettings expected = f.data();
    expected.*field.setting = !loaded;
    // Space toggles the box as a user at the keyboard would, so the change goes through the
    // dialog's own handling.
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(f.data() == expected);
    QCOMPARE(f.saved().*field.setting, !loaded);
  }

  void the_passwords_show_only_x() {
    Fixture f;
    f.data().rconpassword = "hunter";
    f.data().ircsaslpassword = "s3cret";
    f.data().channelkey = "clubky";
    f.open();
    for (const char* name : {"RconPasswordEdit", "IrcSaslPasswordEdit", "ChannelKeyEdit"}) {
      QCOMPARE(f.edit(name)->echoMode(), QLineEdit::Password);
      // displayText is what the user sees, text() would be the password itself. The three values
      // have six characters each, hence six X.
      QCOMPARE(f.edit(name)->displayText(), "XXXXXX");
    }
    QCOMPARE(f.edit("IrcSaslUserEdit")->echoMode(), QLineEdit::Normal);
  }

  void minutes_take_a_whole_number_or_nothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::newRow("a number") << "12" << "12" << "";
    // The 1 is taken, then "1x" is no whole number: the field falls back to 5 and selects it, so
    // that the next key replaces it.
    QTest::newRow("a letter after a digit") << "1x" << "5" << "5";
    QTest::newRow("nothing") << "" << "" << "";
  }
  void minutes_take_a_whole_number_or_nothing() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    Fixture f;
    f.open();
    QLineEdit* minutes = f.edit("EditMinutes");
    Fixture::retype(minutes, typed);
    QCOMPARE(minutes->text(), shown);
    QCOMPARE(minutes->selectedText(), selected);
    // The setting follows the text the field ends up with, not the keys: after "1x" it holds 5.
    QCOMPARE(QString::fromStdString(f.data().minutes), shown);
  }

  void min_chars_show_in_status_panel_1_as_typed_data() {
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("panel");
    // The panel shows the length of the waiting announcement over the minimum. "Razor joined" has
    // 12 characters, so 40 gives 12/40; letters or an empty field count as 0 in the panel, though
    // the setting keeps them as typed.
    QTest::newRow("letters, nothing waiting") << "" << "abc" << "0/0";
    QTest::newRow("a number, a line waiting") << "Razor joined" << "40" << "12/40";
    QTest::newRow("emptied") << "Razor" << "" << "5/0";
  }
  void min_chars_show_in_status_panel_1_as_typed() {
    QFETCH(QString, pending);
    QFETCH(QString, typed);
    QFETCH(QString, panel);
    Fixture f;
    // Set before the dialog opens, since the panel is worked out from this text at the moment the
    // field changes.
    f.program->pipeline.tail.PendingAnnouncement = pending.toStdString();
    f.open();
    Fixture::retype(f.edit("MinCharsEdit"), typed);
    QCOMPARE(QString::fromStdString(f.program->mainWindow.panel(app::PanelJoining)), panel);
    QCOMPARE(QString::fromStdString(f.data().minchars), typed);
  }

  void a_click_selects_the_whole_of_the_two_typing_fields() {
    Fixture f;
    f.data().minutes = "15";
    f.data().minchars = "80";
    f.open();
    for (const char* name : {"EditMinutes", "MinCharsEdit"}) {
      QLineEdit* field = f.edit(name);
      // Removes a selection left from opening or from focus, so that the one checked below can
      // only come from the click.
      field->deselect();
      f.click(field);
      QCOMPARE(field->selectedText(), field->text());
    }
  }

  void resolve_ip_lists_the_local_addresses_and_selects_the_last() {
    Fixture f;
    f.data().myip = "1.2.3.4";
    f.open();
    f.addresses.result.addresses = {"192.168.1.5", "10.0.0.7"};
    f.click(f.find<QPushButton>("ResolveButton"));
    QComboBox* box = f.find<QComboBox>("MyIpBox");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), "192.168.1.5");
    QCOMPARE(box->currentText(), "10.0.0.7");
    QCOMPARE(f.data().myip, "10.0.0.7");
    QVERIFY(f.errors.isEmpty());

    // Choosing an entry from the list makes it the address.
    box->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit box->activated(0);
    QCOMPARE(f.data().myip, "192.168.1.5");
  }

  void resolve_ip_that_fails_shows_why_and_leaves_the_list_empty() {
    Fixture f;
    f.data().myip = "1.2.3.4";
    f.open();
    // No addresses and a reason: the reason must arrive unchanged, and the address typed earlier
    // must survive although the list is empty.
    f.addresses.result = {{}, "cannot list the local addresses: the local host name is unknown"};
    f.click(f.find<QPushButton>("ResolveButton"));
    QCOMPARE(f.errors,
             QStringList{"cannot list the local addresses: the local host name is unknown"});
    QCOMPARE(f.find<QComboBox>("MyIpBox")->count(), 0);
    QCOMPARE(f.myIp()->text(), "1.2.3.4");
  }

  void join_and_part_reach_the_irc_session() {
    Fixture f;
    f.open();
    QPushButton* join = f.find<QPushButton>("btnJoin");
    QPushButton* part = f.find<QPushButton>("btnPart");
    // Without a registered IRC session there is nothing to join or part, so both buttons start
    // disabled.
    QVERIFY(!join->isEnabled());
    QVERIFY(!part->isEnabled());
    f.registerIrc();
    // The session has changed behind the dialog's back; updateControls brings the buttons in line
    // with it.
    f.view->updateControls();
    QVERIFY(join->isEnabled());
    QVERIFY(part->isEnabled());

    // Typed without its "#". The click on Join adds it in the command, in the field and in the
    // setting alike, and Part then uses the completed name.
    Fixture::retype(f.edit("ChannelEdit"), "tfc");
    f.click(join);
    QVERIFY(f.sentToIrc("JOIN #tfc\r\n"));
    QCOMPARE(f.edit("ChannelEdit")->text(), "#tfc");
    QCOMPARE(f.data().channel, "#tfc");
    f.click(part);
    QVERIFY(f.sentToIrc("PART #tfc :Ta-ta for now\r\n"));
  }

  void join_without_a_channel_name_says_why() {
    Fixture f;
    f.open();
    f.registerIrc();
    f.view->updateControls();
    // The session is registered and Join is enabled, so the empty name is the one thing left to
    // stop the command.
    Fixture::retype(f.edit("ChannelEdit"), "");
    f.click(f.find<QPushButton>("btnJoin"));
    QCOMPARE(f.errors, QStringList{"no channel name to join; type one under Name"});
    QVERIFY(!f.sentToIrc("JOIN #\r\n"));
  }

  void an_open_console_session_holds_the_connection_fields() {
    Fixture f;
    f.open();
    // The link is never accepted here: starting the session is enough to hold these fields, before
    // the connection is up.
    f.program->session.StartButtonClick();
    f.view->updateControls();
    for (const char* name : {"ServerEdit", "RconPortEdit", "MyIpBox", "ResolveButton",
                             "CheckBoxAutoResolve"}) {
      QVERIFY2(!f.find<QWidget>(name)->isEnabled(), name);
    }
    // The password is not held with the others and can still be edited while the session is open.
    QVERIFY(f.edit("RconPasswordEdit")->isEnabled());
    f.program->session.StopButtonClick();
    f.view->updateControls();
    QVERIFY(f.edit("ServerEdit")->isEnabled());
  }

  void opens_modal_at_the_stored_position_on_the_first_page_and_stores_it_at_exit() {
    Fixture f;
    // The order is left, top, height, width.
    f.program->settings().winSetup = {120, 90, 286, 362};
    f.open();
    QVERIFY(f.view->isModal());
    QCOMPARE(f.view->pos(), QPoint(120, 90));
    QTabWidget* pages = f.find<QTabWidget>("PageControl");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0), "Tribes 2 Server");
    QCOMPARE(pages->tabText(1), "IRC");
    QCOMPARE(pages->tabText(2), "Connection");

    // Moved after opening, so that the exit button has a new position to store in place of 120,
    // 90.
    f.view->move(140, 100);
    f.click(f.find<QPushButton>("ButtonExit"));
    QVERIFY(!f.view->isVisible());
    QCOMPARE(f.program->settings().winSetup.left, 140);
    QCOMPARE(f.program->settings().winSetup.top, 100);
    // The width stored is the one the dialog really has.
    QCOMPARE(f.program->settings().winSetup.width, f.view->width());
  }

  // Closing hides the view without destroying it. The same view is opened again and must read the
  // settings afresh, not show what it held before.
  void escape_closes_and_the_next_opening_shows_the_settings_as_they_are_now() {
    Fixture f;
    f.open();
    QTest::keyClick(f.view.get(), Qt::Key_Escape);
    QVERIFY(!f.view->isVisible());
    f.data().server = "game.example.net";  // a favourite's connect writes it
    f.open();
    QCOMPARE(f.edit("ServerEdit")->text(), "game.example.net");
  }
};

QTEST_MAIN(SetupDialogViewTest)
#include "setup_dialog_view_test.moc"
