// The simulated machine in its default configuration, with the program's bus selection set for
// the board chip (printer port 0x378, 0x5C) or the motherboard chip (SMBus, 0x2D).
#pragma once

#include <hwsim/hwsim.h>

#include <cstdint>

namespace chipbus {

constexpr int16_t PortBase = 0x378;
constexpr int16_t BoardChip = 0x5C;
constexpr int16_t BoardChip7 = 0x2E;
constexpr int16_t MotherboardChip = 0x2D;

// Resets the machine (chips not live), the shared state, and configures the bus library's
// root for the inverted evaluation board. Then selects the board chip.
void resetMachine();
void selectBoard();
void selectMotherboard();

hwsim::Qvm3650& boardChip();
hwsim::Qvm3650& motherboardChip();
hwsim::Port& port();
hwsim::SmbusController& smbus();
// SMBusProtocall.PortAddress as the bus library holds it.
int16_t selectedPort();
// The chip the current bus selection addresses.
hwsim::Qvm3650& chip();

}  // namespace chipbus
