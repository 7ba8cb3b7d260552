// "IRC": the newest lines of the IRC window, white on black, and the command box below them,
// yellow on black, where Enter talks in the channel or sends a command typed by hand.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include "reporting/irc_window.h"

namespace ui {

class IrcWindowView : public QWidget {
  Q_OBJECT
 public:
  explicit IrcWindowView(reporting::IrcWindow& window, QWidget* parent = nullptr);

  // A line the window added, as shown; the view shows it at the next turn of the event loop.
  void lineAdded(const std::string& line);

  QPlainTextEdit* display() const { return memDisplay_; }
  QLineEdit* commandLine() const { return edtCommand_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void enter();
  void showWaiting();

  reporting::IrcWindow& window_;
  QPlainTextEdit* memDisplay_;
  QLineEdit* edtCommand_;
  QStringList waiting_;  // lines added since the view last showed them
};

}  // namespace ui
