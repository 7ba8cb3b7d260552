// One favourite server: four texts exactly as typed, nothing validated.
#pragma once

#include <string>

namespace config {

struct FavoritesRecord {
  std::string name;
  std::string ip;
  std::string port;
  std::string rcon;  // plain in memory; protected in the file

  // The stored protected text when it could not be decrypted at load (rcon is empty then).
  // It travels with the entry through moves and deletes and is written back while rcon stays
  // empty, so a lost key file costs no stored password until the user types a new one.
  std::string unreadableRcon;

  bool operator==(const FavoritesRecord&) const = default;
};

}  // namespace config
