// "Setup": the settings as three pages of fields. Each field is its setting in the program's
// Setup model, written at every keystroke or click; there is nothing to accept or cancel, and
// "&Exit" (Enter, Escape) only closes the dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "app/program.h"
#include "config/setup_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {

class SetupDialogView : public QDialog {
  Q_OBJECT
 public:
  explicit SetupDialogView(app::Program& program, QWidget* parent = nullptr);

  // Shows the dialog modal over the whole program at its stored position and returns at once;
  // the event loop goes on running the sessions meanwhile.
  void openAtStoredPosition();
  // The enabled state the sessions give the connection fields and Join and Part.
  void updateControls();

  // Stores the position the dialog closes at.
  void done(int result) override;

  // A failure of Resolve IP, Join or Part, in plain words; a warning box unless replaced.
  std::function<void(const QString& text)> errorShown;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* tribesPage();
  QWidget* ircPage();
  QWidget* connectionPage();
  QLineEdit* textField(config::SetupText field, const char* name);
  QCheckBox* checkBox(config::SetupCheck box, const char* name, const char* caption);
  QPushButton* button(const char* name, const char* caption);

  void loadFields();
  void loadAddresses();
  void typed(config::SetupText field, const QString& text);
  void resolveIp();
  void joinOrPart(bool join);
  void showError(const std::string& text);

  app::Program& program_;
  config::SetupDialog& setup_;
  QTabWidget* pages_ = nullptr;
  std::array<QLineEdit*, config::kSetupTextCount> texts_{};
  std::array<QCheckBox*, config::kSetupCheckCount> checks_{};
  QComboBox* myIpBox_ = nullptr;
  QPushButton* resolveButton_ = nullptr;
  QPushButton* joinButton_ = nullptr;
  QPushButton* partButton_ = nullptr;
};

}  // namespace ui
