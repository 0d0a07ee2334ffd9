// The serial-EEPROM engine: a second bus master on the same port and board wiring, for EEPROMs
// with a two-byte memory address.
#pragma once

#include "BitEngine.h"
#include "ObjectModel.h"

#include <ZunarCom/ZunarCom.h>
#include <com/dispatch.h>

namespace bus {

// Implements the _EEPROM interface on an engine of its own. That engine uses the Always access
// rule, so Portin and Portout reach the port even when no transfer holds it; the transactions
// still acquire it first.
class EEPROM final : public com::DispatchObject<EEPROM, _EEPROM, IID__EEPROM> {
public:
    EEPROM() = default;

    HRESULT SetAddress(BYTE HighByte, BYTE LowByte) override;
    HRESULT BlockRead(BYTE HighByte, BYTE LowByte, VARIANT* result) override;
    HRESULT BlockWrite(BYTE HighByte, BYTE LowByte, BYTE* ByteCount, VARIANT* Data) override;
    HRESULT ReadByte(BYTE HighByte, BYTE LowByte, BYTE* result) override;
    HRESULT WriteByte(BYTE HighByte, BYTE LowByte, BYTE Data) override;
    HRESULT PageErase(BYTE CommandByte, BYTE HighByte, BYTE LowByte, VARIANT_BOOL* result) override;
    HRESULT put_DeviceAddress(BYTE value) override;
    HRESULT get_DeviceAddress(BYTE* value) override;
    HRESULT SetEEPROMAddress(BYTE HighByte, BYTE LowByte) override;
    HRESULT Portin(SHORT CurrentPortAddress, SHORT* result) override;
    HRESULT Portout(SHORT CurrentPortAddress, SHORT Value) override;
    HRESULT put_DataInverted(VARIANT_BOOL value) override;
    HRESULT get_DataInverted(VARIANT_BOOL* value) override;
    HRESULT put_FrameDelay(float value) override;
    HRESULT get_FrameDelay(float* value) override;
    HRESULT put_Delay(SHORT value) override;
    HRESULT get_Delay(SHORT* value) override;
    HRESULT put_RelativeDelayOn(VARIANT_BOOL value) override;
    HRESULT get_RelativeDelayOn(VARIANT_BOOL* value) override;

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // Refers into engine_, so it is valid only while the object lives and shows later polarity
    // changes.
    const LevelSet& Levels() const { return engine_.Levels; }

private:
    // Shared opening of BlockWrite, ReadByte and WriteByte; call it only inside an acquired
    // transfer.
    HRESULT AddressPhase(BYTE highByte, BYTE lowByte);

    // The delay as the caller set it, returned by get_Delay. put_Delay also stores it in
    // engine_.BitDelayValue, which does the timing, so both must change together.
    SHORT Delay_ = 0;
    EEPROMEngine engine_;  // levels, RelativeDelayOn, the delay counter, FrameDelay
    LiveObject live_;
};

}  // namespace bus
