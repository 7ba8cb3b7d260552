// The program's name and version as shown to users.
#pragma once

#include <string_view>

#include "reporting/program_texts.h"

namespace app {

inline constexpr std::string_view kTitle = reporting::kTitle;
inline constexpr std::string_view kBuild = reporting::kBuild;
inline constexpr std::string_view kVersion = reporting::kVersion;

}  // namespace app
