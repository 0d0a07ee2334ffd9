// Helpers for in-process servers: a generic class factory, the server's own path, and the
// registry entries of classes, ProgIDs, interfaces and type libraries.
#pragma once

#include <com/com.h>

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

}  // namespace com
