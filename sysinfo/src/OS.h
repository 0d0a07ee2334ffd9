// The OS class: the Windows version as texts, read once on creation.
#pragma once

#include "Server.h"

#include <ZunarSystemINFO/ZunarSystemINFO.h>
#include <com/dispatch.h>
#include <winapi/winapi.h>

#include <string>

namespace sysinfo {

class OS final : public com::DispatchObject<OS, _OS, IID__OS> {
public:
    OS();

    HRESULT OSCSDVersion(BSTR* result) override;
    HRESULT OSPlatformID(BSTR* result) override;
    HRESULT OSBuildNumber(BSTR* result) override;
    HRESULT OSMinorRev(BSTR* result) override;
    HRESULT OSMajorRev(BSTR* result) override;
    HRESULT OSStringValue(BSTR* result) override;

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

private:
    friend class com::DispatchObject<OS, _OS, IID__OS>;
    ~OS() = default;

    void ReadOSVersion();

    LiveObject live_;
    OSVERSIONINFOA version_{};
    // An unset text is empty.
    std::u16string platformText_, majorText_, minorText_, buildText_, servicePackText_;
};

}  // namespace sysinfo
