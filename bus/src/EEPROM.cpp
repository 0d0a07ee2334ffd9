/*
 * Runs EEPROM transactions over the bit engine and exposes them with their settings through a
 * dispatch table. A transaction is a lambda passed to InTransferFrame, which acquires the port,
 * runs the steps and releases it. Inside, BUS_TRY stops at the first failing step, so the stop bit
 * and frame delay are reached only if everything before them succeeded. The device address and
 * polarity flag are process-wide, while the level table and delays belong to each object.
 */
#include "EEPROM.h"

#include "Factories.h"
#include "ObjectModel.h"

#include <cstring>
#include <new>

namespace bus {

namespace {

// A transaction: nothing is sent when the port cannot be had; otherwise the port is given back
// at its end, also when a step failed.
template <class Steps>
HRESULT InTransferFrame(Steps steps) {
    // The status is S_OK here as well, so it does not tell the caller whether anything was sent.
    if (!AcquirePort()) return S_OK;
    // BUS_TRY returns from the lambda, not from this function, so ReleasePort still runs after a
    // failed step.
    HRESULT hr = steps();
    ReleasePort();
    return hr;
}

// Bit 0 of the address byte gives the direction, so whatever is stored there is overridden:
// DeviceAddress 0xA0 or 0xA1 gives 0xA0 for writing and 0xA1 for reading.
BYTE WriteAddress() { return static_cast<BYTE>(CommonGlobals().DeviceAddress & 0xFE); }
BYTE ReadAddress() { return static_cast<BYTE>(CommonGlobals().DeviceAddress | 1); }

// One array element as a byte.
HRESULT ElementByte(VARTYPE type, const BYTE* element, ULONG size, BYTE& out) {
    if (type == VT_UI1) {
        out = *element;
        return S_OK;
    }
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr;
    if (type == VT_VARIANT) {
        hr = VariantChangeType(&converted, reinterpret_cast<const VARIANT*>(element), 0, VT_UI1);
    } else {
        // The element is copied into an 8-byte field of the variant, so wider ones, such as a
        // 16-byte DECIMAL, must be refused.
        if (size > sizeof(LONGLONG)) return DISP_E_TYPEMISMATCH;
        VARIANT source;
        VariantInit(&source);
        source.vt = type;
        // This is a bitwise copy: a string or object pointer still belongs to the array, so source
        // must not be cleared.
        std::memcpy(&source.llVal, element, size);
        // Values that do not fit a byte fail instead of being cut, for example 300 in a VT_I2
        // element.
        hr = VariantChangeType(&converted, &source, 0, VT_UI1);
    }
    if (FAILED(hr)) return hr;
    out = converted.bVal;
    return S_OK;
}

// The first `count` elements of the array in `data` (the value itself, or one it refers to).
HRESULT CollectBytes(const VARIANT* data, BYTE count, BYTE* out) {
    // Follows one level of reference, the form in which a caller's variable holding an array can
    // arrive.
    if (data->vt == (VT_BYREF | VT_VARIANT)) {
        data = data->pvarVal;
        if (!data) return DISP_E_TYPEMISMATCH;
    }
    if (!(data->vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    SAFEARRAY* array = (data->vt & VT_BYREF) ? (data->pparray ? *data->pparray : nullptr) : data->parray;
    if (!array || SafeArrayGetDim(array) != 1) return DISP_E_TYPEMISMATCH;
    // The elements are walked by the array's own type; a variant that names another is refused.
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != (data->vt & VT_TYPEMASK)) return DISP_E_TYPEMISMATCH;
    if (type == VT_VARIANT && array->cbElements != sizeof(VARIANT)) return DISP_E_TYPEMISMATCH;
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return DISP_E_TYPEMISMATCH;
    // The subtraction is done in 64 bits because extreme bounds would overflow a LONG. Bounds 0 to
    // 7 hold 8 elements, so a count of 8 passes and 9 is refused.
    if (static_cast<LONGLONG>(upper) - lower + 1 < count) return DISP_E_BADINDEX;
    void* elements = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &elements);
    if (FAILED(hr)) return hr;
    const auto* bytes = static_cast<const BYTE*>(elements);
    // Elements are taken from the lower bound up, whatever its value, and the loop ends at the
    // first failed conversion. The unaccess call below must follow in both cases to balance the
    // lock.
    for (unsigned i = 0; i < count && SUCCEEDED(hr); ++i)
        hr = ElementByte(type, bytes + i * array->cbElements, array->cbElements, out[i]);
    SafeArrayUnaccessData(array);
    return hr;
}

}  // namespace

HRESULT EEPROM::SetAddress(BYTE, BYTE) { return S_OK; }

HRESULT EEPROM::BlockRead(BYTE, BYTE, VARIANT* result) {
    if (!result) return E_POINTER;
    VariantInit(result);
    return S_OK;
}

// Start, write address, memory address: the opening of every write-phase transaction.
HRESULT EEPROM::AddressPhase(BYTE highByte, BYTE lowByte) {
    // Needs the port already acquired and leaves the transaction open: the caller goes on with
    // data or a stop. With DeviceAddress 0xA0 and address 0x12, 0x34 the bytes are A0 12 34.
    BUS_TRY(engine_.StartBit());
    BUS_TRY(engine_.WriteData(WriteAddress()));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.WriteData(highByte));
    BUS_TRY(engine_.Ack());
    BUS_TRY(engine_.WriteData(lowByte));
    return engine_.Ack();
}

