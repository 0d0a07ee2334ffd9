#include "BitEngine.h"

namespace bus {

namespace {
constexpr float kSecondsPerDay = 86400.0f;
constexpr BYTE kStatusSda = 0x10;  // SDA read back, inverted, on status bit 4
}  // namespace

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
void BitEngine<A, C>::WaitSeconds(float v) {
    if (!(v > 0)) return;
    const float start = winapi_Timer();
    for (;;) {
        float elapsed = winapi_Timer() - start;
        if (elapsed < 0) elapsed += kSecondsPerDay;  // past midnight
        if (elapsed >= v) return;
        DoEvents();
    }
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::StartBit() {
    BUS_TRY(Write(Levels.BothHigh));
    BitDelay();
    BUS_TRY(Write(Levels.SdaLow));
    BitDelay();
    return Write(Levels.BothLow);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::StopBit() {
    BUS_TRY(Write(Levels.BothLow));
    BitDelay();
    BUS_TRY(Write(Levels.SdaLow));
    BitDelay();
    return Write(Levels.BothHigh);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::Ack() {
    BitDelay();
    BUS_TRY(Write(Levels.SclLow));
    BUS_TRY(Write(Levels.BothHigh));
    BitDelay();
    BUS_TRY(Write(Levels.SdaLow));
    return Write(Levels.BothLow);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::NAck() {
    BUS_TRY(Write(Levels.SclLow));
    BUS_TRY(Write(Levels.BothHigh));
    BitDelay();
    BUS_TRY(Write(Levels.SclLow));
    return Write(Levels.BothLow);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::PreStart() {
    BUS_TRY(Write(Levels.BothLow));
    BitDelay();
    BUS_TRY(Write(Levels.SclLow));
    BitDelay();
    return Write(Levels.BothHigh);
}

template <PortAccess A, OneBitClock C>
HRESULT BitEngine<A, C>::WriteData(BYTE data) {
    for (int k = 7; k >= 0; --k) {
        if (data & (1u << k)) {
            if constexpr (C == OneBitClock::FourDelays) {
                BitDelay();
                BUS_TRY(Write(Levels.SclLow));
                BitDelay();
                BUS_TRY(Write(Levels.BothHigh));
                BitDelay();
                BUS_TRY(Write(Levels.SclLow));
                BitDelay();
                BUS_TRY(Write(Levels.BothLow));
            } else {
                BitDelay();
                BUS_TRY(Write(Levels.SclLow));
                BUS_TRY(Write(Levels.BothHigh));
                BitDelay();
                BUS_TRY(Write(Levels.SclLow));
                BUS_TRY(Write(Levels.BothLow));
            }
        } else {
            BitDelay();
            BUS_TRY(Write(Levels.BothLow));
            BUS_TRY(Write(Levels.SdaLow));
            BitDelay();
            BUS_TRY(Write(Levels.BothLow));
            BUS_TRY(Write(Levels.BothLow));
        }
    }
    return S_OK;
}

template <PortAccess A, OneBitClock C>
BYTE BitEngine<A, C>::ReadData() {
    const SHORT status = PortRegister(CommonGlobals().PortAddress, 1);
    unsigned result = 0;
    BYTE s = 0;  // a failed read keeps the previous sample
    (void)Write(Levels.BothLow);
    for (int i = 7; i >= 0; --i) {
        BitDelay();
        (void)Write(Levels.SclLow);
        (void)Write(Levels.BothHigh);
        BitDelay();
        (void)Portin(status, &s);
        (void)Write(Levels.SclLow);
        if ((s & kStatusSda) == kStatusSda) result |= 1u << i;
    }
    return static_cast<BYTE>(~result);
}

template class BitEngine<PortAccess::WhileClaimed, OneBitClock::FourDelays>;
template class BitEngine<PortAccess::Always, OneBitClock::TwoDelays>;

}  // namespace bus
