// The local host's IPv4 addresses through Qt's host lookup of the local host name.
#pragma once

#include "platform/local_addresses.h"

namespace platform {

class QtLocalAddresses final : public LocalAddresses {
 public:
  // Blocks until the resolver answers; a host name in the hosts file answers at once.
  LocalAddressList list() override;
};

}  // namespace platform
