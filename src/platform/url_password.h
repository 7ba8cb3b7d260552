// The password inside a database URL ("scheme://user:PASSWORD@host/..." or a "password="
// parameter), found so that it can be stored protected and left out of messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UrlPart {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// Whether url names a PostgreSQL server: it begins with "postgresql://" or "postgres://".
bool isPostgresUrl(std::string_view url);
// Where the password is in url, or nothing when it holds none. A password stored protected
// (secret_box.h) may hold '/' and '+'; it is found all the same.
std::optional<UrlPart> findUrlPassword(std::string_view url);
// url with the password put in its place.
std::string withUrlPassword(std::string_view url, const UrlPart& part, std::string_view password);
// url as messages show it: the password left out.
std::string withoutUrlPassword(std::string_view url);

}  // namespace platform
