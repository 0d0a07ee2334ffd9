// The clock, the message-loop yield, the program's folder, the help file and dynamic libraries.
#include "internal.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

// The three hooks are atomics, so a hook set on one thread can be read on another without g_mutex.
// Null means that none is registered.
std::atomic<winapi_pump_fn> g_pump{nullptr};
std::atomic<winapi_clock_fn> g_clock{nullptr};
std::atomic<winapi_help_engine_fn> g_helpEngine{nullptr};

std::mutex g_mutex;  // guards the strings and the blocked set below
std::string g_helpFile;
std::set<std::string> g_blocked;

// Builds seconds since local midnight from the broken-down local time plus the microseconds:
// 01:02:03.5 gives 3600 + 120 + 3.5 = 3723.5. The float result has 24 significant bits, so above
// 65536 s (after about 18:12) it moves in steps of 1/128 s.
float realClock() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t secs = tv.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(tv.tv_usec) / 1e6;
    return static_cast<float>(s);
}

// Worked out once, on first use, and kept until exit, so the pointer winapi_ProgramFolder hands
// out stays valid.
const std::string& folder() {
    static const std::string path = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string(".");
        // readlink adds no terminating zero, so the length comes from its result.
        std::string exe(buf, static_cast<size_t>(n));
        size_t slash = exe.rfind('/');
        if (slash == std::string::npos) return std::string(".");
        // For a program directly under the root, such as "/app", cutting at the slash would leave
        // an empty path.
        if (slash == 0) return std::string("/");
        return exe.substr(0, slash);
    }();
    return path;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "parport2k", "parport2k.dll", "libparport2k.so" all name libparport2k.so.
std::string libraryKey(std::string name) {
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // Lower-casing comes before the suffix and prefix tests, so "/opt/LibParport2k.SO" also
    // becomes "parport2k".
    name = winapi_detail::lower(name);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    if (name.compare(0, 3, "lib") == 0) name = name.substr(3);
    return name;
}

}  // namespace

extern "C" {

float winapi_Timer(void) {
    // Loaded once into a local: a winapi_SetClock(nullptr) between the test and the call cannot
    // make this call a null pointer.
    winapi_clock_fn clock = g_clock.load();
    return clock ? clock() : realClock();
}

void winapi_SetClock(winapi_clock_fn clock) { g_clock = clock; }

void DoEvents(void) {
    if (winapi_pump_fn pump = g_pump.load()) pump();
}

void winapi_SetDoEventsPump(winapi_pump_fn pump) { g_pump = pump; }

const char* winapi_ProgramFolder(void) { return folder().c_str(); }

void winapi_ReloadSettings(void) {
    // The registry is only marked as not loaded; the next call that needs it reads the file. An
    // open batch keeps what it has.
    winapi_detail::reloadVersion();
    winapi_detail::reloadRegistry();
}

void winapi_SetHelpFile(const char* path) {
    std::lock_guard lock(g_mutex);
    g_helpFile = path ? path : "";
}

const char* winapi_HelpFile(void) {
    std::lock_guard lock(g_mutex);
    return g_helpFile.c_str();
}

void winapi_SetHelpEngine(winapi_help_engine_fn engine) { g_helpEngine = engine; }

BOOL WinHelpA(void*, const char* lpszHelp, UINT uCommand, ULONG_PTR dwData) {
    winapi_help_engine_fn engine = g_helpEngine.load();
    if (!engine) return 0;
    engine(lpszHelp ? lpszHelp : "", uCommand, dwData);
    return 1;
}

HMODULE LoadLibraryA(const char* lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) return nullptr;
    std::string name = lpLibFileName;
    {
        // The lock ends with this block, before dlopen: a library's initialisers run inside dlopen
        // and could call back into functions that take g_mutex, which is not recursive.
        std::lock_guard lock(g_mutex);
        if (g_blocked.count(libraryKey(name))) return nullptr;
    }
    void* handle = nullptr;
    if (name.find('/') != std::string::npos) {
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        std::string file = "lib" + libraryKey(name) + ".so";
        std::string local = folder() + "/" + file;
        // The program's folder wins. A bare file name, without a slash, makes dlopen use its own
        // search path. RTLD_NOW makes unresolved symbols fail the load here instead of at a later
        // call.
        handle = dlopen(isFile(local) ? local.c_str() : file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    if (!hModule || !lpProcName) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(static_cast<void*>(hModule), lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (!hLibModule) return 0;
    // dlclose reports success as 0, the Windows call as nonzero.
    return dlclose(static_cast<void*>(hLibModule)) == 0 ? 1 : 0;
}

void winapi_SetLibraryBlocked(const char* name, BOOL blocked) {
    if (!name) return;
    // Stored by libraryKey, so blocking "Parport2k.dll" also stops "parport2k". Libraries already
    // loaded stay loaded.
    std::lock_guard lock(g_mutex);
    if (blocked)
        g_blocked.insert(libraryKey(name));
    else
        g_blocked.erase(libraryKey(name));
}

}  // extern "C"
