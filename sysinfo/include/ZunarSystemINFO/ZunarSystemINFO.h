// Type library of the system information library ZunarSystemINFO: classes OS and CPU.
// Members are in slot order after the seven IDispatch slots.
#pragma once

#include <com/com.h>

// Type library {07077C7C-9F6C-11D4-AB6C-00C04F7E5BFB}, version 1.0.
inline constexpr GUID LIBID_ZunarSystemINFO = {
    0x07077C7C, 0x9F6C, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr WORD ZunarSystemINFO_MajorVersion = 1;
inline constexpr WORD ZunarSystemINFO_MinorVersion = 0;

inline constexpr CLSID CLSID_OS = {0x07077C80, 0x9F6C, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__OS = {0x07077C7F, 0x9F6C, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr CLSID CLSID_CPU = {0x07077C82, 0x9F6C, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__CPU = {0x07077C81, 0x9F6C, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};

struct _OS : IDispatch {
    virtual HRESULT OSCSDVersion(BSTR* result) = 0;
    virtual HRESULT OSPlatformID(BSTR* result) = 0;
    virtual HRESULT OSBuildNumber(BSTR* result) = 0;
    virtual HRESULT OSMinorRev(BSTR* result) = 0;
    virtual HRESULT OSMajorRev(BSTR* result) = 0;
    virtual HRESULT OSStringValue(BSTR* result) = 0;
};

struct _CPU : IDispatch {
    virtual HRESULT CPUGetCPUUsageAverage(BYTE* result) = 0;
    virtual HRESULT CPUGetCPUUsage(LONG* result) = 0;
};
