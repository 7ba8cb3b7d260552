// "Favorites": the favourite servers window. It shows the program's favourites list in a
// fixed-pitch font so that its columns line up, takes every button's enabled state from the
// list, and hands each click to the list; New and Edit go through the "Server Details" dialog.
// Connect closes it with the result Connect once the list has started the console session (or
// ended the one still up, so that the next start goes to the chosen server).
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/program.h"

namespace ui {

class ServerDetailsDialog;

class FavoritesWindow : public QDialog {
  Q_OBJECT
 public:
  enum Result { Exit = QDialog::Rejected, Connect = QDialog::Accepted };

  explicit FavoritesWindow(app::Program& program, QWidget* parent = nullptr);
  ~FavoritesWindow() override;

  QListWidget* list() const { return list_; }
  // The buttons by their names: ButtonConnect, ButtonDisconnect, ButtonNew, ButtonEdit,
  // ButtonDelete, ButtonMoveUp, ButtonMoveDown, ButtonCancel.
  QPushButton* button(const QString& name) const;
  ServerDetailsDialog* serverDetails() const { return details_; }

 protected:
  // The list follows the model only while the window shows: opening builds the lines the first
  // time and reads them and the buttons afresh.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPushButton* addButton(const char* name, const char* caption);
  void showLines();
  void showButtons();
  void lineChosen(int row);
  void newClicked();
  void editClicked();
  void detailsAccepted();
  void connectClicked();
  void lineDoubleClicked();

  config::FavoritesList& favorites_;
  QListWidget* list_;
  ServerDetailsDialog* details_;
  std::vector<QPushButton*> buttons_;
  std::vector<std::string> shownLines_;
  bool showingLines_ = false;
};

}  // namespace ui