// A page write: the memory address, then the first ByteCount elements of Data.
HRESULT EEPROM::BlockWrite(BYTE HighByte, BYTE LowByte, BYTE* ByteCount, VARIANT* Data) {
    if (!ByteCount) return E_POINTER;
    if (!Data) return DISP_E_TYPEMISMATCH;
    const BYTE count = *ByteCount;
    // A BYTE count is at most 255, so the buffer fits every request.
    BYTE bytes[256];
    // The data is converted before the port is acquired, so a bad array fails with nothing sent. A
    // count of 0 passes and sends only the address.
    BUS_TRY(CollectBytes(Data, count, bytes));
    return InTransferFrame([&] {
        BUS_TRY(AddressPhase(HighByte, LowByte));
        for (unsigned i = 0; i < count; ++i) {
            BUS_TRY(engine_.WriteData(bytes[i]));
            BUS_TRY(engine_.Ack());
        }
        BUS_TRY(engine_.StopBit());
        // The wait happens before InTransferFrame releases the port, so the port stays held
        // through the frame delay.
        engine_.FrameDelayWait();
        return S_OK;
    });
}

HRESULT EEPROM::ReadByte(BYTE HighByte, BYTE LowByte, BYTE* result) {
    if (!result) return E_POINTER;
    *result = 0;
    // Collected separately so that *result stays 0 if a step after the read fails.
    BYTE value = 0;
    HRESULT hr = InTransferFrame([&] {
        BUS_TRY(AddressPhase(HighByte, LowByte));
        // The write phase only sets the device's memory position. Stopping and starting again with
        // the read address then fetches the byte found there.
        BUS_TRY(engine_.StopBit());
        BUS_TRY(engine_.StartBit());
        BUS_TRY(engine_.WriteData(ReadAddress()));
        BUS_TRY(engine_.Ack());
        value = engine_.ReadData();
        // Not acknowledging the byte tells the device that no more are wanted, so it lets go of
        // the data line for the stop bit.
        BUS_TRY(engine_.NAck());
        BUS_TRY(engine_.StopBit());
        engine_.FrameDelayWait();
        return S_OK;
    });
    if (SUCCEEDED(hr)) *result = value;
    return hr;
}

// With DeviceAddress 0xA0, writing 0x55 to 0x01, 0x20 puts A0 01 20 55 on the bus.
HRESULT EEPROM::WriteByte(BYTE HighByte, BYTE LowByte, BYTE Data) {
    return InTransferFrame([&] {
        BUS_TRY(AddressPhase(HighByte, LowByte));
        BUS_TRY(engine_.WriteData(Data));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.StopBit());
        engine_.FrameDelayWait();
        return S_OK;
    });
}

HRESULT EEPROM::PageErase(BYTE CommandByte, BYTE HighByte, BYTE LowByte, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return InTransferFrame([&] {
        // The opening is spelled out because the command byte goes between the device address and
        // the memory address, where AddressPhase has no place for it.
        BUS_TRY(engine_.StartBit());
        BUS_TRY(engine_.WriteData(WriteAddress()));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.WriteData(CommandByte));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.WriteData(HighByte));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.WriteData(LowByte));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.StopBit());
        engine_.FrameDelayWait();
        return S_OK;
    });
}

HRESULT EEPROM::SetEEPROMAddress(BYTE HighByte, BYTE LowByte) {
    return InTransferFrame([&] {
        BUS_TRY(engine_.StartBit());
        BUS_TRY(engine_.WriteData(WriteAddress()));
        BUS_TRY(engine_.Ack());
        // A zero byte precedes the two address bytes, so AddressPhase does not fit here either.
        BUS_TRY(engine_.WriteData(0));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.WriteData(HighByte));
        BUS_TRY(engine_.Ack());
        BUS_TRY(engine_.WriteData(LowByte));
        BUS_TRY(engine_.NAck());
        BUS_TRY(engine_.StopBit());
        engine_.FrameDelayWait();
        return S_OK;
    });
}

HRESULT EEPROM::put_DeviceAddress(BYTE value) {
    // Read afresh whenever an address byte is built, so a change applies from the next one, for
    // every EEPROM object in the process.
    CommonGlobals().DeviceAddress = value;
    return S_OK;
}
HRESULT EEPROM::get_DeviceAddress(BYTE* value) { return ReturnValue(value, CommonGlobals().DeviceAddress); }

