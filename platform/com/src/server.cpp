// Registry entries of in-process servers.
#include <com/guid.h>
#include <com/server.h>
#include <winapi/winapi.h>

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace com {

namespace {

// Sets HKCR\path's value `name` (nullptr: the default value) to `text`.
LONG setText(const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    if (LONG r = RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key)) return r;
    // The count takes in the closing NUL, as REG_SZ data is expected to: "abc" is stored as 4
    // bytes.
    LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return r;
}

bool readText(const std::string& path, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    char buf[512];
    // One byte of the buffer is held back, so size is at most 511 after a successful query and the
    // NUL written at buf[size] stays inside. A longer value makes the query fail, and the caller
    // gets false.
    DWORD size = sizeof buf - 1, type = 0;
    LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ) return false;
    buf[size] = 0;
    *out = buf;
    return true;
}

// Deletes HKCR\path; a key that is not there counts as deleted.
LONG removeKey(const std::string& path) {
    LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

// A failed registry call as the helpers report it: the file's own trouble as itself, a refused
// entry as `refused`.
HRESULT failure(LONG error, HRESULT refused) {
    // The errors listed here keep their own code, so a caller can tell a full disk or denied
    // access from a rejected entry. Other errors collapse into the self-registration code the
    // caller passed.
    switch (error) {
    case ERROR_SUCCESS: return S_OK;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_OUTOFMEMORY:
    case ERROR_DISK_FULL:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE:
    case ERROR_TIMEOUT: return HResultFromWin32(error);
    default: return refused;
    }
}

// Both parts are hexadecimal without padding, so version 1, 10 becomes "1.a". The longest result,
// "ffff.ffff", fits the buffer with its NUL.
std::string versionKey(WORD major, WORD minor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", major, minor);
    return buf;
}

}  // namespace

// Asks the dynamic loader which loaded module holds the address, then resolves links and relative
// parts. If resolving fails, the loader's own name is returned; an address in no known module
// gives an empty string.
std::string ModulePath(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char buf[PATH_MAX];
    if (realpath(info.dli_fname, buf)) return buf;
    return info.dli_fname;
}

// Each write runs only while e is still zero, so e ends as the first error and later entries are
// skipped. Null or empty optional texts, and a GUID_NULL libid, leave their entries out.
HRESULT RegisterClass(REFCLSID clsid, const char* description, const char* progId, const std::string& path,
                      REFGUID libid, const char* threading) {
    RegistrationBatch batch;
    std::string key = "CLSID\\" + GuidToString(clsid);
    std::string desc = description ? description : "";
    LONG e = setText(key, nullptr, desc);
    if (!e) e = setText(key + "\\InprocServer32", nullptr, path);
    if (!e && threading && *threading) e = setText(key + "\\InprocServer32", "ThreadingModel", threading);
    if (!e && progId && *progId) {
        // The link is written both ways: the class names its ProgID, and the ProgID names its
        // class. UnregisterClass reads the second one to learn who owns the ProgID.
        e = setText(key + "\\ProgID", nullptr, progId);
        if (!e) e = setText(progId, nullptr, desc);
        if (!e) e = setText(std::string(progId) + "\\CLSID", nullptr, GuidToString(clsid));
    }
    if (!e && libid != GUID_NULL) e = setText(key + "\\TypeLib", nullptr, GuidToString(libid));
    return batch.Finish(failure(e, SELFREG_E_CLASS));
}

HRESULT UnregisterClass(REFCLSID clsid, const char* progId) {
    RegistrationBatch batch;
    LONG e = removeKey("CLSID\\" + GuidToString(clsid));
    // The ProgID is handled even when removing the class key failed; e still reports the earlier
    // error.
    if (progId && *progId) {
        // Leave a ProgID alone that another class has taken over.
        std::string owner;
        // The comparison is on exact text, so it relies on RegisterClass having written the same
        // GuidToString form. A ProgID without a readable CLSID entry has no other owner and is
        // removed too.
        if (!readText(std::string(progId) + "\\CLSID", &owner) || owner == GuidToString(clsid)) {
            LONG p = removeKey(progId);
            if (!e) e = p;
        }
    }
    return batch.Finish(failure(e, SELFREG_E_CLASS));
}

// A null name is stored as an empty default value, and GUID_NULL means that no type library is
// recorded.
HRESULT RegisterInterface(REFIID iid, const char* name, REFGUID libid) {
    RegistrationBatch batch;
    std::string key = "Interface\\" + GuidToString(iid);
    LONG e = setText(key, nullptr, name ? name : "");
    if (!e && libid != GUID_NULL) e = setText(key + "\\TypeLib", nullptr, GuidToString(libid));
    return batch.Finish(failure(e, SELFREG_E_TYPELIB));
}

HRESULT UnregisterInterface(REFIID iid) {
    RegistrationBatch batch;
    return batch.Finish(failure(removeKey("Interface\\" + GuidToString(iid)), SELFREG_E_TYPELIB));
}

HRESULT RegisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const char* name, const std::string& path) {
    RegistrationBatch batch;
    std::string key = "TypeLib\\" + GuidToString(libid) + "\\" + versionKey(major, minor);
    // The folder is the path up to its last slash: "/opt/app/x.so" gives "/opt/app", and a path
    // without a slash gives an empty text.
    std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    LONG e = setText(key, nullptr, name ? name : "");
    if (!e) e = setText(key + "\\0\\win32", nullptr, path);
    if (!e) e = setText(key + "\\FLAGS", nullptr, "0");
    if (!e) e = setText(key + "\\HELPDIR", nullptr, folder);
    return batch.Finish(failure(e, SELFREG_E_TYPELIB));
}

HRESULT UnregisterTypeLibrary(REFGUID libid, WORD major, WORD minor) {
    RegistrationBatch batch;
    std::string lib = "TypeLib\\" + GuidToString(libid);
    LONG e = removeKey(lib + "\\" + versionKey(major, minor));
    // The library's key goes with its last version.
    HKEY key = nullptr;
    if (!e && RegOpenKeyA(HKEY_CLASSES_ROOT, lib.c_str(), &key) == ERROR_SUCCESS) {
        char name[64];
        // Only a definite "no more items" for index 0 counts as empty; another enumeration error
        // keeps the library key, since versions may still be under it.
        bool empty = RegEnumKeyA(key, 0, name, sizeof name) == ERROR_NO_MORE_ITEMS;
        // The handle is closed before the key it refers to is deleted.
        RegCloseKey(key);
        if (empty) e = removeKey(lib);
    }
    return batch.Finish(failure(e, SELFREG_E_TYPELIB));
}

}  // namespace com
