#include "config/favorites_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console_session.h"
#include "console/favorites_session.h"
#include "console_stack.h"
#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"

namespace config {
namespace {

using Lines = std::vector<std::string>;

// A console session that the test sets by hand.
class FakeConsole final : public FavoritesConsole {
 public:
  bool startEnabled() const override { return start; }
  bool stopEnabled() const override { return stop; }
  bool connected() const override { return up; }
  void StartButtonClick() override { calls.push_back("start"); }
  void StopButtonClick() override { calls.push_back("stop"); }

  bool start = true;
  bool stop = false;
  bool up = false;
  Lines calls;
};

// FavoritesListState as a comparable value.
using State = std::pair<bool, int>;
State state(const FavoritesList& list) {
  return {list.listState().built, list.listState().selectedLine};
}

FavoritesRecord favorite(const std::string& name) {
  return {name,
          "10.0.0." + name.substr(name.size() - 1),
          "2800" + name.substr(name.size() - 1),
          "pw-" + name,
          {}};
}

struct Favorites : testing::Test {
  StoredSettings settings;
  FakeConsole console;
  FavoritesList list{settings, console};

  void SetUp() override {
    for (const char* name : {"s1", "s2", "s3"}) settings.favorites.push_back(favorite(name));
  }
  Lines names() const {
    Lines out;
    for (const FavoritesRecord& f : settings.favorites) out.push_back(f.name);
    return out;
  }
  void add(const ServerDetails& details) {
    list.ButtonNewClick();
    list.details = details;
    list.ServerDetailsOk();
  }
};

// --- lines ---

struct LineCase {
  const char* name;
  FavoritesRecord favorite;
  std::string expected;
};

class FavoriteLine : public testing::TestWithParam<LineCase> {};

TEST_P(FavoriteLine, pads_or_cuts_each_column) {
  const std::string line = favoriteLine(GetParam().favorite);
  EXPECT_EQ(line, GetParam().expected);
  EXPECT_EQ(line.size(), 71u);
}

const std::string k49(49, 'n');
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteLine,
    testing::Values(
        LineCase{"short_fields_padded",
                 {"Home", "10.0.0.1", "28000", "x", {}},
                 "Home" + std::string(45, ' ') + " 10.0.0.1       :28000"},
        LineCase{"all_empty", {}, std::string(49, ' ') + " " + std::string(15, ' ') + ":     "},
        LineCase{"name_of_49_kept", {k49, "h", "1", "", {}}, k49 + " h              :1    "},
        LineCase{"long_fields_cut",
                 {k49 + "XYZ", "very.long.host.example.org", "280001", "", {}},
                 k49 + " very.long.host.:28000"},
        LineCase{"bytes_not_characters",
                 {"\xc3\xa9", "::1", "", "", {}},
                 "\xc3\xa9" + std::string(47, ' ') + " ::1            :     "}),
    [](const auto& info) { return std::string(info.param.name); });

// --- building and order ---

TEST_F(Favorites, the_first_opening_builds_the_lines_in_list_order_and_selects_the_first) {
  EXPECT_EQ(state(list), (State{false, -1}));
  list.FormShow();
  ASSERT_EQ(list.lines().size(), 3u);
  EXPECT_EQ(list.lines()[0], favoriteLine(settings.favorites[0]));
  EXPECT_EQ(list.lines()[2], favoriteLine(settings.favorites[2]));
  EXPECT_EQ(list.selectedLine(), 0);
  EXPECT_EQ(state(list), (State{true, 0}));

  list.ListBoxFavClick(2);
  list.FormShow();  // lines already shown: kept, with their selection
  EXPECT_EQ(list.selectedLine(), 2);
}

TEST_F(Favorites, a_view_hears_of_every_change_of_lines_or_selection_once_it_is_made) {
  std::vector<std::pair<std::size_t, int>> heard;  // lines and selection as the view finds them
  list.listChanged = [&] { heard.emplace_back(list.lines().size(), list.selectedLine()); };
  list.FormShow();
  list.ListBoxFavClick(2);
  list.ButtonDeleteClick();
  add({"new", "", "", ""});
  list.ButtonMoveUpClick();
  const std::vector<std::pair<std::size_t, int>> expected = {
      {3, 0}, {3, 2}, {2, 1}, {3, 2}, {3, 1}};
  EXPECT_EQ(heard, expected);
}

TEST_F(Favorites, new_appends_the_typed_fields_and_selects_the_new_line) {
  list.FormShow();
  list.details = {"old", "old", "old", "old"};
  list.ButtonNewClick();
  EXPECT_TRUE(list.detailsOpenedByNew);
  EXPECT_EQ(list.details, ServerDetails{});
  list.details = {"New one", "", "bad port", ""};
  list.ServerDetailsOk();
  EXPECT_EQ(names(), (Lines{"s1", "s2", "s3", "New one"}));
  EXPECT_EQ(settings.favorites[3], (FavoritesRecord{"New one", "", "bad port", "", {}}));
  EXPECT_EQ(list.selectedLine(), 3);
  EXPECT_EQ(list.lines().size(), 4u);
}

TEST_F(Favorites, edit_changes_the_selected_entry_and_keeps_its_line_selected) {
  settings.favorites[1].rcon.clear();
  settings.favorites[1].unreadableRcon = "stored-protected";
  list.FormShow();
  list.ListBoxFavClick(1);
  list.ButtonEditClick();
  EXPECT_FALSE(list.detailsOpenedByNew);
  EXPECT_EQ(list.details, (ServerDetails{"s2", "10.0.0.2", "28002", ""}));
  list.details.EditName = "renamed";
  list.ServerDetailsOk();
  EXPECT_EQ(settings.favorites[1],
            (FavoritesRecord{"renamed", "10.0.0.2", "28002", "", "stored-protected"}));
  EXPECT_EQ(list.selectedLine(), 1);
  EXPECT_EQ(list.lines()[1], favoriteLine(settings.favorites[1]));
}

TEST_F(Favorites, cancelled_details_change_nothing) {
  list.FormShow();
  const StoredSettings before = settings;
  list.ButtonNewClick();
  list.details.EditName = "typed, then cancelled";
  list.ButtonEditClick();
  list.details.EditName = "typed, then cancelled";
  EXPECT_EQ(settings, before);
  EXPECT_EQ(list.lines().size(), 3u);
}

// --- delete and moves ---

struct EditCase {
  const char* name;
  int selected;
  std::function<void(FavoritesList&)> action;
  Lines names;
  int selectedAfter;
};

class FavoritesEdit : public Favorites, public testing::WithParamInterface<EditCase> {};

TEST_P(FavoritesEdit, changes_the_order_and_the_selection) {
  list.FormShow();
  list.ListBoxFavClick(GetParam().selected);
  GetParam().action(list);
  EXPECT_EQ(names(), GetParam().names);
  EXPECT_EQ(list.selectedLine(), GetParam().selectedAfter);
  EXPECT_EQ(list.lines().size(), GetParam().names.size());
}

const auto kDelete = [](FavoritesList& l) { l.ButtonDeleteClick(); };
const auto kUp = [](FavoritesList& l) { l.ButtonMoveUpClick(); };
const auto kDown = [](FavoritesList& l) { l.ButtonMoveDownClick(); };

INSTANTIATE_TEST_SUITE_P(
    Cases, FavoritesEdit,
    testing::Values(
        EditCase{"delete_middle_selects_the_same_position", 1, kDelete, {"s1", "s3"}, 1},
        EditCase{"delete_first", 0, kDelete, {"s2", "s3"}, 0},
        EditCase{"delete_last_selects_the_new_last", 2, kDelete, {"s1", "s2"}, 1},
        EditCase{"delete_without_selection_does_nothing", -1, kDelete, {"s1", "s2", "s3"}, -1},
        EditCase{"up_moves_the_line_with_its_selection", 2, kUp, {"s1", "s3", "s2"}, 1},
        EditCase{"up_at_the_top_does_nothing", 0, kUp, {"s1", "s2", "s3"}, 0},
        EditCase{"down_moves_the_line_with_its_selection", 0, kDown, {"s2", "s1", "s3"}, 1},
        EditCase{"down_at_the_bottom_does_nothing", 2, kDown, {"s1", "s2", "s3"}, 2},
        EditCase{"moves_without_selection_do_nothing",
                 -1,
                 [](FavoritesList& l) {
                   l.ButtonMoveUpClick();
                   l.ButtonMoveDownClick();
                 },
                 {"s1", "s2", "s3"},
                 -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Favorites, deleting_the_only_entry_leaves_only_new_enabled) {
  settings.favorites.resize(1);
  list.FormShow();
  list.ButtonDeleteClick();
  EXPECT_TRUE(settings.favorites.empty());
  EXPECT_EQ(list.selectedLine(), -1);
  FavoritesButtons expected;
  expected.ButtonNew = true;
  EXPECT_EQ(list.buttons(), expected);
}

TEST_F(Favorites, an_entry_travels_whole_through_moves_and_deletes) {
  settings.favorites[2].unreadableRcon = "stored-protected";
  list.FormShow();
  list.ListBoxFavClick(2);
  list.ButtonMoveUpClick();
  list.ButtonMoveUpClick();
  list.ListBoxFavClick(1);
  list.ButtonDeleteClick();
  EXPECT_EQ(names(), (Lines{"s3", "s2"}));
  EXPECT_EQ(settings.favorites[0].unreadableRcon, "stored-protected");
  EXPECT_EQ(settings.favorites[0].rcon, "pw-s3");
}

// --- the limit ---

TEST_F(Favorites, at_100_entries_new_is_disabled_and_adds_nothing_until_a_delete) {
  settings.favorites.clear();
  list.FormShow();
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(list.buttons().ButtonNew) << i;
    add({"f" + std::to_string(i), "h", "1", ""});
  }
  EXPECT_EQ(settings.favorites.size(), 100u);
  EXPECT_FALSE(list.buttons().ButtonNew);
  EXPECT_EQ(list.selectedLine(), 99);

  list.details = {"stale", "", "", ""};
  list.ButtonNewClick();
  EXPECT_EQ(list.details.EditName, "stale");  // the dialog is not prepared for New
  list.ServerDetailsOk();
  EXPECT_EQ(settings.favorites.size(), 100u);
  EXPECT_EQ(settings.favorites.back().name, "f99");

  list.ButtonDeleteClick();
  EXPECT_TRUE(list.buttons().ButtonNew);
  add({"again", "", "", ""});
  EXPECT_EQ(settings.favorites.size(), 100u);
  EXPECT_EQ(settings.favorites.back().name, "again");
}

// --- saved selection ---

struct RestoreCase {
  const char* name;
  std::string favindex;
  bool restore;
  int selected;
};

class FavoritesRestore : public Favorites, public testing::WithParamInterface<RestoreCase> {};

TEST_P(FavoritesRestore, the_first_opening_selects_the_saved_line_once) {
  settings.data.favindex = GetParam().favindex;
  list.RestoreFavIndex = GetParam().restore;
  list.FormShow();
  EXPECT_EQ(list.selectedLine(), GetParam().selected);
  EXPECT_FALSE(list.RestoreFavIndex);
  EXPECT_EQ(state(list), (State{true, GetParam().selected}));
  list.RefreshListbox(0);  // the flag was used up
  EXPECT_EQ(list.selectedLine(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FavoritesRestore,
                         testing::Values(RestoreCase{"saved_line", "2", true, 2},
                                         RestoreCase{"saved_none", "-1", true, -1},
                                         RestoreCase{"saved_line_gone", "3", true, -1},
                                         RestoreCase{"far_beyond_the_list", "65536", true, -1},
                                         RestoreCase{"not_asked_to_restore", "2", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Favorites, the_saved_selection_follows_the_list_until_close) {
  settings.data.favindex = "1";
  list.RestoreFavIndex = true;
  list.FormShow();
  list.ListBoxFavClick(2);
  list.ButtonMoveUpClick();
  EXPECT_EQ(state(list), (State{true, 1}));
  list.ListBoxFavClick(-1);
  EXPECT_EQ(state(list), (State{true, -1}));
}

// --- connect and disconnect ---

TEST_F(Favorites, connect_chooses_the_favourite_with_its_full_host_and_starts_a_session) {
  settings.favorites[1].ip = "a.host.name.longer.than.fifteen";
  settings.unreadableRconpassword = "old-protected";
  list.FormShow();
  list.ListBoxFavClick(1);
  EXPECT_TRUE(list.ButtonConnectClick());
  EXPECT_EQ(settings.data.server, "a.host.name.longer.than.fifteen");
  EXPECT_EQ(settings.data.rconport, "28002");
  EXPECT_EQ(settings.data.rconpassword, "pw-s2");
  EXPECT_EQ(settings.unreadableRconpassword, "");
  EXPECT_EQ(console.calls, Lines{"start"});
}

TEST_F(Favorites, connect_while_the_connection_is_up_only_ends_it) {
  list.FormShow();
  console.up = true;
  EXPECT_TRUE(list.ButtonConnectClick());
  EXPECT_EQ(console.calls, Lines{"stop"});
  EXPECT_EQ(settings.data.server, "10.0.0.1");  // the next start goes there
}

TEST_F(Favorites, connect_does_nothing_while_disabled) {
  const AppSettings before = settings.data;
  list.FormShow();
  console.start = false;  // a session is open
  list.CheckButtons();
  EXPECT_FALSE(list.ListBoxFavDblClick());
  console.start = true;
  list.ListBoxFavClick(-1);
  EXPECT_FALSE(list.ButtonConnectClick());
  EXPECT_EQ(settings.data, before);
  EXPECT_TRUE(console.calls.empty());

  list.ListBoxFavClick(0);
  EXPECT_TRUE(list.ListBoxFavDblClick());
  EXPECT_EQ(console.calls, Lines{"start"});
}

TEST_F(Favorites, disconnect_stops_the_session_while_enabled) {
  list.FormShow();
  list.ButtonDisconnectClick();
  EXPECT_TRUE(console.calls.empty());
  console.stop = true;
  list.ButtonDisconnectClick();
  EXPECT_EQ(console.calls, Lines{"stop"});
}

// --- buttons with a real console session ---

struct FavoritesWithSession : testing::Test {
  platform::ManualClock clock;
  platform::FakeLink link;
  ConsoleStack stack{clock, link};
  StoredSettings settings;
  // The session reads the record that Connect writes, as in the program.
  console::ConsoleSession session{link,           clock,           stack.flags,
                                  stack.display,  stack.assembler, stack.dispatcher,
                                  stack.commands, stack.catalogue, stack.log,
                                  settings.data};
  console::FavoritesSession adapter{session, link};
  FavoritesList list{settings, adapter};
  std::vector<FavoritesButtons> shown;

  void SetUp() override {
    stack.connectSession(session, link);
    settings.data.t2reconnectdelay = "3";
    session.controlsChanged = [this] { list.CheckButtons(); };
    list.buttonsChanged = [this](const FavoritesButtons& b) { shown.push_back(b); };
    for (const char* name : {"s1", "s2", "s3"}) settings.favorites.push_back(favorite(name));
  }
};

TEST_F(FavoritesWithSession, connect_and_disconnect_follow_every_session_state) {
  struct Step {
    const char* state;
    std::function<void()> enter;
    bool connect;  // with a line selected; never without one
    bool disconnect;
  };
  const std::vector<Step> steps = {
      {"idle", [] {}, true, false},
      {"connecting", [&] { session.StartButtonClick(); }, false, true},
      {"reading_players",
       [&] {
         link.accept();
         link.receive("Enter Password:");
         link.receive("\r\nWelcome\r\n");
       },
       false, true},
      {"reading_variables", [&] { clock.advance(2500); }, false, true},
      {"running", [&] { clock.advance(500); }, false, true},
      {"waiting_to_reconnect", [&] { link.drop("lost"); }, true, true},
      {"reconnecting", [&] { clock.advance(3000); }, false, true},
      {"stopped", [&] { session.StopButtonClick(); }, true, false},
  };
  list.FormShow();
  list.ListBoxFavClick(1);
  for (const Step& step : steps) {
    step.enter();
    SCOPED_TRACE(step.state);
    FavoritesButtons expected{step.connect, step.disconnect, true, true, true, true, true};
    EXPECT_EQ(list.buttons(), expected);
    EXPECT_EQ(shown.back(), expected);  // the view heard of it

    list.ListBoxFavClick(-1);
    expected = {false, step.disconnect, true, false, false, false, false};
    EXPECT_EQ(list.buttons(), expected);
    list.ListBoxFavClick(1);
  }
}

TEST_F(FavoritesWithSession, the_first_and_last_lines_disable_their_move) {
  list.FormShow();
  EXPECT_FALSE(list.buttons().ButtonMoveUp);
  EXPECT_TRUE(list.buttons().ButtonMoveDown);
  list.ListBoxFavClick(2);
  EXPECT_TRUE(list.buttons().ButtonMoveUp);
  EXPECT_FALSE(list.buttons().ButtonMoveDown);
  settings.favorites.resize(1);
  list.RefreshListbox(0);
  EXPECT_FALSE(list.buttons().ButtonMoveUp);
  EXPECT_FALSE(list.buttons().ButtonMoveDown);
}

TEST_F(FavoritesWithSession, connect_opens_the_chosen_favourite) {
  list.FormShow();
  list.ListBoxFavClick(2);
  ASSERT_TRUE(list.ButtonConnectClick());
  EXPECT_EQ(link.opens, 1);
  EXPECT_EQ(link.openedHost, "10.0.0.3");
  EXPECT_EQ(link.openedPort, 28003);
  EXPECT_TRUE(session.controls().StopButton);
  EXPECT_FALSE(list.buttons().ButtonConnect);
  EXPECT_TRUE(list.buttons().ButtonDisconnect);
}

}  // namespace
}  // namespace config
