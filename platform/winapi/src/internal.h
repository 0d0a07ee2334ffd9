// Shared between the parts of libwinapi.
#pragma once

#include <winapi/winapi.h>

#include <string>

namespace winapi_detail {

// The emulated version record (PLATFORM_WINVER, read on first use and by winapi_ReloadSettings).
OSVERSIONINFOA emulatedVersion();
// True while the emulated system is of the 95/98/ME family, which has HKEY_DYN_DATA.
bool hasDynData();
void reloadVersion();

void reloadRegistry();

// Lower-cases ASCII letters (registry names compare case-insensitively).
std::string lower(std::string s);

}  // namespace winapi_detail
