/*
 * Keeps what the replies report in two tables that grow on demand, and derives from them the
 * follow-up queries, the sorted map list and the commands that change the mission. Lookups outside
 * the tables give an empty entry, so a missing reply leaves a blank, not an error. The caller
 * fills HostTypeCount and ListBoxTypes; the batches need that count and the stored types first.
 */
#include "console/mission_catalogue.h"

#include <algorithm>

namespace console {
namespace {

constexpr std::size_t kBatchParts = 10;

// The order a sorted list box keeps: letters compared without their case.
bool listOrder(const std::string& a, const std::string& b) {
  // Only A to Z are folded. Comparing as unsigned puts bytes above 127 after the ASCII ones,
  // whether or not char is signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
  });
}

}  // namespace

void MissionCatalogue::cut(std::string_view what) {
  // Without a listener the flag stays unset, so the single notice is not used up unheard.
  if (cutNoticeGiven_ || !noticeRaised) return;
  cutNoticeGiven_ = true;
  noticeRaised("mission catalogue holds " + std::to_string(kMaxTypes) + " types of " +
               std::to_string(kMaxMissions) + " missions; " + std::string(what) +
               " beyond that are not listed");
}

bool MissionCatalogue::storeType(int type, std::string name, std::int32_t missionCount) {
  if (type < 0 || type >= kMaxTypes) {
    cut("mission types");
    return false;
  }
  // Storing type 3 first makes four entries, 0 to 2 blank. Growth can move entries, so a reference
  // from type() must not be kept across a store.
  if (types_.size() <= static_cast<std::size_t>(type)) types_.resize(type + 1);
  types_[type] = {std::move(name), missionCount};
  return true;
}

bool MissionCatalogue::storeMissionFile(int type, int mission, std::string fileName) {
  if (type < 0 || type >= kMaxTypes || mission < 0 || mission >= kMaxMissions) {
    cut("missions");
    return false;
  }
  if (files_.size() <= static_cast<std::size_t>(type)) files_.resize(type + 1);
  std::vector<std::string>& files = files_[type];
  if (files.size() <= static_cast<std::size_t>(mission)) files.resize(mission + 1);
  files[mission] = std::move(fileName);
  return true;
}

const HostType& MissionCatalogue::type(int index) const {
  static const HostType kNone;
  return index >= 0 && static_cast<std::size_t>(index) < types_.size() ? types_[index] : kNone;
}

const std::string& MissionCatalogue::missionFile(int type, int mission) const {
  static const std::string kNone;
  if (type < 0 || static_cast<std::size_t>(type) >= files_.size()) return kNone;
  const std::vector<std::string>& files = files_[type];
  return mission >= 0 && static_cast<std::size_t>(mission) < files.size() ? files[mission] : kNone;
}

std::vector<std::vector<std::pair<int, int>>> MissionCatalogue::missionFileBatches() const {
  std::vector<std::vector<std::pair<int, int>>> batches;
  const int types = std::min(HostTypeCount, kMaxTypes);
  for (int t = 0; t < types; ++t) {
    const int missions = std::min(type(t).missionCount, kMaxMissions);
    for (int m = 0; m < missions; ++m) {
      // The mission number restarts at 0 for each type, which opens a new batch before back() is
      // used: 23 missions give batches of 10, 10 and 3. A zero or negative count gives none.
      if (m % kBatchParts == 0) batches.emplace_back();
      batches.back().emplace_back(t, m);
    }
  }
  return batches;
}

void MissionCatalogue::clearLists() {
  ListBoxTypes.clear();
  ListBoxMaps.clear();
}

void MissionCatalogue::ListBoxTypesClick(int typeIndex) {
  if (typeIndex < 0 || static_cast<std::size_t>(typeIndex) >= ListBoxTypes.size()) return;
  ListBoxMaps.clear();
  const int missions = std::clamp(type(typeIndex).missionCount, 0, kMaxMissions);
  // A file not yet reported is listed as an empty string, so the list's length matches the label's
  // count.
  for (int m = 0; m < missions; ++m) ListBoxMaps.push_back(missionFile(typeIndex, m));
  std::stable_sort(ListBoxMaps.begin(), ListBoxMaps.end(), listOrder);
  LabelMapCount = std::to_string(missions) + "/" + std::to_string(HostMissionCount) +
                  " maps available for missiontype: " + ListBoxTypes[typeIndex];
}

std::vector<std::string> MissionCatalogue::ListBoxMapsDblClick(int mapIndex, int typeIndex) const {
  // Sorting has detached list positions from mission numbers, so the map is taken by name;
  // typeIndex must be the type that filled the list.
  if (mapIndex < 0 || static_cast<std::size_t>(mapIndex) >= ListBoxMaps.size() || typeIndex < 0 ||
      static_cast<std::size_t>(typeIndex) >= ListBoxTypes.size()) {
    return {};
  }
  const std::string& map = ListBoxMaps[mapIndex];
  const std::string& type = ListBoxTypes[typeIndex];
  return {
      "messageAll('MsgAdminChangeMission', \"The Vexmoor Admin has changed the mission to " + map +
          " (" + type + ").\");",
      "Game.gameover();",
      "loadMission(" + map + "," + type + ");",
  };
}

}  // namespace console
