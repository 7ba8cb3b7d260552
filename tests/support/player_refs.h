// Player references for tests: a name and a client id, the rest empty.
#pragma once

#include <string>

#include "matchlog/player_table.h"

namespace matchlog {

inline PlayerRecord ref(std::string name, std::string clientId) {
  PlayerRecord r;
  r.Name = std::move(name);
  r.ClientId = std::move(clientId);
  return r;
}

}  // namespace matchlog
