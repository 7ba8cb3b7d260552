#include "ui/irc_window_view.h"

#include <QFont>
#include <QTimer>
#include <utility>

#include "ui/text_decoding.h"

namespace ui {

IrcWindowView::IrcWindowView(reporting::IrcWindow& window, QWidget* parent)
    : QWidget(parent),
      window_(window),
      memDisplay_(new QPlainTextEdit(this)),
      edtCommand_(new QLineEdit(this)) {
  setWindowTitle("IRC");
  memDisplay_->setObjectName("memDisplay");
  memDisplay_->setReadOnly(true);
  memDisplay_->setUndoRedoEnabled(false);
  memDisplay_->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
  memDisplay_->setMaximumBlockCount(static_cast<int>(reporting::IrcWindow::kMaxLines));
  memDisplay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memDisplay_->setStyleSheet("QPlainTextEdit { background: black; color: white; }");
  edtCommand_->setObjectName("edtCommand");
  edtCommand_->setStyleSheet("QLineEdit { background: black; color: yellow; }");
  QFont small = font();
  small.setPointSize(8);
  memDisplay_->setFont(small);
  edtCommand_->setFont(small);
  connect(edtCommand_, &QLineEdit::returnPressed, this, &IrcWindowView::enter);

  for (const std::string& line : window_.lines()) memDisplay_->appendPlainText(shownText(line));
  resize(642, 328);
}

void IrcWindowView::lineAdded(const std::string& line) {
  // Every post is echoed here; on a busy match the lines are shown once per turn of the event
  // loop, in one edit. The document keeps as many lines as the window, so the oldest goes as
  // the window's does.
  waiting_.push_back(shownText(line));
  if (waiting_.size() == 1) QTimer::singleShot(0, this, &IrcWindowView::showWaiting);
}

void IrcWindowView::showWaiting() {
  const QStringList lines = std::exchange(waiting_, {});
  if (!lines.isEmpty()) memDisplay_->appendPlainText(lines.join('\n'));
}

void IrcWindowView::enter() {
  const QByteArray text = edtCommand_->text().toUtf8();
  if (window_.edtCommandKeyPress({text.constData(), static_cast<std::size_t>(text.size())})) {
    edtCommand_->clear();
  }
}

void IrcWindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The display fills the window but for a margin and the command line under it.
  const int displayHeight = std::max(height() - 40, 0);
  memDisplay_->setGeometry(8, 4, std::max(width() - 14, 0), displayHeight);
  edtCommand_->setGeometry(8, displayHeight + 10, std::max(width() - 14, 0),
                           edtCommand_->sizeHint().height());
}

}  // namespace ui
