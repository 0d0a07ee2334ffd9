// The bit engine shared by the two software bus masters on the parallel port: the level table,
// the bit primitives on the board's SCL/SDA lines and the bit and frame delays.
#pragma once

#include "Clock.h"
#include "CommonGlobals.h"

#include <bit>

namespace bus {

// Complete values for data-register bits 1 (SDA) and 0 (SCL).
struct LevelSet {
    BYTE BothHigh;
    BYTE SdaLow;
    BYTE BothLow;
    BYTE SclLow;
};
inline constexpr LevelSet kPlainLevels{3, 1, 0, 2};
inline constexpr LevelSet kInvertedLevels{0, 2, 3, 1};

// Where the two masters differ.
enum class PortAccess {
    WhileClaimed,  // port input and output only while a transfer holds the port
    Always,        // at once, claimed or not
};
enum class OneBitClock {
    FourDelays,  // D; CL; D; BH; D; CL; D; BL
    TwoDelays,   // D; CL; BH; D; CL; BL
};

template <PortAccess Access, OneBitClock Clock>
class BitEngine {
public:
    LevelSet Levels = kInvertedLevels;
    float BitDelayValue = 0;    // seconds, or yields when RelativeDelayOn is set
    float FrameDelayValue = 0;  // the same, after each transaction
    VARIANT_BOOL RelativeDelayOn = VARIANT_FALSE;
    float DelayCounter = 0;

    // Port input and output at an I/O address (honours the port access rule).
    HRESULT Portout(SHORT address, BYTE value) {
        if constexpr (Access == PortAccess::WhileClaimed) {
            if (!CommonGlobals().PortClaimed) return S_OK;
        }
        return KitOutByte(address, value);
    }
    HRESULT Portin(SHORT address, BYTE* value) {
        if constexpr (Access == PortAccess::WhileClaimed) {
            if (!CommonGlobals().PortClaimed) {
                *value = 0;
                return S_OK;
            }
        }
        LONG in = 0;
        HRESULT hr = KitInByte(address, &in);
        if (SUCCEEDED(hr)) *value = static_cast<BYTE>(in);
        return hr;
    }

    // One data-register write: the level byte ORed with the shared mask.
    HRESULT Write(BYTE level) { return Put(OpenLine(), level); }

    void BitDelay() { Wait(BitDelayValue); }
    void FrameDelayWait() { Wait(FrameDelayValue); }

    HRESULT StartBit();
    HRESULT StopBit();
    HRESULT Ack();
    HRESULT NAck();
    HRESULT PreStart();
    HRESULT WriteData(BYTE data);
    // Skips failing steps; always succeeds.
    BYTE ReadData();

    // The polarity write: the shared flag takes the low byte; True loads the inverted set,
    // False the plain set, any other value leaves the levels.
    void SetDataInverted(VARIANT_BOOL value) {
        CommonGlobals().DataInverted = static_cast<BYTE>(value & 0xFF);
        if (value == VARIANT_TRUE)
            Levels = kInvertedLevels;
        else if (value == VARIANT_FALSE)
            Levels = kPlainLevels;
    }

private:
    // What the data-register writes of a bit sequence use. Other code can run only while a delay
    // yields, so a sequence reads it again after each delay it waits.
    struct Line {
        kit::OutByteFn out;  // nullptr: not bound yet
        SHORT address;
        BYTE mask;
    };
    static void Drop(int32_t, int32_t) {}
    static Line OpenLine() {
        const CommonGlobalsState& g = CommonGlobals();
        if constexpr (Access == PortAccess::WhileClaimed) {
            if (!g.PortClaimed) return {&Drop, 0, 0};
        }
        return {kit::g_outByte, g.PortAddress, g.BitsToStayHigh};
    }
    static HRESULT Put(const Line& line, BYTE level) {
        const auto value = static_cast<BYTE>(level | line.mask);
        if (!line.out) [[unlikely]]
            return KitOutByte(line.address, value);
        line.out(line.address, value);
        return S_OK;
    }
    // first, bit delay, second, bit delay, third.
    HRESULT ThreeWrites(BYTE first, BYTE second, BYTE third);
    // The bit delay inside a sequence (the test is BitDelayValue != 0 on the bits).
    void Pause(Line& line) {
        if ((std::bit_cast<uint32_t>(BitDelayValue) << 1) == 0) return;
        BitDelay();
        line = OpenLine();
    }

    void Wait(float v) {
        if (v == 0) return;
        if (RelativeDelayOn) {
            YieldCount(v);
            return;
        }
        bus::WaitSeconds(v);
    }
    void YieldCount(float v);
};

using SMBusEngine = BitEngine<PortAccess::WhileClaimed, OneBitClock::FourDelays>;
using EEPROMEngine = BitEngine<PortAccess::Always, OneBitClock::TwoDelays>;

extern template class BitEngine<PortAccess::WhileClaimed, OneBitClock::FourDelays>;
extern template class BitEngine<PortAccess::Always, OneBitClock::TwoDelays>;

// A step of a bit sequence: a failing step ends the sequence with its status.
#define BUS_TRY(expr)                        \
    do {                                     \
        HRESULT bus_hr_ = (expr);            \
        if (FAILED(bus_hr_)) return bus_hr_; \
    } while (0)

}  // namespace bus
