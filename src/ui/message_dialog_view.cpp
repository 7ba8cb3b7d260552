/*
 * Moves a message between the program's messageDialog and the input widgets, and hands it over for
 * sending. Each opening runs load(), which overwrites the widgets from the shared fields, and both
 * sending and closing run store(), which writes them back. send() must store first because the
 * player administration is given those shared fields, not the widgets, and its answer decides
 * whether the dialog closes.
 */
#include "ui/message_dialog_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "ui/text_decoding.h"

namespace ui {

MessageDialogView::MessageDialogView(app::Program& program, QWidget* parent)
    : QDialog(parent),
      program_(program),
      text_(new QLineEdit(this)),
      center_(new QRadioButton(QStringLiteral("Center"))),
      bottom_(new QRadioButton(QStringLiteral("Bottom"))),
      seconds_(new QLineEdit(this)),
      refusal_(new QLabel(this)),
      send_(new QPushButton(QStringLiteral("&Send"), this)),
      cancel_(new QPushButton(QStringLiteral("&Cancel"), this)) {
  setObjectName(QStringLiteral("FormMessage"));
  setWindowTitle(QStringLiteral("Message"));
  text_->setObjectName(QStringLiteral("EditMessage"));
  seconds_->setObjectName(QStringLiteral("EditSeconds"));
  refusal_->setObjectName(QStringLiteral("LabelRefusal"));
  send_->setObjectName(QStringLiteral("ButtonSend"));
  cancel_->setObjectName(QStringLiteral("ButtonCancel"));

  auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
  alignment->setObjectName(QStringLiteral("RadioGroupAlignment"));
  auto* choices = new QVBoxLayout(alignment);
  // The radio buttons were made without a parent; adding them to the group box's layout makes the
  // box their parent. Sharing it also makes them exclude each other, so checking one clears the
  // other.
  choices->addWidget(center_);
  choices->addWidget(bottom_);

  auto* secondsLabel = new QLabel(QStringLiteral("Seconds"), this);
  secondsLabel->setBuddy(seconds_);
  auto* secondsRow = new QHBoxLayout;
  secondsRow->addWidget(secondsLabel);
  secondsRow->addWidget(seconds_);
  secondsRow->addStretch();

  QPalette warning = refusal_->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  refusal_->setPalette(warning);
  refusal_->setWordWrap(true);
  refusal_->hide();

  send_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(send_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(alignment);
  layout->addLayout(secondsRow);
  layout->addWidget(refusal_);
  layout->addLayout(buttons);

  connect(send_, &QPushButton::clicked, this, &MessageDialogView::send);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  load();
}

// The audience has to be set before the dialog is used, since send() picks the recipient from it.
// Loading again also drops a refusal left from the previous use.
void MessageDialogView::openFor(Audience audience) {
  audience_ = audience;
  load();
  setWindowModality(Qt::ApplicationModal);
  show();
  text_->setFocus();
  text_->selectAll();
}

void MessageDialogView::load() {
  const admin::MessageDialog& fields = program_.messageDialog;
  text_->setText(shownText(fields.text));
  (fields.center ? center_ : bottom_)->setChecked(true);
  seconds_->setText(shownText(fields.seconds));
  refusal_->clear();
  refusal_->hide();
}

void MessageDialogView::store() {
  admin::MessageDialog& fields = program_.messageDialog;
  fields.text = text_->text().toStdString();
  fields.center = center_->isChecked();
  fields.seconds = seconds_->text().toStdString();
}

void MessageDialogView::send() {
  store();
  admin::PlayerAdmin& admin = program_.playerAdmin;
  // An empty optional means the message was accepted; a value is the reason for refusing it. A
  // reason "x" is shown as "Not sent: x", and the early return leaves the typed text in place for
  // another try.
  const std::optional<std::string> refused = audience_ == Audience::All
                                                 ? admin.MessageToAll(program_.messageDialog)
                                                 : admin.MessageToPlayer(program_.messageDialog);
  if (refused) {
    refusal_->setText(QStringLiteral("Not sent: ") + QString::fromStdString(*refused));
    refusal_->show();
    return;
  }
  accept();
}

// accept() and reject() both end here, so cancelling keeps the edits too. After a successful send
// the same widget values are stored a second time.
void MessageDialogView::done(int result) {
  store();
  QDialog::done(result);
}

}  // namespace ui
