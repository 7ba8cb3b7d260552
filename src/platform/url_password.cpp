#include "platform/url_password.h"

#include <algorithm>

#include "platform/secret_box.h"

namespace platform {

bool isPostgresUrl(std::string_view url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::optional<UrlPart> findUrlPassword(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  const std::size_t authority = scheme + 3;
  const std::size_t colon = url.find(':', authority);
  // A protected password may hold '/': it runs from its prefix to the '@' (never in it).
  if (colon != std::string_view::npos && SecretBox::isProtected(url.substr(colon + 1))) {
    const std::size_t at = url.find('@', colon);
    if (at != std::string_view::npos) return UrlPart{colon + 1, at - colon - 1};
  }
  // Otherwise the user information ends at the last '@' before the first '/', '?' or '#'.
  const std::size_t hostEnd = std::min(url.find_first_of("/?#", authority), url.size());
  const std::size_t at = url.substr(0, hostEnd).rfind('@');
  if (at != std::string_view::npos && at >= authority && colon != std::string_view::npos &&
      colon < at) {
    return UrlPart{colon + 1, at - colon - 1};
  }
  // A "password=" parameter of the query.
  const std::size_t query = url.find('?', hostEnd);
  if (query == std::string_view::npos) return std::nullopt;
  constexpr std::string_view kKey = "password=";
  for (std::size_t start = query + 1; start < url.size();) {
    const std::size_t end = std::min(url.find('&', start), url.size());
    if (url.substr(start, end - start).starts_with(kKey)) {
      return UrlPart{start + kKey.size(), end - start - kKey.size()};
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string withUrlPassword(std::string_view url, const UrlPart& part, std::string_view password) {
  std::string result(url.substr(0, part.begin));
  result += password;
  result += url.substr(part.begin + part.size);
  return result;
}

std::string withoutUrlPassword(std::string_view url) {
  const std::optional<UrlPart> password = findUrlPassword(url);
  if (!password) return std::string(url);
  std::string shown(url.substr(0, password->begin - 1));  // the ':' or '=' before it goes too
  std::string_view rest = url.substr(password->begin + password->size);
  if (url[password->begin - 1] == '=') {
    // A parameter: leave it out whole, with the '&' that joined it.
    shown.resize(shown.size() - std::string_view("password").size());
    if (rest.starts_with('&')) rest.remove_prefix(1);
    if (rest.empty() && (shown.ends_with('&') || shown.ends_with('?'))) shown.pop_back();
  }
  return shown + std::string(rest);
}

}  // namespace platform
