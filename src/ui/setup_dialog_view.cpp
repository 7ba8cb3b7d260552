/*
 * Shows the setup model in a modal dialog of three pages and passes each edit to it at once, so
 * there is nothing to confirm and "&Exit" just closes. The page builders create the widgets
 * through textField() and checkBox(), which also connect them and record them in texts_ and
 * checks_ under their enum value. loadFields() and updateControls() go through those arrays, so
 * they can run only once the pages exist. Values flow back from the model at each showing and
 * after the actions that may change them.
 */
#include "ui/setup_dialog_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/text_decoding.h"
#include "ui/window_placement.h"

namespace ui {
namespace {

using config::SetupCheck;
using config::SetupText;

// Passwords show every character as "X", whatever the style would draw.
constexpr char kPasswordStyle[] = "QLineEdit { lineedit-password-character: 88; }";

QLabel* label(const char* text, QWidget* buddy = nullptr) {
  auto* shown = new QLabel(QString::fromUtf8(text));
  if (buddy) shown->setBuddy(buddy);
  return shown;
}

// A field between two words, as "Delay [ ] seconds".
QWidget* between(const char* before, QWidget* field, const char* after) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label(before, field));
  layout->addWidget(field);
  // A null after ends the row with the field, as in "Min chars / line".
  if (after) layout->addWidget(label(after));
  // Takes the spare width, so that the field stays next to its words when the row is wider than
  // they need.
  layout->addStretch();
  return row;
}

QGroupBox* group(const char* name, const char* title) {
  auto* box = new QGroupBox(QString::fromUtf8(title));
  box->setObjectName(name);
  return box;
}

}  // namespace

SetupDialogView::SetupDialogView(app::Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      program_(program),
      setup_(program.setup) {
  setObjectName("TFormSettings");
  setWindowTitle("Setup");
  setModal(true);

  // The pages and their widgets are created without a parent; the tabs and layouts take them over
  // as they are added, so the dialog ends up owning the whole tree.
  pages_ = new QTabWidget;
  pages_->setObjectName("PageControl");
  pages_->addTab(tribesPage(), "Tribes 2 Server");
  pages_->addTab(ircPage(), "IRC");
  pages_->addTab(connectionPage(), "Connection");
  pages_->setCurrentIndex(0);

  QPushButton* exit = button("ButtonExit", "&Exit");
  // Enter in a text field presses this button and closes the dialog. What was typed has reached
  // the model by then, so closing this way discards nothing.
  exit->setDefault(true);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  // A border that cannot be resized: the dialog is as large as its pages need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Applies the size constraint now instead of at the first showing, so that the dialog has its
  // size when openAtStoredPosition() places it.
  layout->activate();

  // The errors of resolving, joining and parting go through this function, so assigning another
  // one redirects them. The default is a message box, which blocks until it is closed.
  errorShown = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  loadFields();
  updateControls();
}

QWidget* SetupDialogView::tribesPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheetTFC");

  QGroupBox* report = group("FilterBox", "Report");
  auto* reportLayout = new QVBoxLayout(report);
  // The rows stand in the order shown on the page. A new filter needs a SetupCheck value and a row
  // here; the loop below creates, connects and registers its box.
  const struct {
    SetupCheck box;
    const char* name;
    const char* caption;
  } filters[] = {
      {SetupCheck::EnemyKills, "EnemyKills", "Enemy Kills"},
      {SetupCheck::TeamKills, "TeamKills", "Team Kills"},
      {SetupCheck::SelfKills, "SelfKills", "Selfkills"},
      {SetupCheck::EnvKills, "EnvKills", "Env. Kills"},
      {SetupCheck::TeamChanges, "TeamChanges", "Team-Joins"},
      {SetupCheck::Generator, "Generator", "Generator"},
      {SetupCheck::FlagMessages, "FlagMessages", "Flag Messages"},
      {SetupCheck::PublicChatter, "PublicChatter", "Public Chatter"},
      {SetupCheck::TeamChatter, "TeamChatter", "Team Chatter"},
      {SetupCheck::WavChatter, "WavChatter", "Wav Chatter"},
      {SetupCheck::JoinsDisc, "JoinsDisc", "Joins/Disc."},
      {SetupCheck::Sounds, "Sounds", "Sounds"},
  };
  for (const auto& filter : filters) {
    reportLayout->addWidget(checkBox(filter.box, filter.name, filter.caption));
  }
  QLineEdit* minutes = textField(SetupText::EditMinutes, "EditMinutes");
  minutes->setMaximumWidth(40);
  reportLayout->addWidget(between("Display time every", minutes, "minute(s)"));
  reportLayout->addWidget(checkBox(SetupCheck::SetTopic, "SetTopic", "Set topic"));
  reportLayout->addStretch();

  QGroupBox* server = group("GroupBox1", "Tribes 2 Server");
  auto* grid = new QGridLayout(server);
  QLineEdit* host = textField(SetupText::ServerEdit, "ServerEdit");
  QLineEdit* port = textField(SetupText::RconPortEdit, "RconPortEdit");
  QLineEdit* password = textField(SetupText::RconPasswordEdit, "RconPasswordEdit");
  password->setEchoMode(QLineEdit::Password);
  password->setStyleSheet(kPasswordStyle);
  QLineEdit* delay = textField(SetupText::T2ReconnectDelayEdit, "T2ReconnectDelayEdit");
  delay->setMaximumWidth(40);

  myIpBox_ = new QComboBox;
  myIpBox_->setObjectName("MyIpBox");
  myIpBox_->setEditable(true);
  // The list is the model's: a typed address is the text, not a new entry.
  myIpBox_->setInsertPolicy(QComboBox::NoInsert);
  // This box is not made by textField(), so it needs its own connections: textEdited for typing
  // and activated for a choice from the list. Both are emitted for user actions only, so
  // loadAddresses() can fill the box without writing to the model.
  connect(myIpBox_->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { typed(SetupText::MyIpBox, text); });
  connect(myIpBox_, &QComboBox::activated, this,
          [this](int index) { typed(SetupText::MyIpBox, myIpBox_->itemText(index)); });

  resolveButton_ = button("ResolveButton", "&Resolve IP");
  connect(resolveButton_, &QPushButton::clicked, this, &SetupDialogView::resolveIp);

  grid->addWidget(label("Host", host), 0, 0);
  grid->addWidget(host, 0, 1);
  grid->addWidget(label("Port", port), 1, 0);
  grid->addWidget(port, 1, 1);
  grid->addWidget(label("Admin Password", password), 2, 0);
  grid->addWidget(password, 2, 1);
  grid->addWidget(
      checkBox(SetupCheck::T2Reconnect, "T2Reconnect", "Reconnect to T2 server on disconnect"), 3,
      0, 1, 2);
  grid->addWidget(between("Delay", delay, "seconds"), 4, 0, 1, 2);
  grid->addWidget(label("My IP", myIpBox_), 5, 0);
  grid->addWidget(myIpBox_, 5, 1);
  grid->addWidget(
      checkBox(SetupCheck::CheckBoxAutoResolve, "CheckBoxAutoResolve", "Resolve on Startup"), 6,
      0, 1, 2);
  grid->addWidget(resolveButton_, 7, 1, Qt::AlignRight);
  // Row 8 is empty and takes the spare height, which keeps rows 0 to 7 together at the top.
  grid->setRowStretch(8, 1);

  auto* layout = new QHBoxLayout(page);
  layout->addWidget(report);
  layout->addWidget(server);
  return page;
}

