// Comparing secrets without telling an observer, by the time it takes, how much of a guess was
// right.
#pragma once

#include <string_view>

namespace platform {

// Whether the two texts are the same bytes. The time taken does not depend on where they differ,
// nor on the secret's length beyond steps of 128 bytes.
bool equalInConstantTime(std::string_view given, std::string_view secret);

}  // namespace platform
