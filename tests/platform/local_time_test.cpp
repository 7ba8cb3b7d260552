/*
 * Formats one fixed moment in three time zones with isoLocalTime and compares the texts. Each row
 * sets its zone for the life of one TimeZone object, so neither the next row nor a later test
 * inherits it.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace platform {
namespace {

// Sets the process's time zone for one test and puts the old one back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied, because the setenv below may invalidate the text getenv points to. No value means TZ
    // was unset, and the destructor then removes it again.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(IsoLocalTime, is_the_local_time_to_the_second_with_the_offset_in_hours_and_minutes) {
  const std::time_t when = 1714597445;  // 2024-05-01 21:04:05 UTC
  // POSIX zone strings count hours west of UTC, so the sign turns round: XST-2 gives +02:00, and
  // 21:04 becomes 23:04.
  const struct {
    const char* zone;
    const char* expected;
  } cases[] = {
      {"UTC0", "2024-05-01T21:04:05+00:00"},
      {"XST-2", "2024-05-01T23:04:05+02:00"},
      {"NST+3:30", "2024-05-01T17:34:05-03:30"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.zone);
    const TimeZone zone(row.zone);
    EXPECT_EQ(isoLocalTime(when), row.expected);
  }
}

}  // namespace
}  // namespace platform