QWidget* SetupDialogView::ircPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheetIRC");

  QGroupBox* server = group("grpServer", "IRC Server ");
  auto* grid = new QGridLayout(server);
  QLineEdit* host = textField(SetupText::IrcServerEdit, "IrcServerEdit");
  QLineEdit* port = textField(SetupText::IrcServerPortEdit, "IrcServerPortEdit");
  QLineEdit* nick = textField(SetupText::NickEdit, "NickEdit");
  QLineEdit* altNick = textField(SetupText::AltNickEdit, "AltNickEdit");
  QLineEdit* delay = textField(SetupText::ReconnectDelayEdit, "ReconnectDelayEdit");
  delay->setMaximumWidth(40);
  QLineEdit* minChars = textField(SetupText::MinCharsEdit, "MinCharsEdit");
  minChars->setMaximumWidth(40);
  grid->addWidget(label("IRC Server", host), 0, 0);
  // Spans two columns because the row of nicks below puts two fields side by side.
  grid->addWidget(host, 0, 1, 1, 2);
  grid->addWidget(label("Port", port), 1, 0);
  grid->addWidget(port, 1, 1);
  grid->addWidget(label("Nick/Alt Nick", nick), 2, 0);
  grid->addWidget(nick, 2, 1);
  grid->addWidget(altNick, 2, 2);
  grid->addWidget(checkBox(SetupCheck::IrcReconnect, "IrcReconnect", "Auto Reconnect"), 3, 0, 1,
                  3);
  grid->addWidget(between("Delay", delay, "seconds"), 4, 0, 1, 3);
  grid->addWidget(between("Min chars / line", minChars, nullptr), 5, 0, 1, 3);

  QGroupBox* channel = group("grpChannel", " Channel ");
  auto* channelGrid = new QGridLayout(channel);
  QLineEdit* name = textField(SetupText::ChannelEdit, "ChannelEdit");
  QLineEdit* key = textField(SetupText::ChannelKeyEdit, "ChannelKeyEdit");
  key->setEchoMode(QLineEdit::Password);
  key->setStyleSheet(kPasswordStyle);
  QLineEdit* joinDelay = textField(SetupText::AutoJoinDelayEdit, "AutoJoinDelayEdit");
  joinDelay->setMaximumWidth(40);
  joinButton_ = button("btnJoin", "&Join");
  partButton_ = button("btnPart", "P&art");
  connect(joinButton_, &QPushButton::clicked, this, [this] { joinOrPart(true); });
  connect(partButton_, &QPushButton::clicked, this, [this] { joinOrPart(false); });
  channelGrid->addWidget(label("Name", name), 0, 0);
  channelGrid->addWidget(name, 0, 1);
  channelGrid->addWidget(joinButton_, 0, 2);
  channelGrid->addWidget(partButton_, 0, 3);
  channelGrid->addWidget(label("Key", key), 1, 0);
  channelGrid->addWidget(key, 1, 1);
  channelGrid->addWidget(checkBox(SetupCheck::AutoJoin, "AutoJoin", "Auto-Join Channel"), 2, 0,
                         1, 2);
  // Starts in column 2, under the two buttons, so that the delay shares a row with the box for
  // joining automatically.
  channelGrid->addWidget(between("Delay", joinDelay, nullptr), 2, 2, 1, 2);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(server);
  layout->addWidget(channel);
  layout->addStretch();
  return page;
}

