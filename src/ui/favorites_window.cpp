/*
 * Shows the favourites list as a modal dialog with the lines at the left and a column of buttons
 * beside them. Clicks go to the list model's handlers, and the model answers through two callbacks
 * that redraw the lines and the button states. The callbacks are set when the dialog shows and
 * cleared when it hides. New and Edit copy the model's details into a second dialog, whose
 * acceptance brings them back.
 */
#include "ui/favorites_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/server_details_dialog.h"
#include "ui/text_decoding.h"

namespace ui {
namespace {

// A list line is this many characters wide (config::favoriteLine).
constexpr int kLineWidth = 71;

}  // namespace

FavoritesWindow::FavoritesWindow(app::Program& program, QWidget* parent)
    : QDialog(parent),
      favorites_(program.favorites),
      list_(new QListWidget(this)),
      details_(new ServerDetailsDialog(this)) {
  setObjectName("TFormFavs");
  setWindowTitle("Favorites");
  setModal(true);

  list_->setObjectName("ListBoxFav");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Room for a full line plus the scroll bar and both frame edges: at 8 pixels a character the
  // text alone takes 71 * 8 = 568 pixels.
  list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString(kLineWidth, 'M')) +
                         list_->verticalScrollBar()->sizeHint().width() +
                         2 * list_->frameWidth() + 8);
  connect(list_, &QListWidget::currentRowChanged, this, &FavoritesWindow::lineChosen);
  connect(list_, &QListWidget::itemDoubleClicked, this, &FavoritesWindow::lineDoubleClicked);

  QPushButton* connectButton = addButton("ButtonConnect", "&Connect");
  connectButton->setDefault(true);
  QPushButton* disconnectButton = addButton("ButtonDisconnect", "D&isconnect");
  QPushButton* newButton = addButton("ButtonNew", "&New");
  QPushButton* editButton = addButton("ButtonEdit", "&Edit");
  QPushButton* deleteButton = addButton("ButtonDelete", "&Delete");
  QPushButton* upButton = addButton("ButtonMoveUp", "Move Up");
  QPushButton* downButton = addButton("ButtonMoveDown", "Move Down");
  QPushButton* exitButton = addButton("ButtonCancel", "Exit");

  connect(connectButton, &QPushButton::clicked, this, &FavoritesWindow::connectClicked);
  connect(disconnectButton, &QPushButton::clicked, this,
          [this] { favorites_.ButtonDisconnectClick(); });
  connect(newButton, &QPushButton::clicked, this, &FavoritesWindow::newClicked);
  connect(editButton, &QPushButton::clicked, this, &FavoritesWindow::editClicked);
  connect(deleteButton, &QPushButton::clicked, this, [this] { favorites_.ButtonDeleteClick(); });
  connect(upButton, &QPushButton::clicked, this, [this] { favorites_.ButtonMoveUpClick(); });
  connect(downButton, &QPushButton::clicked, this, [this] { favorites_.ButtonMoveDownClick(); });
  // Escape rejects the dialog too, so Exit and Escape close it the same way.
  connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(details_, &QDialog::accepted, this, &FavoritesWindow::detailsAccepted);

  auto* column = new QVBoxLayout;
  for (QPushButton* button : buttons_) {
    // The stretch in front of Exit pushes it to the bottom, away from the buttons that act on the
    // list.
    if (button == exitButton) column->addStretch();
    column->addWidget(button);
  }
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(column);
  resize(sizeHint().width(), 360);
}

FavoritesWindow::~FavoritesWindow() {
  // Both callbacks capture this, so one left set would call into a destroyed window.
  favorites_.listChanged = nullptr;
  favorites_.buttonsChanged = nullptr;
}

// The name is the key for button(), and the order of the calls is the order of the buttons in the
// column.
QPushButton* FavoritesWindow::addButton(const char* name, const char* caption) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  buttons_.push_back(button);
  return button;
}

QPushButton* FavoritesWindow::button(const QString& name) const {
  for (QPushButton* button : buttons_) {
    if (button->objectName() == name) return button;
  }
  // showButtons() uses the result unchecked, so the names there must match those given to
  // addButton().
  return nullptr;
}

void FavoritesWindow::showEvent(QShowEvent* event) {
  favorites_.listChanged = [this] { showLines(); };
  favorites_.buttonsChanged = [this](const config::FavoritesButtons&) { showButtons(); };
  // The callbacks are in place before FormShow() so that its changes are seen; the two calls after
  // it fill the window even when it reports none.
  favorites_.FormShow();
  showLines();
  showButtons();
  QDialog::showEvent(event);
}

void FavoritesWindow::hideEvent(QHideEvent* event) {
  favorites_.listChanged = nullptr;
  favorites_.buttonsChanged = nullptr;
  QDialog::hideEvent(event);
}

void FavoritesWindow::showLines() {
  // Clearing the list and setting its row both emit currentRowChanged; the flag keeps lineChosen()
  // from passing those back to the model as clicks.
  showingLines_ = true;
  // When only the selection moved, the items stay and just the current row is set.
  if (favorites_.lines() != shownLines_) {
    shownLines_ = favorites_.lines();
    list_->clear();
    for (const std::string& line : shownLines_) list_->addItem(shownText(line));
  }
  const int selected = favorites_.selectedLine();
  list_->setCurrentRow(selected);
  if (selected < 0) list_->clearSelection();
  showingLines_ = false;
}

void FavoritesWindow::showButtons() {
  const config::FavoritesButtons& enabled = favorites_.buttons();
  button("ButtonConnect")->setEnabled(enabled.ButtonConnect);
  button("ButtonDisconnect")->setEnabled(enabled.ButtonDisconnect);
  button("ButtonNew")->setEnabled(enabled.ButtonNew);
  button("ButtonEdit")->setEnabled(enabled.ButtonEdit);
  button("ButtonDelete")->setEnabled(enabled.ButtonDelete);
  button("ButtonMoveUp")->setEnabled(enabled.ButtonMoveUp);
  button("ButtonMoveDown")->setEnabled(enabled.ButtonMoveDown);
}

void FavoritesWindow::lineChosen(int row) {
  // A row the model set itself is no choice of the user's.
  if (!showingLines_) favorites_.ListBoxFavClick(row);
}

void FavoritesWindow::newClicked() {
  if (!favorites_.buttons().ButtonNew) return;
  // Comes before setDetails(), which fills the dialog from what this click leaves in
  // favorites_.details.
  favorites_.ButtonNewClick();
  details_->setDetails(favorites_.details);
  details_->open();
}

void FavoritesWindow::editClicked() {
  if (!favorites_.buttons().ButtonEdit) return;
  favorites_.ButtonEditClick();
  details_->setDetails(favorites_.details);
  // open() returns at once; the edited details arrive later in detailsAccepted(), and a cancelled
  // dialog hands nothing back.
  details_->open();
}

void FavoritesWindow::detailsAccepted() {
  // ServerDetailsOk() takes no argument, so the edited details must be in the model before it
  // runs.
  favorites_.details = details_->details();
  favorites_.ServerDetailsOk();
}

void FavoritesWindow::connectClicked() {
  // A false result leaves the dialog open with its selection for another try.
  if (favorites_.ButtonConnectClick()) done(Connect);
}

void FavoritesWindow::lineDoubleClicked() {
  if (favorites_.ListBoxFavDblClick()) done(Connect);
}

}  // namespace ui
