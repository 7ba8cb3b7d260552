/*
 * Mirrors the console display into a read-only text view and ties an editable combo box to the
 * command box. Change notices only add to pending_ and schedule one zero-delay timer; sync() then
 * replays them on the document in a fixed order: deletions, the grown last line, new lines.
 * Between syncs shownLines_ tells which of the model's lines the view holds. Enter goes through
 * the event filter to enter(), which hands the text over and rebuilds the drop-down list.
 */
#include "ui/console_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/text_decoding.h"

namespace ui {

ConsoleWindow::ConsoleWindow(const console::ConsoleDisplay& display,
                             console::CommandBox& commands, QWidget* parent)
    : QWidget(parent),
      model_(display),
      commands_(commands),
      display_(new QPlainTextEdit(this)),
      commandBox_(new QComboBox(this)) {
  setWindowTitle("Tribes 2 Server Connection");
  display_->setObjectName("ServerDisplay");
  display_->setReadOnly(true);
  display_->setUndoRedoEnabled(false);
  display_->setLineWrapMode(QPlainTextEdit::NoWrap);
  display_->setToolTip("Right Click for Server Options");
  display_->setContextMenuPolicy(Qt::CustomContextMenu);
  display_->setStyleSheet("QPlainTextEdit { background: #800000; color: white; }");

  commandBox_->setObjectName("RconComboBox");
  commandBox_->setEditable(true);
  commandBox_->setInsertPolicy(QComboBox::NoInsert);
  commandBox_->setStyleSheet(
      "QComboBox, QComboBox QLineEdit { background: black; color: yellow; }");
  commandBox_->lineEdit()->setText(QString::fromStdString(commands_.text));
  commandBox_->lineEdit()->installEventFilter(this);
  connect(commandBox_->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { commands_.text = text.toStdString(); });
  // Picking a list entry changes the text without a textEdited signal, so commands_.text needs
  // this second connection to stay in step.
  connect(commandBox_, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { commands_.text = text.toStdString(); });

  // Shows what the model already holds: shownLines_ is still 0, so all its lines count as new.
  sync();
  resize(642, 328);
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == commandBox_->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      enter();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ConsoleWindow::enter() {
  commands_.text = commandBox_->currentText().toStdString();
  if (!commands_.enter()) return;
  showHistory();
}

void ConsoleWindow::showHistory() {
  // Clearing and refilling the box changes its current text; unblocked, those signals would
  // overwrite commands_.text.
  const QSignalBlocker quiet(commandBox_);
  const QString text = commandBox_->currentText();
  commandBox_->clear();
  for (const std::string& command : commands_.history()) {
    commandBox_->addItem(QString::fromStdString(command));
  }
  commandBox_->setCurrentIndex(commands_.selected());
  // Selecting an index puts that entry's text into the edit line, so the text kept from before
  // goes back last.
  commandBox_->setEditText(text);
}

// The display changes at every chunk the console sends, a thousand times a second on a busy
// server; the view is brought up to date once per turn of the event loop.
void ConsoleWindow::lineAdded() {
  ++pending_.added;
  scheduleSync();
}

void ConsoleWindow::lastLineChanged() {
  pending_.lastChanged = true;
  scheduleSync();
}

void ConsoleWindow::firstLineDeleted() {
  ++pending_.deleted;
  scheduleSync();
}

void ConsoleWindow::scheduleSync() {
  if (syncPending_) return;
  syncPending_ = true;
  QTimer::singleShot(0, this, &ConsoleWindow::sync);
}

void ConsoleWindow::sync() {
  syncPending_ = false;
  const Pending done = std::exchange(pending_, Pending{});
  // A reader who scrolled up to read is left there; otherwise the newest line stays in sight.
  QScrollBar& scroll = *display_->verticalScrollBar();
  // Has to be read before the edit, because added lines raise the maximum.
  const bool following = scroll.value() == scroll.maximum();
  QTextDocument& document = *display_->document();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  // The oldest lines that went; what stays of the view is then the model's first lines.
  const std::size_t gone = std::min(done.deleted, shownLines_);
  // Lines may come and go between two syncs: with 3 shown and 5 deleted, gone is 3 and the view
  // starts again from empty.
  shownLines_ -= gone;
  if (shownLines_ == 0) {
    document.clear();
    cursor = QTextCursor(&document);
  } else if (gone > 0) {
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(gone));
    cursor.removeSelectedText();
  }
  // Only the line that was last can have grown; lines added since came whole.
  if (shownLines_ > 0 && (done.lastChanged || done.added > 0)) {
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    // shownLines_ already has the deletions taken off: with 10 shown and 2 deleted, the old tenth
    // line is now at index 7.
    cursor.insertText(shownText(model_.line(shownLines_ - 1)));
  }
  cursor.movePosition(QTextCursor::End);
  for (std::size_t line = shownLines_; line < model_.count(); ++line) {
    if (line > 0) cursor.insertBlock();
    cursor.insertText(shownText(model_.line(line)));
  }
  shownLines_ = model_.count();
  cursor.endEditBlock();
  if (following) scroll.setValue(scroll.maximum());
}

void ConsoleWindow::setCommandsEnabled(bool enabled) {
  commandBox_->setEnabled(enabled);
}

void ConsoleWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int boxHeight = commandBox_->sizeHint().height();
  display_->setGeometry(0, 0, width(), height() - boxHeight);
  commandBox_->setGeometry(0, height() - boxHeight, width(), boxHeight);
}

}  // namespace ui