// As on the other pages, the helper calls carry all the wiring: a further setting needs its enum
// value, one textField() or checkBox() call and a place in a layout.
QWidget* SetupDialogView::connectionPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheetConnection");

  QGroupBox* secure = group("grpSecure", "IRC Login");
  auto* grid = new QGridLayout(secure);
  QLineEdit* user = textField(SetupText::IrcSaslUserEdit, "IrcSaslUserEdit");
  QLineEdit* password = textField(SetupText::IrcSaslPasswordEdit, "IrcSaslPasswordEdit");
  password->setEchoMode(QLineEdit::Password);
  password->setStyleSheet(kPasswordStyle);
  grid->addWidget(checkBox(SetupCheck::IrcSsl, "IrcSsl", "Connect over TLS"), 0, 0, 1, 2);
  grid->addWidget(
      checkBox(SetupCheck::IrcSslVerify, "IrcSslVerify", "Verify the server's certificate"), 1, 0,
      1, 2);
  grid->addWidget(label("SASL Account", user), 2, 0);
  grid->addWidget(user, 2, 1);
  grid->addWidget(label("SASL Password", password), 3, 0);
  grid->addWidget(password, 3, 1);

  QGroupBox* start = group("grpStartUp", "At Start-up");
  auto* startLayout = new QVBoxLayout(start);
  startLayout->addWidget(checkBox(SetupCheck::IrcAutoConnect, "IrcAutoConnect", "Connect to IRC"));
  startLayout->addWidget(
      checkBox(SetupCheck::T2AutoConnect, "T2AutoConnect", "Connect to T2 server"));

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(secure);
  layout->addWidget(start);
  layout->addStretch();
  return page;
}

// Call this once for each field. A second call would replace the pointer in texts_, and
// loadFields() would no longer update the first widget.
QLineEdit* SetupDialogView::textField(SetupText field, const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  texts_[std::size_t(field)] = edit;
  // Only what the user types is written: a field loaded from a setting leaves it as it is.
  connect(edit, &QLineEdit::textEdited, this,
          [this, field](const QString& text) { typed(field, text); });
  // Only these two fields go through eventFilter(), which therefore need not ask which field was
  // clicked.
  if (field == SetupText::EditMinutes || field == SetupText::MinCharsEdit) {
    edit->installEventFilter(this);
  }
  return edit;
}

QCheckBox* SetupDialogView::checkBox(SetupCheck box, const char* name, const char* caption) {
  auto* check = new QCheckBox(QString::fromUtf8(caption));
  check->setObjectName(name);
  checks_[std::size_t(box)] = check;
  // Uses clicked and not toggled, because setChecked() in loadFields() would emit toggled and
  // write the loaded value straight back.
  connect(check, &QCheckBox::clicked, this,
          [this, box](bool checked) { setup_.setChecked(box, checked); });
  return check;
}

QPushButton* SetupDialogView::button(const char* name, const char* caption) {
  auto* pushButton = new QPushButton(QString::fromUtf8(caption));
  pushButton->setObjectName(name);
  // Enter belongs to "&Exit".
  pushButton->setAutoDefault(false);
  return pushButton;
}

// The position is applied while the dialog is still hidden, so it does not jump on the screen.
// show() returns at once, although the modal dialog blocks input to the program's other windows;
// it also triggers showEvent(), which loads the current values.
void SetupDialogView::openAtStoredPosition() {
  applySetupDialogPosition(*this, program_.settings().winSetup);
  show();
}

