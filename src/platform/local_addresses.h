// The local host's IPv4 addresses, for the "My IP" choice of the Setup dialog. The real list
// comes from qt/qt_local_addresses.h, a fake for tests from testing/fake_local_addresses.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct LocalAddressList {
  std::vector<std::string> addresses;  // dotted decimal, in the resolver's order
  std::optional<std::string> error;    // plain words when the list could not be made
};

class LocalAddresses {
 public:
  virtual ~LocalAddresses() = default;

  // Resolves the local host name now; waits for the system's resolver.
  virtual LocalAddressList list() = 0;
};

}  // namespace platform
