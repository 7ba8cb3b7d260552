// Bytes from the game server and from IRC as the views show them: UTF-8 where they are valid
// UTF-8, Latin-1 otherwise (older game clients send names in Latin-1).
#pragma once

#include <QString>
#include <string_view>

namespace ui {

QString shownText(std::string_view bytes);

}  // namespace ui
