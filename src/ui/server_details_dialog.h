// "Server Details": the four fields of one favourite, for the favourites window's New and Edit.
// It only holds what is typed; the favourites list decides what becomes of it.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "config/favorites_list.h"

namespace ui {

class ServerDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ServerDetailsDialog(QWidget* parent = nullptr);

  // The fields as the list prepared them; the name's text is selected, ready to be typed over.
  void setDetails(const config::ServerDetails& details);
  // The fields as typed; read once the dialog is accepted.
  config::ServerDetails details() const;

  QLineEdit* nameField() const { return name_; }
  QLineEdit* hostField() const { return host_; }
  QLineEdit* portField() const { return port_; }
  QLineEdit* passwordField() const { return password_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* name_;
  QLineEdit* host_;
  QLineEdit* port_;
  QLineEdit* password_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace ui
