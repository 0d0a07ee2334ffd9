// Stand-ins for the Windows calls the system makes: the version record, the time-of-day clock,
// yielding to the message loop, the registry, the program's folder and the help engine.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef uintptr_t ULONG_PTR;

extern "C" {

// ---- Version record -------------------------------------------------------------------------
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;  // must be 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA keeps its Windows size");

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Fills the record for the emulated version (PLATFORM_WINVER); fails (returns 0) unless the
// size field is 148. PLATFORM_WINVER: 95, 95osr2, 98, 98se, me, nt351, nt4, 2000, xp, vista, 7, 10
// (any case), or PLATFORM:MAJOR.MINOR.BUILD[:CSD] with BUILD in decimal or 0x-hex. Unset: 98; any
// other value: one warning on stderr, then 98.
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);

// ---- Time and the message loop --------------------------------------------------------------
// Seconds since midnight, as the Basic Timer function gives them.
float winapi_Timer(void);
// Yields once to the message loop: calls the pump that the window layer registered (none: no-op).
void DoEvents(void);
typedef void (*winapi_pump_fn)(void);
void winapi_SetDoEventsPump(winapi_pump_fn pump);
// Test seam: replaces the clock behind winapi_Timer (nullptr restores the real one).
typedef float (*winapi_clock_fn)(void);
void winapi_SetClock(winapi_clock_fn clock);

// ---- Registry ---------------------------------------------------------------------------------
// HKEY_CLASSES_ROOT, _CURRENT_USER, _LOCAL_MACHINE, _USERS and _CURRENT_CONFIG live in the registry
// file: COM_REGISTRY, default "com.registry" in the program's folder, a REGEDIT4 text file. It is
// read on first use (and again when it has changed); every change reads it again and rewrites it
// through a temporary file and a rename, under a lock shared by all processes (waited for at most
// 5 s). The rewrite keeps the file's mode, writes through a symbolic link to its target, and keeps
// every line it does not understand. A file that exists but cannot be read is never rewritten:
// changes fail. Each failure says once on stderr which file and why. Names compare
// case-insensitively; a key name is 1 to 255 characters without control characters, at most 512
// levels deep (other names answer ERROR_BADKEY, and such lines in the file are kept but not read). HKEY_DYN_DATA exists (read only) while the emulated platform is 1 (95, 98,
// ME): PerfStats\StartStat and PerfStats\StatData, value "KERNEL\CPUUsage" (REG_DWORD, percent of
// host CPU time busy since the previous read). Otherwise, and for HKEY_PERFORMANCE_DATA, calls on
// that root answer ERROR_BADKEY.
typedef struct HKEY__* HKEY;
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)0x80000006u)

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_TIMEOUT = 1460;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

LONG RegOpenKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult);
LONG RegCreateKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult);
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, const char* lpValueName);
LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey);  // deletes the key and everything below it
LONG RegCloseKey(HKEY hKey);
// Name of the index-th subkey (in name order); ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName);
// Test seam: the file read for the CPU usage under HKEY_DYN_DATA (nullptr: /proc/stat).
void winapi_SetCpuStatFile(const char* path);
// A batch of changes: from winapi_RegBeginBatch to the matching winapi_RegEndBatch the calling
// thread holds the registry (other threads wait) and the file's lock; changes are kept in memory
// and the end of the outermost batch writes the file once. Begin returns the batch's failure so
// far (the lock not had, the file unreadable); every change in a failed batch fails the same way.
// End returns that failure or the outcome of writing; a batch that could not be written leaves
// the file as it was and is forgotten. Batches nest; each Begin needs its End on the same thread.
LONG winapi_RegBeginBatch(void);
LONG winapi_RegEndBatch(void);
// Test seams: how long a change waits for another process's lock (0: the default, 5000 ms), and
// the number of times this process has rewritten the registry file.
void winapi_SetRegistryLockTimeout(DWORD milliseconds);
DWORD winapi_RegistryRewrites(void);

// ---- Dynamic libraries -------------------------------------------------------------------------
// LoadLibraryA("parport2k") loads lib<name>.so from the program's folder (else the usual search).
typedef struct HINSTANCE__* HMODULE;
typedef void (*FARPROC)(void);
HMODULE LoadLibraryA(const char* lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// Test seam: while blocked, LoadLibraryA of that name fails as if the file were missing.
void winapi_SetLibraryBlocked(const char* name, BOOL blocked);

// ---- Settings, program folder, help ---------------------------------------------------------
// Re-reads PLATFORM_WINVER and COM_REGISTRY (and reloads the registry file). Tests call it after
// changing the environment.
void winapi_ReloadSettings(void);
// The folder of the running executable, without a trailing "/".
const char* winapi_ProgramFolder(void);
// The application's help file (App.HelpFile).
void winapi_SetHelpFile(const char* path);
const char* winapi_HelpFile(void);

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_FINDER = 0x000B;

typedef void (*winapi_help_engine_fn)(const char* file, UINT command, ULONG_PTR data);
void winapi_SetHelpEngine(winapi_help_engine_fn engine);
// Hands the command to the registered help engine; returns nonzero.
BOOL WinHelpA(void* hWndMain, const char* lpszHelp, UINT uCommand, ULONG_PTR dwData);

}  // extern "C"
