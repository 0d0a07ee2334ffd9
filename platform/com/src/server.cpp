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
bool setText(const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

bool readText(const std::string& path, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    char buf[512];
    DWORD size = sizeof buf - 1, type = 0;
    LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ) return false;
    buf[size] = 0;
    *out = buf;
    return true;
}

// Deletes HKCR\path; a key that is not there counts as deleted.
bool removeKey(const std::string& path) {
    LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

std::string versionKey(WORD major, WORD minor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", major, minor);
    return buf;
}

}  // namespace

std::string ModulePath(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char buf[PATH_MAX];
    if (realpath(info.dli_fname, buf)) return buf;
    return info.dli_fname;
}

HRESULT RegisterClass(REFCLSID clsid, const char* description, const char* progId, const std::string& path,
                      REFGUID libid, const char* threading) {
    std::string key = "CLSID\\" + GuidToString(clsid);
    std::string desc = description ? description : "";
    bool ok = setText(key, nullptr, desc) && setText(key + "\\InprocServer32", nullptr, path);
    if (ok && threading && *threading) ok = setText(key + "\\InprocServer32", "ThreadingModel", threading);
    if (ok && progId && *progId)
        ok = setText(key + "\\ProgID", nullptr, progId) && setText(progId, nullptr, desc) &&
             setText(std::string(progId) + "\\CLSID", nullptr, GuidToString(clsid));
    if (ok && libid != GUID_NULL) ok = setText(key + "\\TypeLib", nullptr, GuidToString(libid));
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterClass(REFCLSID clsid, const char* progId) {
    bool ok = removeKey("CLSID\\" + GuidToString(clsid));
    if (progId && *progId) {
        // Leave a ProgID alone that another class has taken over.
        std::string owner;
        if (!readText(std::string(progId) + "\\CLSID", &owner) || owner == GuidToString(clsid))
            ok = removeKey(progId) && ok;
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterInterface(REFIID iid, const char* name, REFGUID libid) {
    std::string key = "Interface\\" + GuidToString(iid);
    bool ok = setText(key, nullptr, name ? name : "");
    if (ok && libid != GUID_NULL) ok = setText(key + "\\TypeLib", nullptr, GuidToString(libid));
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterInterface(REFIID iid) {
    return removeKey("Interface\\" + GuidToString(iid)) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT RegisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const char* name, const std::string& path) {
    std::string key = "TypeLib\\" + GuidToString(libid) + "\\" + versionKey(major, minor);
    std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    bool ok = setText(key, nullptr, name ? name : "") && setText(key + "\\0\\win32", nullptr, path) &&
              setText(key + "\\FLAGS", nullptr, "0") && setText(key + "\\HELPDIR", nullptr, folder);
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLibrary(REFGUID libid, WORD major, WORD minor) {
    std::string lib = "TypeLib\\" + GuidToString(libid);
    bool ok = removeKey(lib + "\\" + versionKey(major, minor));
    // The library's key goes with its last version.
    HKEY key = nullptr;
    if (ok && RegOpenKeyA(HKEY_CLASSES_ROOT, lib.c_str(), &key) == ERROR_SUCCESS) {
        char name[64];
        bool empty = RegEnumKeyA(key, 0, name, sizeof name) == ERROR_NO_MORE_ITEMS;
        RegCloseKey(key);
        if (empty) ok = removeKey(lib);
    }
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

}  // namespace com