// Copies the program's current action states to the widgets. The dialog calls this when it is
// constructed and at each showing, so a change of state while it is open needs another call from
// outside.
void SetupDialogView::updateControls() {
  const app::MainWindowActions& actions = program_.mainWindow.actions();
  joinButton_->setEnabled(actions.btnJoin);
  partButton_->setEnabled(actions.btnPart);
  // The casts give the braced list a single element type, which cannot be deduced from a mix of
  // pointer types. These five widgets are switched together by one flag; the other fields stay
  // editable.
  for (QWidget* field : {static_cast<QWidget*>(texts_[std::size_t(SetupText::ServerEdit)]),
                         static_cast<QWidget*>(texts_[std::size_t(SetupText::RconPortEdit)]),
                         static_cast<QWidget*>(myIpBox_), static_cast<QWidget*>(resolveButton_),
                         static_cast<QWidget*>(
                             checks_[std::size_t(SetupCheck::CheckBoxAutoResolve)])}) {
    field->setEnabled(actions.ConnectionSettings);
  }
}

// Exit, Escape and the window's close button all arrive here through reject(), so the position is
// stored whichever way the dialog is closed. It is read before the base class hides the window.
void SetupDialogView::done(int result) {
  program_.settings().winSetup = childGeometry(*this);
  QDialog::done(result);
}

void SetupDialogView::showEvent(QShowEvent* event) {
  // Other windows change some settings between openings (a favourite's host and port).
  loadFields();
  updateControls();
  QDialog::showEvent(event);
}

bool SetupDialogView::eventFilter(QObject* watched, QEvent* event) {
  // A click in the minutes or minimum characters field selects all of it, ready to retype.
  if (event->type() == QEvent::MouseButtonRelease) {
    // Waits for the release because the press places the cursor and would clear a selection made
    // earlier. A part selected by dragging is replaced by the whole text too. The event itself
    // still goes on to the field.
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
  }
  return QDialog::eventFilter(watched, event);
}

// Both loops turn an index into an enum value, so the values of SetupText and SetupCheck must run
// from 0 without gaps, in step with the arrays.
void SetupDialogView::loadFields() {
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    // The slot of MyIpBox stays null, since that setting is edited in a combo box; loadAddresses()
    // fills it instead.
    if (texts_[i]) texts_[i]->setText(shownText(setup_.text(SetupText(i))));
  }
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    // There is no null test here, so each SetupCheck value must have been given its box by one of
    // the pages.
    checks_[i]->setChecked(setup_.checked(SetupCheck(i)));
  }
  loadAddresses();
}

// The stored text has to be set last. Adding the first item to an empty combo box makes it current
// and puts it in the edit line, so in another order the box would show the list's first address
// instead of the setting.
void SetupDialogView::loadAddresses() {
  myIpBox_->clear();
  for (const std::string& address : setup_.MyIpBoxItems()) myIpBox_->addItem(shownText(address));
  myIpBox_->setEditText(shownText(setup_.text(SetupText::MyIpBox)));
}

// The model gets the text first, since its key handlers take no argument and work on what it
// holds. When EditMinutesKeyUp() returns true, the field is loaded again from the model and
// selected, ready for another number. That setText() does not emit textEdited, so this method is
// not entered again.
void SetupDialogView::typed(SetupText field, const QString& text) {
  setup_.setText(field, text.toStdString());
  if (field == SetupText::EditMinutes && setup_.EditMinutesKeyUp()) {
    QLineEdit* edit = texts_[std::size_t(field)];
    edit->setText(shownText(setup_.text(field)));
    edit->selectAll();
  } else if (field == SetupText::MinCharsEdit) {
    setup_.MinCharsEditKeyUp();
  }
}

// The address box is refreshed on failure as well, and before the error is shown, so that it is up
// to date behind a blocking message box.
void SetupDialogView::resolveIp() {
  const std::optional<std::string> error = setup_.ResolveButtonClick();
  loadAddresses();
  if (error) showError(*error);
}

// Serves both buttons. The model already has the name and key from typed(), so nothing is passed
// to it here; the name is written back to the field whether or not the action succeeded, and an
// error is shown last.
void SetupDialogView::joinOrPart(bool join) {
  const std::optional<std::string> error = join ? setup_.btnJoinClick() : setup_.btnPartClick();
  // The model put "#" in front of the name.
  texts_[std::size_t(SetupText::ChannelEdit)]->setText(
      shownText(setup_.text(SetupText::ChannelEdit)));
  if (error) showError(*error);
}

// When errorShown is empty the error is dropped without a message.
void SetupDialogView::showError(const std::string& text) {
  if (errorShown) errorShown(shownText(text));
}

}  // namespace ui
