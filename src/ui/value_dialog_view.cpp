/*
 * One dialog serves two questions, and custom_ and asksPassword_ record which of them is open, so
 * that OK and Cancel reach the right calls of the settings. Keystrokes go from the field into
 * settings_.dialog at once; showModel carries the model back into the widgets after the settings
 * have changed it. An opening therefore prepares the model first, then refreshes the widgets, then
 * shows the dialog.
 */
#include "ui/value_dialog_view.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace ui {

ValueDialogView::ValueDialogView(admin::ServerSettings& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      label_(new QLabel(this)),
      field_(new QLineEdit(this)),
      refusal_(new QLabel(this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("Cancel", this)) {
  setObjectName("FormValue");
  field_->setObjectName("EditValue");
  label_->setBuddy(field_);
  refusal_->setWordWrap(true);
  refusal_->hide();
  ok_->setDefault(true);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &ValueDialogView::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ValueDialogView::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(field_);
  layout->addWidget(refusal_);
  layout->addWidget(buttons);
  // The fixed size follows the layout, so the dialog grows when the refusal appears and shrinks
  // when it is hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // This also fires when showModel sets a different text, so field and model stay in step.
  connect(field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { settings_.dialog.text = text.toStdString(); });
  showModel();
}

void ValueDialogView::showModel() {
  const admin::ValueDialog& dialog = settings_.dialog;
  setWindowTitle(QString::fromStdString(dialog.caption));
  label_->setText(QString::fromStdString(dialog.label));
  field_->setEchoMode(dialog.masked ? QLineEdit::Password : QLineEdit::Normal);
  field_->setText(QString::fromStdString(dialog.text));
}

void ValueDialogView::openCustom(admin::CustomValue value) {
  custom_ = value;
  asksPassword_ = false;
  settings_.openCustom(value);
  refusal_->hide();
  showModel();
  // The last value is selected, so that typing replaces it and Enter sends it again.
  field_->selectAll();
  field_->setFocus();
  open();
}

void ValueDialogView::openServerPassword() {
  custom_.reset();
  asksPassword_ = true;
  settings_.openServerPassword();
  refusal_->hide();
  showModel();
  field_->setFocus();
  open();
}

void ValueDialogView::accept() {
  if (asksPassword_) {
    settings_.serverPasswordOk();
  } else if (custom_) {
    // A reason means a refusal: returning before QDialog::accept keeps the dialog open with the
    // input selected for retyping.
    if (const auto reason = settings_.customOk(*custom_)) {
      refusal_->setText(QString::fromStdString(*reason));
      refusal_->show();
      field_->selectAll();
      field_->setFocus();
      return;
    }
  }
  // The settings may have changed the text, as they do once a password is used, and the closed
  // dialog's field must not keep the old one.
  showModel();
  QDialog::accept();
}

void ValueDialogView::reject() {
  if (asksPassword_) settings_.serverPasswordCancel();
  showModel();
  QDialog::reject();
}

}  // namespace ui
