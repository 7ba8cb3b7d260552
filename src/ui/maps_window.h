// The "Available Maps" window: the server's mission types, the maps of the type clicked and
// their count, from the program's mission catalogue. A double click on a map changes the
// server to it (the three commands of Program::changeMission, at the queue's pace) and closes
// the window. It only shows the catalogue and forwards the clicks.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/program.h"

namespace ui {

class MapsWindow final : public QDialog {
  Q_OBJECT

 public:
  // parent: the main window, on which the window is centred each time it opens.
  explicit MapsWindow(app::Program& program, QWidget* parent = nullptr);

  static constexpr int kWidth = 440;
  static constexpr int kHeight = 300;

  QListWidget* types() const { return types_; }
  QListWidget* maps() const { return maps_; }
  QLabel* mapCount() const { return mapCount_; }
  QPushButton* exitButton() const { return exit_; }

 public slots:
  // Both fill the window from the catalogue and centre it on its parent first: exec() shows
  // it modally and returns when it closes; open() shows it modally and returns at once.
  int exec() override;
  void open() override;

  // The type list's click: the maps of the selected type and their count. The map list's
  // double click: the change to the selected map of the selected type, and the window closes.
  // Each does nothing while its list, or for the double click either list, has no selection.
  void ListBoxTypesClick();
  void ListBoxMapsDblClick();

 private:
  // The type list from the catalogue, the type chosen before still chosen if the catalogue
  // still holds it (its maps read again), the map list and the label as the catalogue has them.
  void fill();
  void showMaps();
  void centreOnParent();
  int selectedRow(const QListWidget& list) const;

  app::Program& program_;
  QListWidget* types_;
  QListWidget* maps_;
  QLabel* mapCount_;
  QPushButton* exit_;
};

}  // namespace ui
