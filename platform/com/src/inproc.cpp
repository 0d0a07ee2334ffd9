// The in-process server skeleton: class factories and the work of the four entry points.
#include <com/inproc.h>
#include <com/server.h>

#include <new>
#include <string>

namespace com {

namespace {

// A class factory, counted among its server's live objects while it exists.
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(Server& server, CreateFn create) : server_(server), create_(create) { ++server_.live; }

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
        // Kept in a local because refs_ is gone after delete this.
        ULONG n = --refs_;
        if (n == 0) {
            --server_.live;
            delete this;
        }
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        HRESULT hr;
        // An exception from the creation function must not cross the COM boundary, so it is turned
        // into an HRESULT here.
        try {
            hr = create_(riid, ppv);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = E_UNEXPECTED;
        }
        if (FAILED(hr)) *ppv = nullptr;
        return hr;
    }
    // An unlock without a lock is ignored: the count never goes below zero.
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            ++server_.locks;
            return S_OK;
        }
        long n = server_.locks.load();
        // A failed exchange reloads n, so n > 0 is tested again on the current value; of two
        // unlocks racing for the last lock, one takes it off and the other finds 0 and stops.
        while (n > 0 && !server_.locks.compare_exchange_weak(n, n - 1)) {}
        return S_OK;
    }

private:
    Server& server_;
    CreateFn create_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT ServerGetClassObject(Server& server, REFCLSID rclsid, REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < server.classCount; ++i) {
        const ServerClass& c = server.classes[i];
        if (*c.clsid != rclsid) continue;
        // Non-throwing, because this function is noexcept and an escaping bad_alloc would end the
        // process.
        auto* factory = new (std::nothrow) ClassFactory(server, c.create);
        if (!factory) return E_OUTOFMEMORY;
        HRESULT hr = factory->QueryInterface(riid, ppv);
        // The factory starts with one reference. A successful QueryInterface makes it 2 and this
        // leaves the caller's 1; after a failed one this drops the count to 0, which destroys the
        // factory and takes it off the live count.
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerCanUnloadNow(const Server& server) noexcept {
    // S_FALSE is a success code too, so a caller has to compare with S_OK rather than use
    // SUCCEEDED.
    return server.live == 0 && server.locks == 0 ? S_OK : S_FALSE;
}

namespace {
HRESULT RegisterServer(const Server& server, const void* addressInModule) {
    const std::string path = ModulePath(addressInModule);
    // The type library and the classes are registered under this path, so without it the function
    // stops before writing an entry.
    if (path.empty()) return SELFREG_E_CLASS;
    HRESULT hr = RegisterTypeLibrary(server.libid, server.major, server.minor, server.libraryName, path);
    if (FAILED(hr)) return hr;
    for (size_t i = 0; i < server.classCount; ++i) {
        const ServerClass& c = server.classes[i];
        hr = RegisterClass(*c.clsid, c.description, c.progId, path, server.libid, server.threading);
        if (FAILED(hr)) return hr;
        hr = RegisterInterface(*c.iid, c.interfaceName, server.libid);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Goes on after a failure so that the remaining entries are still removed, unlike RegisterServer,
// which stops at the first. The last failure decides the code: if both a class and the type
// library fail, the result is SELFREG_E_TYPELIB.
HRESULT UnregisterServer(const Server& server) {
    HRESULT result = S_OK;
    for (size_t i = 0; i < server.classCount; ++i) {
        const ServerClass& c = server.classes[i];
        if (FAILED(UnregisterClass(*c.clsid, c.progId))) result = SELFREG_E_CLASS;
        if (FAILED(UnregisterInterface(*c.iid))) result = SELFREG_E_CLASS;
    }
    if (FAILED(UnregisterTypeLibrary(server.libid, server.major, server.minor))) result = SELFREG_E_TYPELIB;
    return result;
}

// Runs a registration step as one rewrite of the registry file; nothing escapes as an exception.
template <typename Step>
HRESULT InOneRewrite(Step step) noexcept {
    // The batches inside the registration helpers nest in this one, so their ends do not write the
    // file.
    RegistrationBatch batch;
    HRESULT hr;
    try {
        hr = step();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Reached after a caught exception as well. A failure of the step wins over a failure to write
    // the file.
    return batch.Finish(hr);
}
}  // namespace

HRESULT ServerRegister(const Server& server, const void* addressInModule) noexcept {
    return InOneRewrite([&] { return RegisterServer(server, addressInModule); });
}

HRESULT ServerUnregister(const Server& server) noexcept {
    return InOneRewrite([&] { return UnregisterServer(server); });
}

}  // namespace com
