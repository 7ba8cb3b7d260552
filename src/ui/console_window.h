// "Tribes 2 Server Connection": the console display, white on maroon, with its current line
// growing as text arrives, and the command box RconComboBox below it, yellow on black, whose
// Enter sends through the command queue and keeps the command in the drop-down list once.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>

#include "console/command_box.h"
#include "console/console_display.h"

namespace ui {

class ConsoleWindow : public QWidget {
  Q_OBJECT
 public:
  ConsoleWindow(const console::ConsoleDisplay& display, console::CommandBox& commands,
                QWidget* parent = nullptr);

  // The display's changes, as the program reports them; the view follows at the next turn of
  // the event loop.
  void lineAdded();
  void lastLineChanged();
  void firstLineDeleted();
  // Follows the session: the box takes commands only while a console session may.
  void setCommandsEnabled(bool enabled);

  QPlainTextEdit* display() const { return display_; }
  QComboBox* commandBox() const { return commandBox_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void enter();
  void showHistory();
  void scheduleSync();
  void sync();

  // What changed since the view last followed the display.
  struct Pending {
    std::size_t added = 0;
    std::size_t deleted = 0;
    bool lastChanged = false;
  };

  const console::ConsoleDisplay& model_;
  console::CommandBox& commands_;
  QPlainTextEdit* display_;
  QComboBox* commandBox_;
  Pending pending_;
  bool syncPending_ = false;
  std::size_t shownLines_ = 0;  // the display's lines the view shows, from its first
};

}  // namespace ui
