// GetVersionExA over the emulated version named by PLATFORM_WINVER.
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Field order matters, because the table below fills the entries by position. In that table
// 0x040A07CE reads as 4.10 (0x04, 0x0A) with build 1998 (0x07CE).
struct Known {
    const char* name;
    DWORD platform, major, minor, build;
    const char* csd;
};

// Build fields of the 95/98/ME family hold major.minor in the high word and the build in the low word.
constexpr Known kKnown[] = {
    {"95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, ""},
    {"95osr2", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x04000457, " B"},
    {"98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CE, " "},
    {"98se", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "},
    {"me", VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, " "},
    {"nt351", VER_PLATFORM_WIN32_NT, 3, 51, 1057, "Service Pack 5"},
    {"nt4", VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"},
    {"2000", VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4"},
    {"xp", VER_PLATFORM_WIN32_NT, 5, 1, 2600, "Service Pack 3"},
    {"vista", VER_PLATFORM_WIN32_NT, 6, 0, 6002, "Service Pack 2"},
    {"7", VER_PLATFORM_WIN32_NT, 6, 1, 7601, "Service Pack 1"},
    {"10", VER_PLATFORM_WIN32_NT, 10, 0, 19045, ""},
};
constexpr const char* kDefault = "98";

// Guards the three variables below; load() and its helpers expect the caller to hold it.
std::mutex g_mutex;
bool g_loaded = false;
OSVERSIONINFOA g_version{};
bool g_dynData = false;

// Starting from a zeroed struct and copying at most size - 1 characters keeps szCSDVersion
// NUL-terminated.
void fill(const Known& k) {
    g_version = OSVERSIONINFOA{};
    g_version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    g_version.dwPlatformId = k.platform;
    g_version.dwMajorVersion = k.major;
    g_version.dwMinorVersion = k.minor;
    g_version.dwBuildNumber = k.build;
    std::strncpy(g_version.szCSDVersion, k.csd, sizeof g_version.szCSDVersion - 1);
}

bool parseNumber(const std::string& text, DWORD* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, 0x hex and octal with a leading 0. strtoull would accept a minus sign
    // and wrap the value, so signs are refused below.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno || *end || text[0] == '-' || text[0] == '+' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<DWORD>(v);
    return true;
}

// PLATFORM:MAJOR.MINOR.BUILD[:CSD]; BUILD may be written in hex with 0x.
bool parseCustom(const std::string& s) {
    // For "2:5.1.0xA28" the separators are at 1, 3 and 5, giving platform 2, version 5.1 and build
    // 2600. Each search starts after the previous separator, so later dots and colons stay in the
    // CSD text.
    size_t c1 = s.find(':');
    if (c1 == std::string::npos) return false;
    size_t d1 = s.find('.', c1 + 1);
    if (d1 == std::string::npos) return false;
    size_t d2 = s.find('.', d1 + 1);
    if (d2 == std::string::npos) return false;
    size_t c2 = s.find(':', d2 + 1);
    std::string build = s.substr(d2 + 1, c2 == std::string::npos ? std::string::npos : c2 - d2 - 1);
    std::string csd = c2 == std::string::npos ? std::string() : s.substr(c2 + 1);
    Known k{"", 0, 0, 0, 0, ""};
    if (!parseNumber(s.substr(0, c1), &k.platform) || !parseNumber(s.substr(c1 + 1, d1 - c1 - 1), &k.major) ||
        !parseNumber(s.substr(d1 + 1, d2 - d1 - 1), &k.minor) || !parseNumber(build, &k.build) || csd.size() > 127)
        return false;
    // Points into the local string, which is enough because fill() copies the text before this
    // function returns.
    k.csd = csd.c_str();
    fill(k);
    g_dynData = k.platform == VER_PLATFORM_WIN32_WINDOWS;
    return true;
}

void load() {
    const char* env = std::getenv("PLATFORM_WINVER");
    // Table names match in either case, and an unset variable takes the default here.
    std::string value = env ? winapi_detail::lower(env) : kDefault;
    for (const Known& k : kKnown) {
        if (value == k.name) {
            fill(k);
            g_dynData = k.platform == VER_PLATFORM_WIN32_WINDOWS;
            g_loaded = true;
            return;
        }
    }
    // Parses the variable as written, not the lowered copy, so the CSD text keeps its case.
    if (!parseCustom(env ? std::string(env) : std::string())) {
        std::fprintf(stderr, "winapi: unknown PLATFORM_WINVER \"%s\", emulating %s\n", env ? env : "", kDefault);
        for (const Known& k : kKnown)
            if (std::strcmp(k.name, kDefault) == 0) {
                fill(k);
                // Holds because kDefault names an entry of the VER_PLATFORM_WIN32_WINDOWS family;
                // change both together.
                g_dynData = true;
            }
    }
    g_loaded = true;
}

}  // namespace

namespace winapi_detail {

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

OSVERSIONINFOA emulatedVersion() {
    std::lock_guard lock(g_mutex);
    if (!g_loaded) load();
    return g_version;
}

bool hasDynData() {
    std::lock_guard lock(g_mutex);
    if (!g_loaded) load();
    return g_dynData;
}

// Only drops the flag; the next query reads the environment again.
void reloadVersion() {
    std::lock_guard lock(g_mutex);
    g_loaded = false;
}

}  // namespace winapi_detail

// The caller must set dwOSVersionInfoSize first. A size other than this exact struct is refused
// and nothing is written.
extern "C" BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return 0;
    *info = winapi_detail::emulatedVersion();
    return 1;
}
