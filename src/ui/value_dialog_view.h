// "Value": the small modal dialog the server menu's "Custom" entries and the server password
// ask through. It shows the program's admin::ValueDialog and hands OK and Cancel to the server
// settings; the field's text lives in the model, so it carries over from one use to the next.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "admin/server_settings.h"

namespace ui {

class ValueDialogView : public QDialog {
  Q_OBJECT
 public:
  // parent: the window the dialog is centred over.
  explicit ValueDialogView(admin::ServerSettings& settings, QWidget* parent = nullptr);

  // Each prepares the model for its use and opens the dialog window-modal without waiting;
  // OK and Cancel finish the use.
  void openCustom(admin::CustomValue value);
  void openServerPassword();

  QLabel* label() const { return label_; }
  QLineEdit* field() const { return field_; }
  // Why the value was refused; hidden while there is nothing to say.
  QLabel* refusal() const { return refusal_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  void showModel();

  admin::ServerSettings& settings_;
  // What the open dialog asks for: a "Custom" entry's number or the server password.
  std::optional<admin::CustomValue> custom_;
  bool asksPassword_ = false;
  QLabel* label_;
  QLineEdit* field_;
  QLabel* refusal_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace ui
