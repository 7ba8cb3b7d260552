/*
 * Checks how a MissionCatalogue turns stored mission types and file names into query batches,
 * sorted lists, a count label and the commands that change a mission. Types and files are stored
 * by index, while a click gives a row of ListBoxTypes, so the rows and the stored types must keep
 * the same order.
 */
#include "console/mission_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::size_t> batchSizes(const MissionCatalogue& catalogue) {
  std::vector<std::size_t> sizes;
  for (const auto& batch : catalogue.missionFileBatches()) sizes.push_back(batch.size());
  return sizes;
}

// A batch closes at ten files or at the end of its type: 23 files give 10, 10, 3. Counts of 4, 0
// and 12 give 4, 10, 2, since an empty type makes no batch. The pairs are type index and file
// index, so the second batch starts at {2, 0}.
TEST(MissionCatalogue, batches_hold_ten_and_never_span_two_types) {
  MissionCatalogue one;
  one.HostTypeCount = 1;
  one.storeType(0, "CTF", 23);
  EXPECT_EQ(batchSizes(one), (std::vector<std::size_t>{10, 10, 3}));

  MissionCatalogue two;
  two.HostTypeCount = 3;
  two.storeType(0, "Bounty", 4);
  two.storeType(1, "Rabbit", 0);
  two.storeType(2, "CTF", 12);
  EXPECT_EQ(batchSizes(two), (std::vector<std::size_t>{4, 10, 2}));
  const auto batches = two.missionFileBatches();
  EXPECT_EQ(batches[1].front(), (std::pair<int, int>{2, 0}));
  EXPECT_EQ(batches[2].back(), (std::pair<int, int>{2, 11}));
}

TEST(MissionCatalogue, a_type_click_lists_its_files_sorted) {
  MissionCatalogue catalogue;
  catalogue.HostMissionCount = 40;
  catalogue.ListBoxTypes = {"Bounty", "CTF"};
  catalogue.storeType(1, "CTF", 3);
  catalogue.storeMissionFile(1, 0, "Katabatic");
  catalogue.storeMissionFile(1, 1, "damnation");
  catalogue.storeMissionFile(1, 2, "Abominable");
  catalogue.ListBoxTypesClick(1);
  // The sort ignores case; by byte value "damnation" would come last.
  EXPECT_EQ(catalogue.ListBoxMaps, (Lines{"Abominable", "damnation", "Katabatic"}));
  EXPECT_EQ(catalogue.LabelMapCount, "3/40 maps available for missiontype: CTF");
}

TEST(MissionCatalogue, files_not_yet_reported_list_as_empty) {
  MissionCatalogue catalogue;
  catalogue.ListBoxTypes = {"CTF"};
  catalogue.storeType(0, "CTF", 2);
  catalogue.storeMissionFile(0, 1, "Katabatic");
  catalogue.ListBoxTypesClick(0);
  // The list has as many rows as the type's stored count, and the blank name of file 0 sorts
  // first.
  EXPECT_EQ(catalogue.ListBoxMaps, (Lines{"", "Katabatic"}));
}

TEST(MissionCatalogue, a_double_click_changes_the_mission_in_three_commands) {
  MissionCatalogue catalogue;
  catalogue.ListBoxTypes = {"CTF"};
  catalogue.ListBoxMaps = {"Katabatic"};
  EXPECT_EQ(catalogue.ListBoxMapsDblClick(0, 0),
            (Lines{"messageAll('MsgAdminChangeMission', \"The Vexmoor Admin has changed the "
                   "mission to Katabatic (CTF).\");",
                   "Game.gameover();", "loadMission(Katabatic,CTF);"}));
  // The first argument is the map's row and the second the type's. A row outside either list gives
  // no commands.
  EXPECT_TRUE(catalogue.ListBoxMapsDblClick(1, 0).empty());
  EXPECT_TRUE(catalogue.ListBoxMapsDblClick(0, -1).empty());
}

TEST(MissionCatalogue, entries_past_its_room_are_dropped_and_said_once) {
  MissionCatalogue catalogue;
  Lines notices;
  catalogue.noticeRaised = [&](const std::string& text) { notices.push_back(text); };
  // Valid indexes run from 0 to 63 for types and 0 to 255 for files, so this is the last slot. The
  // three refused calls below share a single notice, and reading outside the range gives an empty
  // name.
  EXPECT_TRUE(catalogue.storeMissionFile(63, 255, "Last"));
  EXPECT_FALSE(catalogue.storeMissionFile(0, 256, "TooFar"));
  EXPECT_FALSE(catalogue.storeMissionFile(-1, 0, "Negative"));
  EXPECT_FALSE(catalogue.storeType(64, "Extra", 1));
  EXPECT_EQ(catalogue.missionFile(63, 255), "Last");
  EXPECT_EQ(catalogue.missionFile(0, 256), "");
  EXPECT_EQ(notices,
            Lines{"mission catalogue holds 64 types of 256 missions; missions beyond that are not "
                  "listed"});
}

TEST(MissionCatalogue, a_new_session_empties_the_lists_but_keeps_the_label) {
  MissionCatalogue catalogue;
  catalogue.ListBoxTypes = {"CTF"};
  catalogue.ListBoxMaps = {"Katabatic"};
  catalogue.LabelMapCount = "12 maps available";
  catalogue.clearLists();
  EXPECT_TRUE(catalogue.ListBoxTypes.empty());
  EXPECT_TRUE(catalogue.ListBoxMaps.empty());
  EXPECT_EQ(catalogue.LabelMapCount, "12 maps available");
}

}  // namespace
}  // namespace console
