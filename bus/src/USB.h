// The USB medium: two operations that do nothing.
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

namespace bus {

class USB final : public com::DispatchObject<USB, _USB, IID__USB> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    static HRESULT Create(_USB** out);

    HRESULT OpenUSBPort() override;
    HRESULT CloseUSBPort() override;

private:
    friend class com::DispatchObject<USB, _USB, IID__USB>;
    USB() = default;
    ~USB() = default;

    LiveObject live_;
};

}  // namespace bus
