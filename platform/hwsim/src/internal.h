// Private parts of the simulated machine shared between its source files.
#pragma once

#include <hwsim/hwsim.h>

namespace hwsim {
// The machine's time (0 before the machine exists); safe to call while it is being built.
Nanos CurrentTime();
}  // namespace hwsim
