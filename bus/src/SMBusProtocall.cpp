/*
 * Performs SMBus byte reads and writes by driving the bit engine one step at a time over the
 * parallel port. PortRead and PortWrite claim the port once and run a whole transaction inside
 * that claim, while the single steps such as StartBit and Ack go through InOwnFrame, which claims
 * the port only if nobody has. Delays and bus levels belong to each object's engine_; port
 * address, device address, inversion flag and BitsToStayHigh are shared through CommonGlobals.
 * When the port cannot be acquired, these calls do nothing and still return S_OK.
 */
#include "SMBusProtocall.h"

#include "Factories.h"
#include "ObjectModel.h"

#include <new>

namespace bus {

namespace {

constexpr float kFrameDelayLimit = 1e10f;

// A primitive called inside a transaction runs as it is; called alone it claims the port for
// itself and does nothing when the port cannot be had.
template <class Steps>
HRESULT InOwnFrame(Steps steps) {
    // The claim is a shared flag, so one made elsewhere counts too. Releasing here would end the
    // outer caller's claim in the middle of its transaction, so this path neither acquires nor
    // releases.
    if (CommonGlobals().PortClaimed) return steps();
    if (!AcquirePort()) return S_OK;
    // The result is held back so that the port is released even when the steps fail.
    HRESULT hr = steps();
    ReleasePort();
    return hr;
}

}  // namespace

// BitsToStayHigh is shared, so creating another SMBusProtocall clears it for existing ones as
// well. Nothing is written to the port here.
SMBusProtocall::SMBusProtocall() { CommonGlobals().BitsToStayHigh = 0; }

// Stored as given; unlike put_FrameDelay, no limits are applied.
HRESULT SMBusProtocall::put_Delay(float value) {
    engine_.BitDelayValue = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_Delay(float* value) { return ReturnValue(value, engine_.BitDelayValue); }

HRESULT SMBusProtocall::put_RepeatedStart(VARIANT_BOOL value) {
    RepeatedStart_ = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_RepeatedStart(VARIANT_BOOL* value) { return ReturnValue(value, RepeatedStart_); }

// Works on the address the caller passes, not on the selected PortAddress, and makes no claim
// here.
HRESULT SMBusProtocall::Portin(SHORT CurrentPortAddress, BYTE* result) {
    if (!result) return E_POINTER;
    return engine_.Portin(CurrentPortAddress, result);
}
HRESULT SMBusProtocall::Portout(SHORT CurrentPortAddress, BYTE Value) {
    return engine_.Portout(CurrentPortAddress, Value);
}

HRESULT SMBusProtocall::put_AddressPointer(BYTE value) {
    AddressPointer_ = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_AddressPointer(BYTE* value) { return ReturnValue(value, AddressPointer_); }

HRESULT SMBusProtocall::put_BitsToStayHigh(BYTE value) {
    CommonGlobalsState& g = CommonGlobals();
    // Stored before the port is tried, so the new value stays in force even when the write below
    // cannot happen. The write goes to PortAddress itself, which is the data register at offset 0.
    g.BitsToStayHigh = value;
    HRESULT hr = S_OK;
    if (AcquirePort()) hr = KitOutByte(g.PortAddress, value);
    ReleasePort();
    return hr;
}
HRESULT SMBusProtocall::get_BitsToStayHigh(BYTE* value) { return ReturnValue(value, CommonGlobals().BitsToStayHigh); }

HRESULT SMBusProtocall::put_TotalSpeed(SHORT) { return S_OK; }
HRESULT SMBusProtocall::get_TotalSpeed(SHORT* value) { return ReturnValue(value, SHORT{0}); }

HRESULT SMBusProtocall::put_ThereWasNoAck(VARIANT_BOOL value) {
    ThereWasNoAck_ = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_ThereWasNoAck(VARIANT_BOOL* value) { return ReturnValue(value, ThereWasNoAck_); }

// Goes straight to the selection, without the refresh of port count and indexed address that
// PrinterPort::put_PortAddress does first.
HRESULT SMBusProtocall::put_PortAddress(SHORT value) { return SelectPortByAddress(value); }
HRESULT SMBusProtocall::get_PortAddress(SHORT* value) { return ReturnValue(value, CommonGlobals().PortAddress); }

HRESULT SMBusProtocall::put_DeviceAddress(BYTE value) {
    CommonGlobals().DeviceAddress = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_DeviceAddress(BYTE* value) { return ReturnValue(value, CommonGlobals().DeviceAddress); }

HRESULT SMBusProtocall::put_DataInverted(VARIANT_BOOL value) {
    // Goes through the engine rather than storing the shared flag directly, as
    // PrinterPort::put_DataInverted does; the getter reads the shared flag.
    engine_.SetDataInverted(value);
    return S_OK;
}
HRESULT SMBusProtocall::get_DataInverted(VARIANT_BOOL* value) {
    return ReturnValue(value, CommonGlobals().DataInverted ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT SMBusProtocall::put_CheckForAck(VARIANT_BOOL value) {
    CheckForAck_ = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_CheckForAck(VARIANT_BOOL* value) { return ReturnValue(value, CheckForAck_); }

HRESULT SMBusProtocall::put_OrBits(BYTE value) {
    OrBits_ = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_OrBits(BYTE* value) { return ReturnValue(value, OrBits_); }

HRESULT SMBusProtocall::Ack() {
    return InOwnFrame([this] { return engine_.Ack(); });
}
HRESULT SMBusProtocall::NAck() {
    return InOwnFrame([this] { return engine_.NAck(); });
}
HRESULT SMBusProtocall::StartBit() {
    return InOwnFrame([this] { return engine_.StartBit(); });
}
HRESULT SMBusProtocall::StopBit() {
    return InOwnFrame([this] { return engine_.StopBit(); });
}
// Calls the engine directly, without the InOwnFrame wrapper of the four steps above.
HRESULT SMBusProtocall::PreStart() { return engine_.PreStart(); }

HRESULT SMBusProtocall::WriteData(BYTE* Data) {
    if (!Data) return E_POINTER;
    // Copied before the frame starts, so the step works on one fixed byte; the caller's variable
    // is only read.
    const BYTE data = *Data;
    return InOwnFrame([this, data] { return engine_.WriteData(data); });
}

// The result is cleared first because InOwnFrame may return S_OK without running the lambda; a 0
// can therefore mean either a zero byte or no port.
HRESULT SMBusProtocall::ReadData(BYTE* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return InOwnFrame([this, result] {
        *result = engine_.ReadData();
        return S_OK;
    });
}

// Sends one byte to one register: start, device address, register number, data, stop, with an
// acknowledge clock after each of the three bytes. The caller must already hold the port, since
// the engine steps are called without InOwnFrame. Bit 0 of deviceAddress is the direction bit on
// the bus and has to be 0 here, for example 0xA0.
HRESULT SMBusProtocall::Write(BYTE deviceAddress, BYTE addressPointer, BYTE data) {
    BUS_TRY(engine_.StartBit());
    BUS_TRY(engine_.WriteData(deviceAddress));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.WriteData(addressPointer));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.WriteData(data));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.StopBit());
    // This wait follows the stop bit but still runs inside the caller's claim, so the port stays
    // taken for the whole frame delay.
    engine_.FrameDelayWait();
    return S_OK;
}

// Both pointers are inputs, passed by reference because the interface declares them so. The device
// address comes from the argument, not from the shared DeviceAddress property.
HRESULT SMBusProtocall::PortWrite(BYTE DeviceAddress, BYTE* AddressPointer, BYTE* Data) {
    if (!AddressPointer || !Data) return E_POINTER;
    if (!AcquirePort()) return S_OK;
    HRESULT hr = Write(DeviceAddress, *AddressPointer, *Data);
    ReleasePort();
    return hr;
}

// Reads one byte in two phases: the first writes the register number to the device, the second
// addresses the device again for reading. As in Write, the port must already be claimed and bit 0
// of deviceAddress must be 0.
HRESULT SMBusProtocall::Read(BYTE deviceAddress, BYTE addressPointer, BYTE& result) {
    const LevelSet& l = engine_.Levels;
    BUS_TRY(engine_.StartBit());
    BUS_TRY(engine_.WriteData(deviceAddress));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.WriteData(addressPointer));
    BUS_TRY(engine_.Ack());
    // The second phase needs a fresh start condition. Without RepeatedStart_ the first phase is
    // closed by a stop bit, which leaves the bus free for a moment. With it there is no stop: the
    // clock is taken low and both lines are raised again, so that the next start bit can pull SDA
    // down while SCL is high.
    if (!RepeatedStart_) {
        BUS_TRY(engine_.StopBit());
        engine_.BitDelay();
    } else {
        BUS_TRY(engine_.Write(l.SclLow));
        engine_.BitDelay();
        BUS_TRY(engine_.Write(l.BothHigh));
    }
    BUS_TRY(engine_.StartBit());
    // Bit 0 set asks for a read: 0xA0 goes out as 0xA1.
    BUS_TRY(engine_.WriteData(static_cast<BYTE>(deviceAddress | 1)));
    BUS_TRY(engine_.Ack());
    result = engine_.ReadData();
    engine_.BitDelay();
    // Refusing the byte tells the device that no more are wanted, so it lets go of SDA and the
    // stop bit can be formed.
    BUS_TRY(engine_.NAck());
    engine_.BitDelay();
    BUS_TRY(engine_.StopBit());
    engine_.FrameDelayWait();
    return S_OK;
}

HRESULT SMBusProtocall::PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) {
    if (!result) return E_POINTER;
    *result = 0;
    if (!AcquirePort()) return S_OK;
    // Read works on a local, so a transaction that fails after the data byte still leaves *result
    // at 0.
    BYTE value = 0;
    HRESULT hr = Read(DeviceAddress, AddressPointer, value);
    ReleasePort();
    if (SUCCEEDED(hr)) *result = value;
    return hr;
}

HRESULT SMBusProtocall::Detect(SHORT, SHORT* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
}

HRESULT SMBusProtocall::put_RelativeDelayOn(VARIANT_BOOL value) {
    engine_.RelativeDelayOn = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_RelativeDelayOn(VARIANT_BOOL* value) { return ReturnValue(value, engine_.RelativeDelayOn); }

HRESULT SMBusProtocall::put_FrameDelay(float value) {
    // A negative delay becomes 0 and one of 2e10 becomes 1e10, the same range
    // SMBus::put_FrameDelay keeps.
    if (value < 0)
        value = 0;
    else if (value > kFrameDelayLimit)
        value = kFrameDelayLimit;
    engine_.FrameDelayValue = value;
    return S_OK;
}
HRESULT SMBusProtocall::get_FrameDelay(float* value) { return ReturnValue(value, engine_.FrameDelayValue); }

using I = _SMBusProtocall;
// The types in angle brackets are the arguments and the last one is the result, so the trailing
// result pointer of PortRead is not listed as an argument. PortWrite and WriteData need VT_BYREF
// because their methods take BYTE pointers as inputs.
const com::DispMember SMBusProtocall::kDispTable[] = {
    com::Put<&I::put_Delay>("Delay", 1, VT_R4),
    com::Get<&I::get_Delay>("Delay", 1, VT_R4),
    com::Put<&I::put_RepeatedStart>("RepeatedStart", 2, VT_BOOL),
    com::Get<&I::get_RepeatedStart>("RepeatedStart", 2, VT_BOOL),
    com::Method<&I::Portin, VT_I2>("Portin", 3, VT_UI1),
    com::Method<&I::Portout, VT_I2, VT_UI1>("Portout", 4, VT_EMPTY),
    com::Put<&I::put_AddressPointer>("AddressPointer", 5, VT_UI1),
    com::Get<&I::get_AddressPointer>("AddressPointer", 5, VT_UI1),
    com::Put<&I::put_BitsToStayHigh>("BitsToStayHigh", 6, VT_UI1),
    com::Get<&I::get_BitsToStayHigh>("BitsToStayHigh", 6, VT_UI1),
    com::Put<&I::put_TotalSpeed>("TotalSpeed", 7, VT_I2),
    com::Get<&I::get_TotalSpeed>("TotalSpeed", 7, VT_I2),
    com::Put<&I::put_ThereWasNoAck>("ThereWasNoAck", 8, VT_BOOL),
    com::Get<&I::get_ThereWasNoAck>("ThereWasNoAck", 8, VT_BOOL),
    com::Put<&I::put_PortAddress>("PortAddress", 9, VT_I2),
    com::Get<&I::get_PortAddress>("PortAddress", 9, VT_I2),
    com::Put<&I::put_DeviceAddress>("DeviceAddress", 10, VT_UI1),
    com::Get<&I::get_DeviceAddress>("DeviceAddress", 10, VT_UI1),
    com::Put<&I::put_DataInverted>("DataInverted", 11, VT_BOOL),
    com::Get<&I::get_DataInverted>("DataInverted", 11, VT_BOOL),
    com::Put<&I::put_CheckForAck>("CheckForAck", 12, VT_BOOL),
    com::Get<&I::get_CheckForAck>("CheckForAck", 12, VT_BOOL),
    com::Put<&I::put_OrBits>("OrBits", 13, VT_UI1),
    com::Get<&I::get_OrBits>("OrBits", 13, VT_UI1),
    com::Method<&I::Ack>("Ack", 14, VT_EMPTY),
    com::Method<&I::PortRead, VT_UI1, VT_UI1>("PortRead", 15, VT_UI1),
    com::Method<&I::NAck>("NAck", 16, VT_EMPTY),
    com::Method<&I::PortWrite, VT_UI1, VT_BYREF | VT_UI1, VT_BYREF | VT_UI1>("PortWrite", 17, VT_EMPTY),
    com::Method<&I::PreStart>("PreStart", 18, VT_EMPTY),
    com::Method<&I::ReadData>("ReadData", 19, VT_UI1),
    com::Method<&I::StartBit>("StartBit", 20, VT_EMPTY),
    com::Method<&I::StopBit>("StopBit", 21, VT_EMPTY),
    com::Method<&I::WriteData, VT_BYREF | VT_UI1>("WriteData", 22, VT_EMPTY),
    com::Method<&I::Detect, VT_I2>("Detect", 23, VT_I2),
    com::Put<&I::put_RelativeDelayOn>("RelativeDelayOn", 24, VT_BOOL),
    com::Get<&I::get_RelativeDelayOn>("RelativeDelayOn", 24, VT_BOOL),
    com::Put<&I::put_FrameDelay>("FrameDelay", 25, VT_R4),
    com::Get<&I::get_FrameDelay>("FrameDelay", 25, VT_R4),
};
const size_t SMBusProtocall::kDispCount = sizeof(kDispTable) / sizeof(kDispTable[0]);

HRESULT CreateSMBusProtocall(_SMBusProtocall** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) SMBusProtocall();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace bus
