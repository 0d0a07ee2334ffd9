// CPU usage under HKEY_DYN_DATA, from the host's /proc/stat.
#include "registry_dyn.h"
#include "registry_store.h"

#include <cmath>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace winapi_detail {

namespace {

// Empty selects /proc/stat. This state is shared by all readers under g_mutex, so each sample
// starts the next one's interval.
std::string g_cpuStatFile;
bool g_havePrevCpu = false;
unsigned long long g_prevBusy = 0, g_prevTotal = 0;
DWORD g_lastUsage = 0;

}  // namespace

DWORD cpuUsage() {
    std::ifstream in(g_cpuStatFile.empty() ? "/proc/stat" : g_cpuStatFile);
    std::string label;
    // The first line, labelled "cpu", sums all processors. If it cannot be read, the previous
    // answer is repeated.
    if (!(in >> label) || label != "cpu") return g_lastUsage;
    unsigned long long f[8] = {};
    // Fields missing from a short line stay 0.
    for (auto& v : f)
        if (!(in >> v)) break;
    // Idle time plus time waiting for I/O.
    unsigned long long idle = f[3] + f[4];
    unsigned long long total = 0;
    for (auto v : f) total += v;
    unsigned long long busy = total - idle;
    unsigned long long dBusy = busy, dTotal = total;
    if (g_havePrevCpu) {
        // A counter that went backwards counts as no progress instead of wrapping to a huge
        // unsigned number.
        dBusy = busy >= g_prevBusy ? busy - g_prevBusy : 0;
        dTotal = total >= g_prevTotal ? total - g_prevTotal : 0;
    }
    g_havePrevCpu = true;
    g_prevBusy = busy;
    g_prevTotal = total;
    // No ticks since the last sample: this avoids dividing by zero.
    if (dTotal == 0) return g_lastUsage;
    double pct = 100.0 * static_cast<double>(dBusy) / static_cast<double>(dTotal);
    // Busy up 30 and total up 120 gives 25; busy up 50 and total up 40 would give 125 and is
    // capped at 100.
    g_lastUsage = static_cast<DWORD>(std::lround(std::fmin(pct, 100.0)));
    return g_lastUsage;
}

// Keys under HKEY_DYN_DATA: "", "perfstats", "perfstats\startstat", "perfstats\statdata", "perfstats\stopstat".
bool dynKeyExists(const std::vector<std::string>& p) {
    if (p.empty()) return true;
    if (p[0] != "perfstats") return false;
    if (p.size() == 1) return true;
    return p.size() == 2 && (p[1] == "startstat" || p[1] == "statdata" || p[1] == "stopstat");
}

}  // namespace winapi_detail

using winapi_detail::g_cpuStatFile;
using winapi_detail::g_havePrevCpu;
using winapi_detail::g_lastUsage;
using winapi_detail::g_mutex;

extern "C" {

void winapi_SetCpuStatFile(const char* path) {
    std::lock_guard lock(g_mutex);
    g_cpuStatFile = path ? path : "";
    // The next read then has no earlier sample and uses the file's totals.
    g_havePrevCpu = false;
    g_lastUsage = 0;
}

}  // extern "C"
