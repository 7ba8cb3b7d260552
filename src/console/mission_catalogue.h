// The game server's mission catalogue: the mission types it offers and the mission files of
// each, as its replies report them; the maps window as a model (the type list, the map list
// of the chosen type, the count label); and the commands that change the mission.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console {

struct HostType {
  std::string name;
  std::int32_t missionCount = 0;
};

class MissionCatalogue {
 public:
  // Room for far more than a server offers; entries past it are dropped and said once.
  static constexpr int kMaxTypes = 64;
  static constexpr int kMaxMissions = 256;

  std::int32_t HostTypeCount = 0;
  std::int32_t HostMissionCount = 0;

  // Filling from the replies. False (and the entry dropped) when an index is out of range.
  bool storeType(int type, std::string name, std::int32_t missionCount);
  bool storeMissionFile(int type, int mission, std::string fileName);
  const HostType& type(int index) const;
  const std::string& missionFile(int type, int mission) const;

  // The mission file queries: batches of at most ten (type, mission) pairs, none spanning
  // two types, in type and mission order.
  std::vector<std::vector<std::pair<int, int>>> missionFileBatches() const;

  // The maps window.
  std::vector<std::string> ListBoxTypes;  // type names, position = type index
  std::vector<std::string> ListBoxMaps;   // the chosen type's files, sorted
  std::string LabelMapCount;
  // A new session empties both lists; the label stays.
  void clearLists();
  void ListBoxTypesClick(int typeIndex);
  // The three commands that change to the map of the map list within the type of the type
  // list, to be queued in order; none when either has no such entry.
  std::vector<std::string> ListBoxMapsDblClick(int mapIndex, int typeIndex) const;

  std::function<void(const std::string& text)> noticeRaised;  // a line for the console display

 private:
  void cut(std::string_view what);

  std::vector<HostType> types_;
  std::vector<std::vector<std::string>> files_;  // by type, grown as replies arrive
  bool cutNoticeGiven_ = false;
};

}  // namespace console
