// Local addresses for tests: returns what the test put in, and counts the calls.
#pragma once

#include "platform/local_addresses.h"

namespace platform {

class FakeLocalAddresses final : public LocalAddresses {
 public:
  LocalAddressList list() override {
    ++calls;
    return result;
  }

  LocalAddressList result;
  int calls = 0;
};

}  // namespace platform
