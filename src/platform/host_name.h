// The name of this machine, as the system gives it.
#pragma once

#include <string>

namespace platform {

// Empty when the system cannot say.
std::string localHostName();

}  // namespace platform
