// The channel routines that fill the limit gauge from the chip, and the gauge's two styles.
// Mode 1 loads the channel's limits into the markers and bands (and, for voltages and fans,
// shows the reading too); any other mode shows the reading only.
#pragma once

#include "core/Conversions.h"

#include <cstdint>

namespace core {

// The engine behind every routine below.
void ShowChannel(ChannelId id, int16_t mode);

void ShowFan1(int16_t mode);  // ShowAin1 when Fan1IsFan is not 1
void ShowFan2(int16_t mode);  // ShowAin2 when Fan2IsFan is not 1
void ShowAin1(int16_t mode);
void ShowAin2(int16_t mode);
void ShowExtTemp1(int16_t mode);
void ShowIntTemp(int16_t mode);
void ShowVccp2(int16_t mode);
void ShowVccp1(int16_t mode);
void Show2V5(int16_t mode);
void ShowVcc3V3(int16_t mode);
void ShowVcc5V(int16_t mode);
void Show5V(int16_t mode);
void Show12V(int16_t mode);
// External 2: ShowExtTemp2 loads the limits (mode 1); the main window's
// read_externaltemp2_bargraph_stats shows the reading (mode 0) and forwards here.
void ShowExtTemp2(int16_t mode);
void read_externaltemp2_bargraph_stats(int16_t mode);

// The routine of a visual-display item: 3 and 4 by the fan flags, 10 by VccIs3V3, 14 by the
// mode (1: ShowExtTemp2, else read_externaltemp2_bargraph_stats); other items do nothing.
// The polling tick calls ShowItem(SelectedChannel, 0).
void ShowItem(int item, int16_t mode);

// Gauge styles: two limits with both bands, or the single fan-speed limit.
void ShowGaugeLimits();
void ShowGaugeFanLimit();

}  // namespace core
