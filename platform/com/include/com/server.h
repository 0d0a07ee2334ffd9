// Helpers for in-process servers: a generic class factory, the server's own path, and the
// registry entries of classes, ProgIDs, interfaces and type libraries.
#pragma once

#include <com/com.h>
#include <winapi/winapi.h>

#include <atomic>
#include <string>

namespace com {

// Creates a new object and returns the asked interface (the creator's reference handed over).
using CreateFn = HRESULT (*)(REFIID riid, void** ppv);

// A class factory for one class. Counts locks in `locks` and, when `live` is given, itself among
// the server's live objects (the server's DllCanUnloadNow reads both).
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(CreateFn create, std::atomic<long>* locks, std::atomic<long>* live = nullptr)
        : create_(create), locks_(locks), live_(live) {
        if (live_) ++*live_;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) {
            if (live_) --*live_;
            delete this;
        }
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override {
        if (locks_) lock ? ++*locks_ : --*locks_;
        return S_OK;
    }

private:
    CreateFn create_;
    std::atomic<long>* locks_;
    std::atomic<long>* live_;
    std::atomic<ULONG> refs_{1};
};

// Implemented in libcomrt.

// Full path of the shared object that contains `addressInModule`.
std::string ModulePath(const void* addressInModule);
std::string GuidToString(REFGUID guid);  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

// The HRESULT of a failed registry call (FACILITY_WIN32).
inline HRESULT HResultFromWin32(LONG error) {
    return error <= 0 ? static_cast<HRESULT>(error)
                      : static_cast<HRESULT>((static_cast<uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}

// Groups registry changes so that the registry file is rewritten once, atomically, when the
// outermost batch ends. Each registration helper below holds one; a server that holds one across
// its whole DllRegisterServer (or DllUnregisterServer) rewrites the file once per registration,
// and regsvr holds one across the call. The batch must end on the thread that began it.
class RegistrationBatch {
public:
    RegistrationBatch() { winapi_RegBeginBatch(); }
    ~RegistrationBatch() {
        if (!ended_) winapi_RegEndBatch();
    }
    RegistrationBatch(const RegistrationBatch&) = delete;
    RegistrationBatch& operator=(const RegistrationBatch&) = delete;
    // Ends the batch: `hr` when it is a failure, else the outcome of writing the file.
    HRESULT Finish(HRESULT hr) {
        ended_ = true;
        LONG written = winapi_RegEndBatch();
        if (FAILED(hr)) return hr;
        return written ? HResultFromWin32(written) : hr;
    }

private:
    bool ended_ = false;
};

// HKCR\CLSID\{clsid} = description, \InprocServer32 = path (ThreadingModel = threading),
// \ProgID = progId and HKCR\progId\CLSID = {clsid} when progId is not empty, \TypeLib = {libid}.
HRESULT RegisterClass(REFCLSID clsid, const char* description, const char* progId, const std::string& path,
                      REFGUID libid, const char* threading = "Apartment");
HRESULT UnregisterClass(REFCLSID clsid, const char* progId);
// HKCR\Interface\{iid} = name, \TypeLib = {libid}.
HRESULT RegisterInterface(REFIID iid, const char* name, REFGUID libid);
HRESULT UnregisterInterface(REFIID iid);
// HKCR\TypeLib\{libid}\MAJOR.MINOR = name, \0\win32 = path.
HRESULT RegisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const char* name, const std::string& path);
HRESULT UnregisterTypeLibrary(REFGUID libid, WORD major, WORD minor);
// The helpers fail with SELFREG_E_CLASS or SELFREG_E_TYPELIB when the registry refuses an entry,
// and with the registry's own error (HResultFromWin32) when its file cannot be read or written.

}  // namespace com
