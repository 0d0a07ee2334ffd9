// HKEY_DYN_DATA: computed from the host, never stored.
#pragma once

#include <winapi/winapi.h>

#include <string>
#include <vector>

namespace winapi_detail {

// The CPU usage in percent since the last call.
DWORD cpuUsage();
// Keys under HKEY_DYN_DATA: "", "perfstats", "perfstats\startstat", "perfstats\statdata", "perfstats\stopstat".
bool dynKeyExists(const std::vector<std::string>& p);

}  // namespace winapi_detail
