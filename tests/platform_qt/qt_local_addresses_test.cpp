#include "platform/qt/qt_local_addresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// The IPv4 addresses the system's resolver gives for this machine's host name, sorted;
// nothing when the name does not resolve.
std::vector<std::string> resolverAddresses() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return {};
  std::vector<std::string> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
    addresses.emplace_back(text);
  }
  freeaddrinfo(found);
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  return addresses;
}

TEST(QtLocalAddresses, lists_what_the_resolver_gives_for_the_host_name) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);  // as in the program, where the lookup runs
  QtLocalAddresses local;
  const LocalAddressList list = local.list();
  const std::vector<std::string> expected = resolverAddresses();
  if (expected.empty()) {
    // No name, a name that does not resolve, or one with IPv6 addresses only.
    EXPECT_TRUE(list.addresses.empty());
    if (list.error) {
      EXPECT_EQ(list.error->rfind("cannot list the local addresses: ", 0), 0u) << *list.error;
    }
    return;
  }
  EXPECT_EQ(list.error, std::nullopt);
  std::vector<std::string> sorted = list.addresses;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "listed twice";
}

}  // namespace
}  // namespace platform
