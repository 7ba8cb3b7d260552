// The "Available Maps" window over a whole program: it shows the mission catalogue, a type
// click lists that type's maps and their count, and a double click on a map queues the three
// commands of the mission change and closes the window; a click on nothing does nothing.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "console/command_queue.h"
#include "program_fixture.h"
#include "ui/maps_window.h"

namespace {

using testing_ui::Texts;

// The window is a member here and also has the main window as its Qt parent. Members of this
// struct go before those of its base, so the window is deleted while its parent and the program
// still exist, and it is not deleted twice.
struct Fixture : testing_ui::ProgramFixture {
  Fixture() {
    console::MissionCatalogue& catalogue = program->pipeline.catalogue;
    // The five is the sum of the map counts given to storeType, 3 + 2, and the tests expect it
    // after the slash in the count label.
    catalogue.HostTypeCount = 2;
    catalogue.HostMissionCount = 5;
    catalogue.storeType(0, "CTF", 3);
    catalogue.storeType(1, "Hunters", 2);
    // The first number is the type's index and the second the map's slot in that type. The names
    // go in out of alphabetical order, so a list that kept the slot order would fail the sorting
    // test.
    catalogue.storeMissionFile(0, 0, "Katabatic");
    catalogue.storeMissionFile(0, 1, "Damnation");
    catalogue.storeMissionFile(0, 2, "Minotaur");
    catalogue.storeMissionFile(1, 0, "Sirocco");
    catalogue.storeMissionFile(1, 1, "Rasp");
    catalogue.ListBoxTypes = {"CTF", "Hunters"};
    catalogue.LabelMapCount = "5 maps available";
    // The catalogue is filled before the window is made, and each test then opens the window
    // itself.
    window = std::make_unique<ui::MapsWindow>(*program, mainWindow.get());
  }
  // The texts come in row order, so comparing them checks the sorting as well as the contents.
  QStringList texts(const QListWidget* list) const {
    QStringList items;
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    return items;
  }
  // The row's rectangle is in viewport coordinates, so the click has to go to the viewport and not
  // to the list itself. The row must exist.
  void click(QListWidget* list, int row) {
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }
  // A plain click comes first and selects the row, as the first half of a real double click does,
  // so the handler finds a selected map.
  void doubleClick(QListWidget* list, int row) {
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }

  std::unique_ptr<ui::MapsWindow> window;
};

}  // namespace

class MapsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void opening_fills_the_types_from_the_catalogue_and_centres_on_the_main_window() {
    Fixture f;
    f.window->open();
    QVERIFY(f.window->isVisible());
    QVERIFY(f.window->isModal());
    QCOMPARE(f.window->windowTitle(), QString("Available Maps"));
    QCOMPARE(f.texts(f.window->types()), QStringList({"CTF", "Hunters"}));
    // No type is selected yet, so there are no maps to list and the label still shows the
    // catalogue's own text.
    QVERIFY(f.window->maps()->count() == 0);
    QCOMPARE(f.window->mapCount()->text(), QString("5 maps available"));
    QVERIFY(f.window->types()->font().bold());
    QCOMPARE(f.window->types()->toolTip(),
             QString("Click to list available maps for this gametype"));
    QCOMPARE(f.window->maps()->toolTip(), QString("Doubleclick to change to this map"));
    QCOMPARE(f.window->exitButton()->text(), QString("&Exit"));
    QVERIFY(f.window->exitButton()->isDefault());
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());  // fixed size
    const QPoint offset =
        f.window->frameGeometry().center() - f.mainWindow->frameGeometry().center();
    // A rectangle with an even side has no middle pixel and its centre is rounded, so exact
    // equality would be too strict. The two distances are added: an offset of (1,1) passes and
    // (2,1) fails.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
  }

  void a_type_click_lists_its_maps_sorted_and_the_count() {
    Fixture f;
    f.window->open();
    f.click(f.window->types(), 0);
    QCOMPARE(f.texts(f.window->maps()), QStringList({"Damnation", "Katabatic", "Minotaur"}));
    QCOMPARE(f.window->mapCount()->text(), QString("3/5 maps available for missiontype: CTF"));
    // The second click must replace the first type's maps; appending would leave five rows here.
    f.click(f.window->types(), 1);
    QCOMPARE(f.texts(f.window->maps()), QStringList({"Rasp", "Sirocco"}));
    QCOMPARE(f.window->mapCount()->text(), QString("2/5 maps available for missiontype: Hunters"));
    // Browsing the types is local to the window and sends no command.
    QVERIFY(f.takeSent().empty());
  }

  void a_double_click_queues_the_mission_change_and_closes() {
    Fixture f;
    f.window->open();
    f.click(f.window->types(), 0);
    f.doubleClick(f.window->maps(), 1);  // Katabatic, once sorted
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
    const int pace = console::CommandQueue::kPaceMs;
    Texts sent;
    // The queue releases its commands by the clock, so each advance of one pace must bring out
    // exactly one of the three.
    for (int turn = 0; turn < 3; ++turn) {
      f.clock.advance(pace);
      const Texts now = f.takeSent();
      // A failed comparison leaves the test at once, so front() is never called on an empty list.
      QCOMPARE(now.size(), std::size_t{1});  // one command per turn of the queue
      sent.push_back(now.front());
    }
    QCOMPARE(sent, (Texts{"messageAll('MsgAdminChangeMission', \"The Vexmoor Admin has changed "
                          "the mission to Katabatic (CTF).\");",
                          "Game.gameover();", "loadMission(Katabatic,CTF);"}));
    // Ten more paces would bring out a fourth command or a repeated one.
    f.clock.advance(10 * pace);
    QVERIFY(f.takeSent().empty());
  }

  void nothing_selected_does_nothing() {
    Fixture f;
    f.window->open();
    // The handlers are called directly because without a selected row there is no place to click
    // that would lead to them.
    f.window->ListBoxTypesClick();
    f.window->ListBoxMapsDblClick();
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->maps()->count(), 0);
    QCOMPARE(f.window->mapCount()->text(), QString("5 maps available"));
    // A type chosen but no map: still nothing.
    f.click(f.window->types(), 0);
    f.window->maps()->clearSelection();
    f.window->ListBoxMapsDblClick();
    QVERIFY(f.window->isVisible());
    // Five paces are more than the three a mission change needs, so a command queued by mistake
    // would have come out by now.
    f.clock.advance(5 * console::CommandQueue::kPaceMs);
    QVERIFY(f.takeSent().empty());
  }

  void exit_closes_without_a_change_and_a_reopened_window_reads_the_catalogue_again() {
    Fixture f;
    f.window->open();
    f.click(f.window->types(), 1);
    QTest::mouseClick(f.window->exitButton(), Qt::LeftButton);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(QDialog::Rejected));
    // A file that arrived meanwhile shows at the next opening, with the type still chosen.
    f.program->pipeline.catalogue.storeMissionFile(1, 1, "Alcatraz");
    f.window->open();
    QCOMPARE(f.window->types()->selectedItems().size(), 1);
    QCOMPARE(f.texts(f.window->maps()), QStringList({"Alcatraz", "Sirocco"}));
    // A new session empties the lists: the window opens with neither, the label kept.
    f.window->reject();
    f.program->pipeline.catalogue.clearLists();
    f.window->open();
    QCOMPARE(f.window->types()->count(), 0);
    QCOMPARE(f.window->maps()->count(), 0);
    // Emptying the lists leaves the label text alone, so it still gives the count from the last
    // type shown.
    QCOMPARE(f.window->mapCount()->text(), QString("2/5 maps available for missiontype: Hunters"));
    f.clock.advance(5 * console::CommandQueue::kPaceMs);
    QVERIFY(f.takeSent().empty());
  }

  void exec_shows_it_modally_until_a_map_is_chosen() {
    Fixture f;
    // exec() blocks in its own event loop, so the clicks are scheduled beforehand and run once
    // that loop turns. The double click on row 0, Damnation after sorting, accepts the dialog and
    // so ends the loop.
    QTimer::singleShot(0, f.window.get(), [&f] {
      f.click(f.window->types(), 0);
      f.doubleClick(f.window->maps(), 0);
    });
    QCOMPARE(f.window->exec(), int(QDialog::Accepted));
    // One advance of three paces releases the three commands together, with loadMission last.
    f.clock.advance(3 * console::CommandQueue::kPaceMs);
    const Texts sent = f.takeSent();
    QCOMPARE(sent.size(), std::size_t{3});
    QCOMPARE(sent.back(), std::string("loadMission(Damnation,CTF);"));
  }
};

QTEST_MAIN(MapsWindowTest)
#include "maps_window_test.moc"
