// The SMBus master for the evaluation board on the parallel port: the PC clocks SCL and SDA on
// the port's data register and reads SDA back on the status register.
#pragma once

#include "BitEngine.h"
#include "ObjectModel.h"

#include <ZunarCom/ZunarCom.h>
#include <com/dispatch.h>

namespace bus {

// A thin COM layer over SMBusEngine: it checks pointers, claims the port and orders the steps,
// while the engine makes the signals. Delays and RepeatedStart are per object, but the port,
// device address, inversion and BitsToStayHigh are shared with every other object.
class SMBusProtocall final : public com::DispatchObject<SMBusProtocall, _SMBusProtocall, IID__SMBusProtocall> {
public:
    // Resets the shared BitsToStayHigh, so creating an object affects existing ones.
    SMBusProtocall();

    HRESULT put_Delay(float value) override;
    HRESULT get_Delay(float* value) override;
    HRESULT put_RepeatedStart(VARIANT_BOOL value) override;
    HRESULT get_RepeatedStart(VARIANT_BOOL* value) override;
    HRESULT Portin(SHORT CurrentPortAddress, BYTE* result) override;
    HRESULT Portout(SHORT CurrentPortAddress, BYTE Value) override;
    HRESULT put_AddressPointer(BYTE value) override;
    HRESULT get_AddressPointer(BYTE* value) override;
    HRESULT put_BitsToStayHigh(BYTE value) override;
    HRESULT get_BitsToStayHigh(BYTE* value) override;
    HRESULT put_TotalSpeed(SHORT value) override;
    HRESULT get_TotalSpeed(SHORT* value) override;
    HRESULT put_ThereWasNoAck(VARIANT_BOOL value) override;
    HRESULT get_ThereWasNoAck(VARIANT_BOOL* value) override;
    HRESULT put_PortAddress(SHORT value) override;
    HRESULT get_PortAddress(SHORT* value) override;
    HRESULT put_DeviceAddress(BYTE value) override;
    HRESULT get_DeviceAddress(BYTE* value) override;
    HRESULT put_DataInverted(VARIANT_BOOL value) override;
    HRESULT get_DataInverted(VARIANT_BOOL* value) override;
    HRESULT put_CheckForAck(VARIANT_BOOL value) override;
    HRESULT get_CheckForAck(VARIANT_BOOL* value) override;
    HRESULT put_OrBits(BYTE value) override;
    HRESULT get_OrBits(BYTE* value) override;
    // Can be called alone or while the port is claimed; the same holds for NAck, StartBit,
    // StopBit, ReadData and WriteData.
    HRESULT Ack() override;
    // A result of 0 with S_OK can also mean that the port was not available.
    HRESULT PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) override;
    HRESULT NAck() override;
    // Null for either pointer gives E_POINTER before the port is touched.
    HRESULT PortWrite(BYTE DeviceAddress, BYTE* AddressPointer, BYTE* Data) override;
    HRESULT PreStart() override;
    HRESULT ReadData(BYTE* result) override;
    HRESULT StartBit() override;
    HRESULT StopBit() override;
    HRESULT WriteData(BYTE* Data) override;
    HRESULT Detect(SHORT port, SHORT* result) override;
    HRESULT put_RelativeDelayOn(VARIANT_BOOL value) override;
    HRESULT get_RelativeDelayOn(VARIANT_BOOL* value) override;
    HRESULT put_FrameDelay(float value) override;
    HRESULT get_FrameDelay(float* value) override;

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // The current level set (for tests and the object model).
    const LevelSet& Levels() const { return engine_.Levels; }

private:
    // Read and Write assume a claimed port; PortRead and PortWrite are the callers that acquire
    // and release it.
    HRESULT Read(BYTE deviceAddress, BYTE addressPointer, BYTE& result);
    HRESULT Write(BYTE deviceAddress, BYTE addressPointer, BYTE data);

    BYTE OrBits_ = 0;
    VARIANT_BOOL CheckForAck_ = VARIANT_FALSE;
    VARIANT_BOOL ThereWasNoAck_ = VARIANT_FALSE;
    BYTE AddressPointer_ = 0;
    // Decides how Read joins its two phases: VARIANT_FALSE sends a stop and a new start, any other
    // value a repeated start.
    VARIANT_BOOL RepeatedStart_ = VARIANT_FALSE;
    SMBusEngine engine_;  // levels, Delay, FrameDelay, RelativeDelayOn, the delay counter
    LiveObject live_;
};

}  // namespace bus
