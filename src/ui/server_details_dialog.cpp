/*
 * Puts four line edits above OK and Cancel in a modal dialog and carries text between them and a
 * config::ServerDetails. setDetails() fills the fields and details() reads them back. The buttons
 * merely end the dialog as accepted or rejected, and the fields keep their text either way, so the
 * caller has to look at the result first.
 */
#include "ui/server_details_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/text_decoding.h"

namespace ui {
namespace {

QLineEdit* field(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

ServerDetailsDialog::ServerDetailsDialog(QWidget* parent)
    : QDialog(parent),
      name_(field("EditName", this)),
      host_(field("EditIP", this)),
      port_(field("EditPort", this)),
      password_(field("EditRcon", this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("Cancel", this)) {
  setObjectName("TFormServerDetails");
  setWindowTitle("Server Details");
  setModal(true);

  password_->setEchoMode(QLineEdit::Password);
  // Every character shows as an X, whatever the style would draw.
  password_->setStyleSheet("QLineEdit { lineedit-password-character: 88; }");

  ok_->setObjectName("ButtonOK");
  ok_->setDefault(true);
  cancel_->setObjectName("ButtonCancel");
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QFormLayout;
  fields->addRow("Server Name", name_);
  fields->addRow("IP Address", host_);
  fields->addRow("Port", port_);
  fields->addRow("Admin Password", password_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  // Room for 32 letters of the field's own font, so the width follows the font size.
  name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QString(32, 'n')));
}

void ServerDetailsDialog::setDetails(const config::ServerDetails& details) {
  name_->setText(shownText(details.EditName));
  host_->setText(shownText(details.EditIP));
  port_->setText(shownText(details.EditPort));
  password_->setText(shownText(details.EditRcon));
  name_->selectAll();
}

// The values must stand in the member order of ServerDetails. Nothing is trimmed or checked: an
// empty field gives an empty string, and the port stays text.
config::ServerDetails ServerDetailsDialog::details() const {
  return {name_->text().toStdString(), host_->text().toStdString(),
          port_->text().toStdString(), password_->text().toStdString()};
}

// Runs at each showing, so a dialog that is used again starts in the name field even if the focus
// was last on a button.
void ServerDetailsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  name_->selectAll();
  name_->setFocus();
}

}  // namespace ui
