#include "ui/console_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/text_decoding.h"

namespace ui {
namespace {

// Qt shows at most this many blocks; the display's own cap is lower, so it never bites.
constexpr int kBlockLimit = static_cast<int>(console::ConsoleDisplay::kLineCap) + 8;

}  // namespace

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
  display_->setMaximumBlockCount(kBlockLimit);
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
  connect(commandBox_, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { commands_.text = text.toStdString(); });

  for (std::size_t i = 0; i < model_.count(); ++i) {
    display_->appendPlainText(shownText(model_.line(i)));
  }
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
  const QSignalBlocker quiet(commandBox_);
  const QString text = commandBox_->currentText();
  commandBox_->clear();
  for (const std::string& command : commands_.history()) {
    commandBox_->addItem(QString::fromStdString(command));
  }
  commandBox_->setCurrentIndex(commands_.selected());
  commandBox_->setEditText(text);
}

void ConsoleWindow::lineAdded() {
  display_->appendPlainText(shownText(model_.lastLine()));
  // The display lets its oldest line go before a new one only at a line end; it may hold one
  // line more than the cap for a moment, and the view follows it exactly.
  while (display_->blockCount() > static_cast<int>(model_.count()) && model_.count() > 0) {
    firstLineDeleted();
  }
}

void ConsoleWindow::lastLineChanged() {
  QTextCursor cursor(display_->document()->lastBlock());
  cursor.select(QTextCursor::BlockUnderCursor);
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(shownText(model_.lastLine()));
}

void ConsoleWindow::firstLineDeleted() {
  if (display_->blockCount() == 1) return display_->clear();
  QTextCursor cursor(display_->document()->firstBlock());
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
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
