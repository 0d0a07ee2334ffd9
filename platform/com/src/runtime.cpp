// Class identifiers and creation of classes through the registry.
#include <com/bstr.h>
#include <com/com.h>
#include <com/guid.h>
#include <com/server.h>
#include <winapi/winapi.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Guards g_servers and the loading and unloading that go with it. Recursive, because dlopen runs a
// library's static constructors while the lock is held, and these may call back into
// CoGetClassObject on the same thread.
std::recursive_mutex g_mutex;
std::map<std::string, void*> g_servers;  // loaded in-process servers by path

// The default value of HKCR\path, or false.
bool readDefault(const std::string& path, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = false;
    // The first query gives the type and size, the second the bytes. The size may count the
    // terminating zero, so the buffer is then cut at its first zero: "abc" stored as 4 bytes
    // becomes 3 characters.
    if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::string buf(size, '\0');
        if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) ==
            ERROR_SUCCESS) {
            buf.resize(std::strlen(buf.c_str()));
            *out = buf;
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Loads (once) the server at `path`; a relative path means one in the program's folder, never in
// the current directory or the loader's search path.
HRESULT loadServer(std::string path, void** handle) {
    if (path[0] != '/') path = std::string(winapi_ProgramFolder()) + "/" + path;
    // The key is the absolute path as text. A server found here is not checked on disk again, so
    // it stays usable after its file is gone.
    auto it = g_servers.find(path);
    if (it != g_servers.end()) {
        *handle = it->second;
        return S_OK;
    }
    if (!isFile(path)) return CO_E_DLLNOTFOUND;
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "comrt: cannot load %s: %s\n", path.c_str(), dlerror());
        return CO_E_ERRORINDLL;
    }
    // A library without the entry point is closed and kept out of the map, so a later request goes
    // through the checks again.
    if (!dlsym(h, "DllGetClassObject")) {
        dlclose(h);
        return CO_E_ERRORINDLL;
    }
    g_servers[path] = h;
    *handle = h;
    return S_OK;
}

}  // namespace

extern "C" {

HRESULT CoInitialize(void*) { return S_OK; }

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
    if (!lpsz || !pclsid) return E_INVALIDARG;
    std::string s = com::Utf8FromOle(lpsz);
    if (s.empty()) {
        *pclsid = GUID_NULL;
        return S_OK;
    }
    // Text without an opening brace is taken as a ProgID, so both forms are accepted here.
    if (s[0] != '{') return CLSIDFromProgID(lpsz, pclsid);
    if (!com::GuidFromString(s, pclsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::string progId = com::Utf8FromOle(lpszProgID);
    std::string text;
    // A backslash would make the ProgID name a deeper key, so it is refused before the registry is
    // read.
    if (progId.empty() || progId.find('\\') != std::string::npos || !readDefault(progId + "\\CLSID", &text) ||
        !com::GuidFromString(text, lpclsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    std::string path;
    if (!readDefault("CLSID\\" + com::GuidToString(rclsid) + "\\InprocServer32", &path) || path.empty())
        return REGDB_E_CLASSNOTREG;
    PFN_DllGetClassObject get = nullptr;
    {
        // The lock covers finding and loading the server. The call to get comes after its release,
        // so a server's factory code does not hold up lookups on other threads.
        std::lock_guard lock(g_mutex);
        void* handle = nullptr;
        if (HRESULT hr = loadServer(path, &handle); FAILED(hr)) return hr;
        get = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
    }
    if (!get) return CO_E_ERRORINDLL;
    HRESULT hr;
    try {
        hr = get(rclsid, riid, ppv);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // Covers a server that reports success without handing over a factory.
    if (!factory) return E_UNEXPECTED;
    try {
        hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Released whether or not the creation worked; a new object is held by the reference in *ppv
    // and does not need this one.
    factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries() {
    std::lock_guard lock(g_mutex);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(it->second, "DllCanUnloadNow"));
        // A server without DllCanUnloadNow stays loaded, as does one that answers S_FALSE, hence
        // the comparison with S_OK. The map entry goes together with the library, so the next
        // request loads it afresh, and erase returns the iterator to continue from.
        if (canUnload && canUnload() == S_OK) {
            dlclose(it->second);
            it = g_servers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // extern "C"
