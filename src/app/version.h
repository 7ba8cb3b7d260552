// The program's name and version as shown to users.
#pragma once

#include <string_view>

namespace app {

inline constexpr std::string_view kTitle = "Vexmoor";
inline constexpr std::string_view kBuild = "Build 0524";
inline constexpr std::string_view kVersion = VEXMOOR_VERSION;

}  // namespace app
