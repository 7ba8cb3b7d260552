// The "Message" dialog of the player menus: the text, its alignment and how many seconds the
// server shows it. Its fields are the program's messageDialog, so they are kept between uses;
// "&Send" hands them to the player administration, which sends the message to the selected
// player or to everybody, or says why it did not: then the dialog shows why and stays open.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/program.h"

namespace ui {

class MessageDialogView final : public QDialog {
  Q_OBJECT

 public:
  enum class Audience { Player, All };

  explicit MessageDialogView(app::Program& program, QWidget* parent = nullptr);

  // Loads the fields, selects the whole text and shows the dialog modally; returns at once.
  void openFor(Audience audience);
  Audience audience() const { return audience_; }

  QLineEdit* text() const { return text_; }
  QRadioButton* center() const { return center_; }
  QRadioButton* bottom() const { return bottom_; }
  QLineEdit* seconds() const { return seconds_; }
  QPushButton* sendButton() const { return send_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Why the last "&Send" sent nothing; hidden while there is no such reason.
  QLabel* refusal() const { return refusal_; }

 public slots:
  // Stores the fields and sends; closes the dialog unless the message was refused.
  void send();
  // Every way of closing keeps what the fields hold.
  void done(int result) override;

 private:
  void load();
  void store();

  app::Program& program_;
  Audience audience_ = Audience::Player;
  QLineEdit* text_;
  QRadioButton* center_;
  QRadioButton* bottom_;
  QLineEdit* seconds_;
  QLabel* refusal_;
  QPushButton* send_;
  QPushButton* cancel_;
};

}  // namespace ui
