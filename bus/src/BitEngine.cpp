/*
 * Produces two-wire bus signals by writing SDA and SCL levels to a port, with pauses between the
 * edges. StartBit, WriteData, Ack and StopBit are the pieces of a frame, and a caller puts them in
 * order. Most leave both lines low so that the next piece can follow, while StopBit and PreStart
 * leave them high. The template arguments choose the port access rule and the number of pauses in
 * a one bit.
 */
#include "BitEngine.h"

namespace bus {

namespace {
constexpr BYTE kStatusSda = 0x10;  // SDA read back, inverted, on status bit 4
}  // namespace

// Runs DoEvents once for each whole or started unit of v: 2.5 gives three passes and leaves
// DelayCounter at 3. Zero or a negative v gives none.
template <PortAccess A, OneBitClock C>
void BitEngine<A, C>::YieldCount(float v) {
    // A whole count, so that long delays do not stall where the float counter stops growing.
    DelayCounter = 0;
    for (double count = 0; count < v; count += 1) {
        DelayCounter = static_cast<float>(count + 1);
        DoEvents();
    }
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::ThreeWrites(BYTE first, BYTE second, BYTE third) {
    Line line = OpenLine();
    BUS_TRY(Put(line, first));
    Pause(line);
    BUS_TRY(Put(line, second));
    Pause(line);
    return Put(line, third);
}

// SDA falls while SCL is still high, which is what marks a start; StopBit runs the same levels
// backwards.
template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::StartBit() {
    return ThreeWrites(Levels.BothHigh, Levels.SdaLow, Levels.BothLow);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::StopBit() {
    return ThreeWrites(Levels.BothLow, Levels.SdaLow, Levels.BothHigh);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::Ack() {
    Line line = OpenLine();
    Pause(line);
    BUS_TRY(Put(line, Levels.SclLow));
    BUS_TRY(Put(line, Levels.BothHigh));
    Pause(line);
    BUS_TRY(Put(line, Levels.SdaLow));
    return Put(line, Levels.BothLow);
}

// SDA stays high for the whole clock pulse, and SCL falls before it, so no start condition arises.
template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::NAck() {
    Line line = OpenLine();
    BUS_TRY(Put(line, Levels.SclLow));
    BUS_TRY(Put(line, Levels.BothHigh));
    Pause(line);
    BUS_TRY(Put(line, Levels.SclLow));
    return Put(line, Levels.BothLow);
}

// Raises SDA while SCL is low, then SCL, so both lines end high without a stop condition and
// StartBit can follow as a repeated start.
template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::PreStart() {
    return ThreeWrites(Levels.BothLow, Levels.SclLow, Levels.BothHigh);
}

// Sends the highest bit first and changes SDA only while SCL is low. Ones and zeros both take four
// writes, so a byte takes 32. With FourDelays, 0x5C (four ones, four zeros) has 24 pauses,
// otherwise 16. The acknowledge clock is left to the caller.
template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::WriteData(BYTE data) {
    Line line = OpenLine();
    for (int k = 7; k >= 0; --k) {
        if (data & (1u << k)) {
            if constexpr (C == OneBitClock::FourDelays) {
                Pause(line);
                BUS_TRY(Put(line, Levels.SclLow));
                Pause(line);
                BUS_TRY(Put(line, Levels.BothHigh));
                Pause(line);
                BUS_TRY(Put(line, Levels.SclLow));
                Pause(line);
                BUS_TRY(Put(line, Levels.BothLow));
            } else {
                Pause(line);
                BUS_TRY(Put(line, Levels.SclLow));
                BUS_TRY(Put(line, Levels.BothHigh));
                Pause(line);
                BUS_TRY(Put(line, Levels.SclLow));
                BUS_TRY(Put(line, Levels.BothLow));
            }
        } else {
            Pause(line);
            BUS_TRY(Put(line, Levels.BothLow));
            BUS_TRY(Put(line, Levels.SdaLow));
            Pause(line);
            BUS_TRY(Put(line, Levels.BothLow));
            BUS_TRY(Put(line, Levels.BothLow));
        }
    }
    return S_OK;
}

template <PortAccess A, OneBitClock C>
BYTE BitEngine<A, C>::ReadData() {
    Line line = OpenLine();
    unsigned result = 0;
    BYTE s = 0;  // a failed read keeps the previous sample
    (void)Put(line, Levels.BothLow);
    for (int i = 7; i >= 0; --i) {
        Pause(line);
        (void)Put(line, Levels.SclLow);
        (void)Put(line, Levels.BothHigh);
        // SDA has been released, so the device drives it; it is sampled while SCL is high.
        Pause(line);
        (void)Portin(PortRegister(CommonGlobals().PortAddress, 1), &s);  // the port selected now
        (void)Put(line, Levels.SclLow);
        if ((s & kStatusSda) == kStatusSda) result |= 1u << i;
    }
    // Status bits are inverted, so for 0x41 the loop collects 0xBE and this turns it back. If
    // every port read fails, s stays 0 and the result is 0xFF.
    return static_cast<BYTE>(~result);
}

// The member bodies are visible only in this source file, so another combination of arguments
// needs its own line here to link.
template class BitEngine<PortAccess::WhileClaimed, OneBitClock::FourDelays>;
template class BitEngine<PortAccess::Always, OneBitClock::TwoDelays>;

}  // namespace bus
