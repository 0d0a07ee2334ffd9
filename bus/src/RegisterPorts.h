// Direct access to the selected port's data, status and control registers.
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

#include <iterator>

namespace bus {

// Register frame of one access at PortAddress + offset: a read yields 0 and a write is dropped
// when the port cannot be acquired.
HRESULT RegisterWrite(int offset, BYTE value);
HRESULT RegisterRead(int offset, BYTE* value);

class DataPort final : public com::DispatchObject<DataPort, _DataPort, IID__DataPort> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // Creates the DataPort's own EEPROM.
    static HRESULT Create(_DataPort** out);

    HRESULT get_EEPROM(_EEPROM** value) override;
    HRESULT putref_EEPROM(_EEPROM* value) override;
    HRESULT put_Value(BYTE value) override;
    HRESULT get_Value(BYTE* value) override;

private:
    friend class com::DispatchObject<DataPort, _DataPort, IID__DataPort>;
    DataPort() = default;
    ~DataPort() = default;

    LiveObject live_;
    com::Ptr<_EEPROM> eeprom_;
};

// StatusPort and ControlPort: the register at PortAddress + Offset, read and written whole.
template <class Interface, const IID& Iid, int Offset>
class OffsetPort final : public com::DispatchObject<OffsetPort<Interface, Iid, Offset>, Interface, Iid> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    static HRESULT Create(Interface** out) {
        if (!out) return E_POINTER;
        *out = new OffsetPort();
        return S_OK;
    }

    HRESULT put_Value(BYTE value) override { return RegisterWrite(Offset, value); }
    HRESULT get_Value(BYTE* value) override { return RegisterRead(Offset, value); }

private:
    friend class com::DispatchObject<OffsetPort, Interface, Iid>;
    OffsetPort() = default;
    ~OffsetPort() = default;

    LiveObject live_;
};

template <class Interface, const IID& Iid, int Offset>
const com::DispMember OffsetPort<Interface, Iid, Offset>::kDispTable[] = {
    com::Put<&Interface::put_Value>("Value", 1, VT_UI1),
    com::Get<&Interface::get_Value>("Value", 1, VT_UI1),
};
template <class Interface, const IID& Iid, int Offset>
const size_t OffsetPort<Interface, Iid, Offset>::kDispCount = std::size(kDispTable);

using StatusPort = OffsetPort<_StatusPort, IID__StatusPort, 1>;
using ControlPort = OffsetPort<_ControlPort, IID__ControlPort, 2>;

}  // namespace bus