HRESULT EEPROM::Portin(SHORT CurrentPortAddress, SHORT* result) {
    if (!result) return E_POINTER;
    BYTE value = 0;
    // The byte is widened without sign, so 0xFF reads as 255. On failure value is still 0 and the
    // failing status is returned with it.
    HRESULT hr = engine_.Portin(CurrentPortAddress, &value);
    *result = value;
    return hr;
}
HRESULT EEPROM::Portout(SHORT CurrentPortAddress, SHORT Value) {
    // Only the low byte goes out: both -1 and 255 write 0xFF.
    return engine_.Portout(CurrentPortAddress, static_cast<BYTE>(Value & 0xFF));
}

HRESULT EEPROM::put_DataInverted(VARIANT_BOOL value) {
    engine_.SetDataInverted(value);
    return S_OK;
}
HRESULT EEPROM::get_DataInverted(VARIANT_BOOL* value) {
    // The shared flag holds just the low byte, 0xFF for VARIANT_TRUE, so it is turned back into a
    // proper VARIANT_BOOL.
    return ReturnValue(value, CommonGlobals().DataInverted ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT EEPROM::put_FrameDelay(float value) {
    engine_.FrameDelayValue = value;
    return S_OK;
}
HRESULT EEPROM::get_FrameDelay(float* value) { return ReturnValue(value, engine_.FrameDelayValue); }

HRESULT EEPROM::put_Delay(SHORT value) {
    Delay_ = value;
    // Every SHORT is exact as a float. The unit is whole seconds, or yields when RelativeDelayOn
    // is set, so 1 means a full second per bit delay in the first case.
    engine_.BitDelayValue = value;
    return S_OK;
}
HRESULT EEPROM::get_Delay(SHORT* value) { return ReturnValue(value, Delay_); }

HRESULT EEPROM::put_RelativeDelayOn(VARIANT_BOOL value) {
    engine_.RelativeDelayOn = value;
    return S_OK;
}
HRESULT EEPROM::get_RelativeDelayOn(VARIANT_BOOL* value) { return ReturnValue(value, engine_.RelativeDelayOn); }

using I = _EEPROM;
// The put and get rows of a property share one name and id. The argument types must follow the
// method's parameter order; the last type is the result, with VT_EMPTY for none.
const com::DispMember EEPROM::kDispTable[] = {
    com::Method<&I::SetAddress, VT_UI1, VT_UI1>("SetAddress", 1, VT_EMPTY),
    com::Method<&I::BlockRead, VT_UI1, VT_UI1>("BlockRead", 2, VT_VARIANT),
    com::Method<&I::BlockWrite, VT_UI1, VT_UI1, VT_BYREF | VT_UI1, VT_BYREF | VT_VARIANT>("BlockWrite", 3, VT_EMPTY),
    com::Method<&I::ReadByte, VT_UI1, VT_UI1>("ReadByte", 4, VT_UI1),
    com::Method<&I::WriteByte, VT_UI1, VT_UI1, VT_UI1>("WriteByte", 5, VT_EMPTY),
    com::Method<&I::PageErase, VT_UI1, VT_UI1, VT_UI1>("PageErase", 6, VT_BOOL),
    com::Put<&I::put_DeviceAddress>("DeviceAddress", 7, VT_UI1),
    com::Get<&I::get_DeviceAddress>("DeviceAddress", 7, VT_UI1),
    com::Method<&I::SetEEPROMAddress, VT_UI1, VT_UI1>("SetEEPROMAddress", 8, VT_EMPTY),
    com::Method<&I::Portin, VT_I2>("Portin", 9, VT_I2),
    com::Method<&I::Portout, VT_I2, VT_I2>("Portout", 10, VT_EMPTY),
    com::Put<&I::put_DataInverted>("DataInverted", 11, VT_BOOL),
    com::Get<&I::get_DataInverted>("DataInverted", 11, VT_BOOL),
    com::Put<&I::put_FrameDelay>("FrameDelay", 12, VT_R4),
    com::Get<&I::get_FrameDelay>("FrameDelay", 12, VT_R4),
    com::Put<&I::put_Delay>("Delay", 13, VT_I2),
    com::Get<&I::get_Delay>("Delay", 13, VT_I2),
    com::Put<&I::put_RelativeDelayOn>("RelativeDelayOn", 14, VT_BOOL),
    com::Get<&I::get_RelativeDelayOn>("RelativeDelayOn", 14, VT_BOOL),
};
// Must stay below the table in this file, because the header declares the array without a size.
const size_t EEPROM::kDispCount = sizeof(kDispTable) / sizeof(kDispTable[0]);

// A failed allocation leaves *out null and becomes E_OUTOFMEMORY rather than an exception.
HRESULT CreateEEPROM(_EEPROM** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) EEPROM();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace bus
