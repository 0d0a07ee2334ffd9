// Private parts of the simulated machine shared between its source files.
#pragma once

#include <hwsim/hwsim.h>

namespace hwsim {
// The machine's time (0 before the machine exists); safe to call while it is being built.
Nanos CurrentTime();

// How many entries a port trace or the SMBus transfer log keeps by default.
constexpr std::size_t kDefaultTraceLimit = 1u << 18;
}  // namespace hwsim
