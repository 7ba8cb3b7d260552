// The favourites window and its server details dialog on the offscreen platform over a whole
// program with fake links: the list and the buttons show the favourites list, every button
// reaches it, Connect and Disconnect reach the console session, and the list outlives a run.
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "config/settings_file.h"
#include "program_fixture.h"
#include "ui/favorites_window.h"
#include "ui/server_details_dialog.h"
#include "ui/text_decoding.h"

namespace {

// A settings file with count favourites "s1" .. "sN" on 10.0.0.N:2800N, password "pw-sN".
std::string favoritesFile(int count, int favindex) {
  // favindex counts from 0 while the section numbers count from 1, so favindex=2 selects [favorite
  // 3], the server named s3.
  std::string text = "[data]\nfavindex=" + std::to_string(favindex) + "\n[favorites]\n" +
                     "favoritescount=" + std::to_string(count) + "\n";
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    text += "[favorite " + number + "]\nname=s" + number + "\nip=10.0.0." + number +
            "\nport=2800" + number + "\nrcon=pw-s" + number + "\n";
  }
  return text;
}

// Holds one window over one program. The tests act through the widgets and then compare both
// sides: names() and favoriteLines() read the program's settings, shownLines() reads the list
// widget.
struct Fixture : testing_ui::FakeProgram {
  explicit Fixture(const std::string& settings = favoritesFile(3, 0)) : FakeProgram(settings) {
    startProgram();
  }
  ~Fixture() {
    window.reset();  // before the program whose list it shows
  }
  // Runs once in the constructor and again in the save and load test. The window is built on
  // *program, so the old window goes before makeProgram puts a new program in place.
  void startProgram() {
    window.reset();
    makeProgram();
    program->start(false);
    window = std::make_unique<ui::FavoritesWindow>(*program);
    window->open();
  }
  void click(const char* name) {
    // A QVERIFY2 in this helper returns from the helper, not from the test, so the test is marked
    // failed but runs on. The isEnabled check is needed because click() does nothing on a disabled
    // button, and the miss would show up later in some other comparison.
    QPushButton* button = window->button(name);
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
  }
  // A click of the mouse on a line, as the user makes it.
  void clickLine(int row) {
    QListWidget* list = window->list();
    // A list widget takes its mouse events at the viewport, and visualItemRect answers in viewport
    // coordinates, so the two belong together. The row has to exist and be in view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }
  QStringList names() const {
    QStringList out;
    for (const config::FavoritesRecord& f : program->settings().favorites) {
      out << QString::fromStdString(f.name);
    }
    return out;
  }
  // The list shows the model's lines, in the model's order.
  QStringList shownLines() const {
    QStringList out;
    for (int row = 0; row < window->list()->count(); ++row) {
      out << window->list()->item(row)->text();
    }
    return out;
  }
  QStringList favoriteLines() const {
    QStringList out;
    for (const config::FavoritesRecord& f : program->settings().favorites) {
      out << ui::shownText(config::favoriteLine(f));
    }
    return out;
  }
  // Which of Connect, Disconnect, New, Edit, Delete, Move Up, Move Down are enabled.
  QString enabled() const {
    // One digit per button in the order of the loop: "1011101" means that Disconnect and Move Up
    // are off and the other five are on.
    QString flags;
    for (const char* name : {"ButtonConnect", "ButtonDisconnect", "ButtonNew", "ButtonEdit",
                             "ButtonDelete", "ButtonMoveUp", "ButtonMoveDown"}) {
      flags += window->button(name)->isEnabled() ? '1' : '0';
    }
    return flags;
  }
  void typeDetails(const QString& name, const QString& host, const QString& port,
                   const QString& password) {
    // Replaces the text of all four fields but presses no button. The caller opens the dialog
    // first and clicks OK or Cancel afterwards.
    ui::ServerDetailsDialog* details = window->serverDetails();
    details->nameField()->setText(name);
    details->hostField()->setText(host);
    details->portField()->setText(port);
    details->passwordField()->setText(password);
  }

  // startProgram can replace this window in the middle of a test, so a pointer to one of its
  // widgets must not be kept across that call.
  std::unique_ptr<ui::FavoritesWindow> window;
};

}  // namespace

