// Pure cuts of the pieces an event line names: the text in front of a second player, the
// client references of connect and drop lines. Positions follow the console's fixed layouts.
#pragma once

#include <string_view>

#include "matchlog/player_table.h"

namespace matchlog {

// The line from the character `offset` places after the start of the first `marker` on, so
// that five characters ("d by ") stand in front of the second player's name; empty when the
// marker is missing.
std::string_view textAfterMarker(std::string_view text, std::string_view marker,
                                 std::size_t offset);

// The killer's part of a kill (") killed by "), team kill ("teamkilled by ") and turret kill
// ("-killed by ") line.
std::string_view killerText(std::string_view text);
std::string_view teamKillerText(std::string_view text);
std::string_view turretKillerText(std::string_view text);

// A vehicle's driver is known only by the text after "controlled by ".
PlayerRecord vehicleDriverReference(std::string_view text);

// "CADD: <id> IP:<address>:<port>": a client that is connecting, not yet named.
PlayerRecord connectReference(std::string_view text);

// "CDROP: <id> IP:..." (or " IPX:"): a lookup-only reference of the client that left.
PlayerRecord dropReference(std::string_view text);

}  // namespace matchlog
