// Pure cuts and texts of event lines: the text in front of a second player, the client
// references of connect and drop lines, weapon phrases, chat texts, suicide means; and the
// "%s" formatting of the event table's messages. Positions follow the console's layouts.
#pragma once

#include <string>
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

// The weapon word after " using " and the words the announcement says for it.
std::string_view weaponWord(std::string_view text);
std::string_view weaponPhrase(std::string_view word);

// What a suicide was done with: the word in the parentheses of " killed self (...)" or
// " committed suicide (...)", or "turret" for " selfkilled ".
std::string suicideMeans(std::string_view text);

// The chat text after the row's pattern; a canned line loses its sound part from the last "~".
std::string chatText(std::string_view text, std::string_view pattern);

// The text after the first ": ": the mission name of a mission load line.
std::string_view textAfterColon(std::string_view text);

// The message with the first "%s" replaced by value.
std::string fillMessage(std::string_view message, std::string_view value);

// Lower-case ASCII letters, other bytes as they are.
bool containsIgnoringCase(std::string_view text, std::string_view lowerNeedle);

}  // namespace matchlog
