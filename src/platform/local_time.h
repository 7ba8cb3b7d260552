// The local date and time as text, for lines that people read later: the audit log, the
// headless program's output.
#pragma once

#include <ctime>
#include <string>

namespace platform {

// Now, with the offset from UTC: "2024-05-01 21:04:05 +0200".
std::string localTimeStamp();

// ISO 8601 to the second, with the offset from UTC: "2024-05-01T21:04:05+02:00".
std::string isoLocalTime(std::time_t when);

}  // namespace platform
