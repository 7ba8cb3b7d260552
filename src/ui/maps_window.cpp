#include "ui/maps_window.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <string>
#include <vector>

#include "ui/text_decoding.h"

namespace ui {

MapsWindow::MapsWindow(app::Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      program_(program),
      types_(new QListWidget(this)),
      maps_(new QListWidget(this)),
      mapCount_(new QLabel(this)),
      exit_(new QPushButton(QStringLiteral("&Exit"), this)) {
  setObjectName(QStringLiteral("FormMaps"));
  setWindowTitle(QStringLiteral("Available Maps"));
  types_->setObjectName(QStringLiteral("ListBoxTypes"));
  maps_->setObjectName(QStringLiteral("ListBoxMaps"));
  mapCount_->setObjectName(QStringLiteral("LabelMapCount"));
  exit_->setObjectName(QStringLiteral("ButtonExit"));

  QFont bold = types_->font();
  bold.setBold(true);
  types_->setFont(bold);
  types_->setToolTip(QStringLiteral("Click to list available maps for this gametype"));
  maps_->setToolTip(QStringLiteral("Doubleclick to change to this map"));
  // The catalogue sorts the maps: the list keeps its order, so that a row is the map's index.
  maps_->setSortingEnabled(false);
  types_->setSelectionMode(QAbstractItemView::SingleSelection);
  maps_->setSelectionMode(QAbstractItemView::SingleSelection);
  // "&Exit" is both the default and the cancel button; Escape rejects the dialog as well.
  exit_->setDefault(true);
  exit_->setAutoDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(types_, 0, 0);
  layout->addWidget(maps_, 0, 1);
  layout->addWidget(exit_, 1, 0);
  layout->addWidget(mapCount_, 1, 1);
  layout->setColumnStretch(0, 2);
  layout->setColumnStretch(1, 3);
  setFixedSize(kWidth, kHeight);

  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
  // A click lists the type's maps again (its files may have arrived meanwhile); choosing
  // another type with the keys lists it too.
  connect(types_, &QListWidget::itemClicked, this, &MapsWindow::ListBoxTypesClick);
  connect(types_, &QListWidget::itemSelectionChanged, this, &MapsWindow::ListBoxTypesClick);
  connect(maps_, &QListWidget::itemDoubleClicked, this, &MapsWindow::ListBoxMapsDblClick);
}

int MapsWindow::exec() {
  fill();
  centreOnParent();
  return QDialog::exec();
}

void MapsWindow::open() {
  fill();
  centreOnParent();
  setWindowModality(Qt::ApplicationModal);
  show();
}

void MapsWindow::fill() {
  const std::vector<std::string>& names = program_.pipeline.catalogue.ListBoxTypes;
  const int chosen = selectedRow(*types_);
  const QString chosenName = chosen >= 0 ? types_->item(chosen)->text() : QString();
  {
    const QSignalBlocker quiet(types_);
    types_->clear();
    for (const std::string& name : names) types_->addItem(shownText(name));
  }
  if (chosen >= 0 && chosen < types_->count() && types_->item(chosen)->text() == chosenName) {
    types_->setCurrentRow(chosen);  // lists its maps again through the selection change
  } else {
    showMaps();
  }
}

void MapsWindow::showMaps() {
  const console::MissionCatalogue& catalogue = program_.pipeline.catalogue;
  maps_->clear();
  for (const std::string& map : catalogue.ListBoxMaps) maps_->addItem(shownText(map));
  mapCount_->setText(shownText(catalogue.LabelMapCount));
}

void MapsWindow::ListBoxTypesClick() {
  const int type = selectedRow(*types_);
  if (type < 0) return;
  program_.pipeline.catalogue.ListBoxTypesClick(type);
  showMaps();
}

void MapsWindow::ListBoxMapsDblClick() {
  const int map = selectedRow(*maps_);
  const int type = selectedRow(*types_);
  if (map < 0 || type < 0) return;
  program_.changeMission(map, type);
  accept();
}

int MapsWindow::selectedRow(const QListWidget& list) const {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

void MapsWindow::centreOnParent() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  // The window made first, so that the frame it will have is known where the platform says.
  (void)winId();
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  move(frame.topLeft());
}

}  // namespace ui
