// Direct access to the selected port's data, status and control registers.
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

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

class StatusPort final : public com::DispatchObject<StatusPort, _StatusPort, IID__StatusPort> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    static HRESULT Create(_StatusPort** out);

    HRESULT put_Value(BYTE value) override;
    HRESULT get_Value(BYTE* value) override;

private:
    friend class com::DispatchObject<StatusPort, _StatusPort, IID__StatusPort>;
    StatusPort() = default;
    ~StatusPort() = default;

    LiveObject live_;
};

class ControlPort final : public com::DispatchObject<ControlPort, _ControlPort, IID__ControlPort> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    static HRESULT Create(_ControlPort** out);

    HRESULT put_Value(BYTE value) override;
    HRESULT get_Value(BYTE* value) override;

private:
    friend class com::DispatchObject<ControlPort, _ControlPort, IID__ControlPort>;
    ControlPort() = default;
    ~ControlPort() = default;

    LiveObject live_;
};

}  // namespace bus