// Each test makes its own Fixture, so no list or session passes from one to the next. A slot
// ending in _data supplies table rows, and Qt Test runs the slot of the same name without that
// ending once per row.
class FavoritesWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void shows_the_lines_in_a_fixed_pitch_font_with_the_saved_line_selected() {
    Fixture f(favoritesFile(3, 2));
    QVERIFY(f.window->isVisible());
    QVERIFY(f.window->isModal());
    QCOMPARE(f.window->windowTitle(), QString("Favorites"));
    QCOMPARE(f.shownLines(), f.favoriteLines());
    QCOMPARE(f.window->list()->currentRow(), 2);
    // QFontInfo describes the font actually found on this platform, where QFont would just repeat
    // what was asked for.
    QVERIFY(QFontInfo(f.window->list()->font()).fixedPitch());
    // The widest line fits without a horizontal scroll.
    const int widest = f.window->list()->fontMetrics().horizontalAdvance(f.shownLines()[0]);
    // The three entries have names, addresses and ports of equal length, so in a fixed pitch font
    // the first line can stand for the others.
    QVERIFY(f.window->list()->viewport()->width() >= widest);
  }

  void every_button_has_its_caption_and_connect_is_the_default() {
    Fixture f;
    // The ampersand marks the letter used with Alt. Disconnect takes the I, which leaves the D to
    // Delete.
    const QList<QPair<const char*, QString>> captions = {
        {"ButtonConnect", "&Connect"}, {"ButtonDisconnect", "D&isconnect"},
        {"ButtonNew", "&New"},         {"ButtonEdit", "&Edit"},
        {"ButtonDelete", "&Delete"},   {"ButtonMoveUp", "Move Up"},
        {"ButtonMoveDown", "Move Down"}, {"ButtonCancel", "Exit"}};
    for (const auto& [name, caption] : captions) {
      QVERIFY2(f.window->button(name), name);
      QCOMPARE(f.window->button(name)->text(), caption);
    }
    QVERIFY(f.window->button("ButtonConnect")->isDefault());
  }

  void buttons_follow_the_selected_line_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("enabled");  // Connect Disconnect New Edit Delete Up Down
    // With no line selected there is nothing to act on, so New alone is on. The first line cannot
    // move up and the last cannot move down. Disconnect is 0 in all four rows because this test
    // starts no session.
    QTest::newRow("none") << -1 << "0010000";
    QTest::newRow("first") << 0 << "1011101";
    QTest::newRow("middle") << 1 << "1011111";
    QTest::newRow("last") << 2 << "1011110";
  }
  void buttons_follow_the_selected_line() {
    QFETCH(int, row);
    QFETCH(QString, enabled);
    // Row 1 is selected at the start, so the cases none, first and last pass only if the selection
    // really changes.
    Fixture f(favoritesFile(3, 1));
    if (row >= 0) {
      f.clickLine(row);
    } else {
      // A click on a line cannot leave none selected, so this case is set through the widget. The
      // program still has to hear of it and report line -1.
      f.window->list()->setCurrentRow(-1);
    }
    QCOMPARE(f.program->favorites.selectedLine(), row);
    QCOMPARE(f.enabled(), enabled);
  }

  void edits_keep_the_order_the_list_keeps_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selectedAfter");
    // s3 slides up into row 1, and the selection stays on that row.
    QTest::newRow("delete middle") << 1 << "ButtonDelete" << QStringList{"s1", "s3"} << 1;
    // Row 2 is gone after this delete, so the selection falls back to the new last line, row 1.
    QTest::newRow("delete last") << 2 << "ButtonDelete" << QStringList{"s1", "s2"} << 1;
    // A move takes the selection along: here s3 goes from row 2 to 1, and in the next case s1 goes
    // from row 0 to 1.
    QTest::newRow("move up") << 2 << "ButtonMoveUp" << QStringList{"s1", "s3", "s2"} << 1;
    QTest::newRow("move down") << 0 << "ButtonMoveDown" << QStringList{"s2", "s1", "s3"} << 1;
  }
  void edits_keep_the_order_the_list_keeps() {
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    QFETCH(int, selectedAfter);
    Fixture f;
    f.clickLine(row);
    f.click(qPrintable(button));
    QCOMPARE(f.names(), names);
    QCOMPARE(f.shownLines(), f.favoriteLines());
    QCOMPARE(f.window->list()->currentRow(), selectedAfter);
    // The widget and the program each hold a selection; checking both catches an edit that updates
    // one and forgets the other.
    QCOMPARE(f.program->favorites.selectedLine(), selectedAfter);
  }

  void deleting_the_only_entry_leaves_only_new() {
    Fixture f(favoritesFile(1, 0));
    // No line is clicked first, because favindex 0 has already selected the single entry.
    f.click("ButtonDelete");
    QCOMPARE(f.window->list()->count(), 0);
    QVERIFY(f.window->list()->selectedItems().isEmpty());
    QCOMPARE(f.enabled(), QString("0010000"));
  }

  void new_appends_the_typed_server_and_selects_it() {
    Fixture f;
    f.click("ButtonNew");
    ui::ServerDetailsDialog* details = f.window->serverDetails();
    QVERIFY(details->isVisible());
    QCOMPARE(details->windowTitle(), QString("Server Details"));
    // New starts from default details even though s1 is the selected line.
    QCOMPARE(details->details(), config::ServerDetails{});
    f.typeDetails("Home", "game.example.org", "28000", "secret");
    details->okButton()->click();
    QVERIFY(!details->isVisible());
    QCOMPARE(f.names(), QStringList({"s1", "s2", "s3", "Home"}));
    // The dialog supplies the first four members; the fifth is expected at its default.
    QCOMPARE(f.program->settings().favorites.back(),
             (config::FavoritesRecord{"Home", "game.example.org", "28000", "secret", {}}));
    QCOMPARE(f.shownLines(), f.favoriteLines());
    QCOMPARE(f.window->list()->currentRow(), 3);
    // The new server is the last of four and selected, so Move Up is on and Move Down is off.
    QCOMPARE(f.enabled(), QString("1011110"));
  }

  void edit_fills_the_fields_and_changes_the_same_line() {
    Fixture f;
    f.clickLine(1);
    f.click("ButtonEdit");
    ui::ServerDetailsDialog* details = f.window->serverDetails();
    QVERIFY(details->isVisible());
    QCOMPARE(details->details(), (config::ServerDetails{"s2", "10.0.0.2", "28002", "pw-s2"}));
    // The name is already selected when the dialog opens, so typing replaces it at once.
    QCOMPARE(details->nameField()->selectedText(), QString("s2"));
    details->nameField()->setText("renamed");
    details->okButton()->click();
    QCOMPARE(f.names(), QStringList({"s1", "renamed", "s3"}));
    // The untouched fields go back into the record as they were, the password among them.
    QCOMPARE(f.program->settings().favorites[1].rcon, std::string("pw-s2"));
    QCOMPARE(f.shownLines(), f.favoriteLines());
    QCOMPARE(f.window->list()->currentRow(), 1);
  }

  void cancelled_details_change_nothing() {
    Fixture f;
    // This is a copy; a reference would change along with the list and the comparison at the end
    // would prove nothing.
    const std::vector<config::FavoritesRecord> before = f.program->settings().favorites;
    for (const char* button : {"ButtonNew", "ButtonEdit"}) {
      f.click(button);
      f.typeDetails("typed", "then", "cancelled", "x");
      f.window->serverDetails()->cancelButton()->click();
      QVERIFY(!f.window->serverDetails()->isVisible());
    }
    QVERIFY(f.program->settings().favorites == before);
    QCOMPARE(f.shownLines(), f.favoriteLines());
  }

  void the_details_fields_have_their_labels_and_a_masked_password() {
    Fixture f;
    f.click("ButtonEdit");
    ui::ServerDetailsDialog* details = f.window->serverDetails();
    for (const char* label : {"Server Name", "IP Address", "Port", "Admin Password"}) {
      bool found = false;
      // The labels are looked for by text among all child labels, so their order and position in
      // the dialog do not matter.
      for (const QLabel* shown : details->findChildren<QLabel*>()) found |= shown->text() == label;
      QVERIFY2(found, label);
    }
    QCOMPARE(details->okButton()->text(), QString("OK"));
    QCOMPARE(details->cancelButton()->text(), QString("Cancel"));
    QVERIFY(details->okButton()->isDefault());
    QLineEdit* password = details->passwordField();
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The style answers with a character code, hence the int. The field itself is passed along so
    // that a style set for this one widget is the one asked.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                          password),
             int('X'));
    QCOMPARE(details->hostField()->echoMode(), QLineEdit::Normal);
  }

  void new_is_disabled_at_100_entries_until_a_delete() {
    // One below the limit, so the New that follows creates entry 100 through the dialog itself.
    Fixture f(favoritesFile(99, 0));
    f.click("ButtonNew");
    f.typeDetails("hundredth", "h", "1", "");
    f.window->serverDetails()->okButton()->click();
    QCOMPARE(f.window->list()->count(), 100);
    QVERIFY(!f.window->button("ButtonNew")->isEnabled());
    // Fixture::click would report the disabled button as a failure, so the button is pressed
    // directly here.
    f.window->button("ButtonNew")->click();  // disabled: no dialog
    QVERIFY(!f.window->serverDetails()->isVisible());
    // The entry just added is the selected one, and removing it brings the count back to 99.
    f.click("ButtonDelete");
    QCOMPARE(f.window->list()->count(), 99);
    QVERIFY(f.window->button("ButtonNew")->isEnabled());
  }

  void connect_starts_the_console_session_with_the_chosen_server_and_closes() {
    Fixture f;
    f.clickLine(1);
    f.click("ButtonConnect");
    QCOMPARE(f.console.opens, 1);
    QCOMPARE(f.console.openedHost, std::string("10.0.0.2"));
    QCOMPARE(f.console.openedPort, std::uint16_t(28002));
    // The password reaches the session by way of the settings: the chosen favourite's one is
    // copied into the data section.
    QCOMPARE(f.program->settings().data.rconpassword, std::string("pw-s2"));
    QVERIFY(!f.window->isVisible());
    // The dialog result tells the caller how the window was closed; QDialog keeps it as an int,
    // hence the cast.
    QCOMPARE(f.window->result(), int(ui::FavoritesWindow::Connect));
  }

  void double_click_connects_only_while_connect_is_enabled() {
    Fixture f;
    f.clickLine(2);
    QListWidget* list = f.window->list();
    // The point is taken while the window is visible and used again after it is reopened, which
    // works because the list does not change in between.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(f.console.opens, 1);
    QCOMPARE(f.console.openedHost, std::string("10.0.0.3"));
    QVERIFY(!f.window->isVisible());

    f.window->open();  // the session is being opened now
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    // Still 1: with an opening under way Connect is disabled, and the double click obeys the same
    // state as the button.
    QCOMPARE(f.console.opens, 1);
    QVERIFY(f.window->isVisible());
  }

  void connect_and_disconnect_follow_the_session_while_open() {
    Fixture f;
    f.click("ButtonConnect");
    f.console.accept();
    f.window->open();
    QCOMPARE(f.window->list()->currentRow(), 0);
    // With the session up, Connect and Disconnect have changed places; Move Up is off because row
    // 0 is selected.
    QCOMPARE(f.enabled(), QString("0111101"));
    f.console.drop("lost");  // a reconnect is scheduled
    // While a reconnect is waiting both are on: the user can connect at once or call the reconnect
    // off.
    QCOMPARE(f.enabled(), QString("1111101"));
    f.click("ButtonDisconnect");
    QCOMPARE(f.enabled(), QString("1011101"));
    QVERIFY(f.window->isVisible());  // Disconnect leaves the window open
    // The clock is a fake, so a minute passes without any waiting and a reconnect still scheduled
    // would raise opens to 2.
    f.clock.advance(60000);
    QCOMPARE(f.console.opens, 1);  // and the reconnect is off
  }

  void disconnect_ends_the_session_it_started() {
    Fixture f;
    // The link is never accepted here, so Disconnect has to end a connection that is still being
    // opened.
    f.click("ButtonConnect");
    f.window->open();
    // Counted from here, because closes made earlier are not what this test is about.
    const int closedBefore = f.console.closes;
    f.click("ButtonDisconnect");
    QCOMPARE(f.console.closes, closedBefore + 1);
    QVERIFY(f.program->session.controls().StartButton);
    QCOMPARE(f.enabled(), QString("1011101"));
  }

  void escape_and_exit_close_without_connecting() {
    Fixture f;
    // Escape and the Exit button are separate ways out, and both have to give the result Exit.
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(ui::FavoritesWindow::Exit));
    f.window->open();
    f.click("ButtonCancel");
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(ui::FavoritesWindow::Exit));
    QCOMPARE(f.console.opens, 0);
  }

  void the_list_and_its_selection_survive_a_save_and_a_load() {
    Fixture f;
    f.click("ButtonNew");
    f.typeDetails("Home", "game.example.org", "28000", "secret");
    f.window->serverDetails()->okButton()->click();
    // Home was appended at row 3 and selected, so this puts it at row 2, between s2 and s3.
    f.click("ButtonMoveUp");
    f.window->reject();
    const std::vector<config::FavoritesRecord> before = f.program->settings().favorites;
    // An empty optional means that shutting down reported no error; without this check a failed
    // save would look like a failed load.
    QCOMPARE(f.program->shutDown().error, std::optional<std::string>());

    // A second program starts from what the first one saved, so the checks below read values that
    // went through the file.
    f.startProgram();
    QVERIFY(f.program->settings().favorites == before);
    QCOMPARE(f.names(), QStringList({"s1", "s2", "Home", "s3"}));
    QCOMPARE(f.shownLines(), f.favoriteLines());
    QCOMPARE(f.window->list()->currentRow(), 2);
    f.click("ButtonEdit");
    // The password has to come back readable, not just the fields that the line shows.
    QCOMPARE(f.window->serverDetails()->passwordField()->text(), QString("secret"));
  }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it
// or the program will not link.
QTEST_MAIN(FavoritesWindowTest)
#include "favorites_window_test.moc"
