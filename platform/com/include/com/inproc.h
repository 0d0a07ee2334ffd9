// The skeleton of an in-process server: its class table, the four Dll* entry points, and the counts
// of live objects and locks that decide whether the runtime may unload it.
//
// A server describes itself once and defines its entry points with the macro:
//
//     com::Server& com::ThisServer() {
//         static com::Server server{kClasses, std::size(kClasses), LIBID_X, 1, 0, "X"};
//         return server;
//     }
//     COM_SERVER_ENTRY_POINTS()
//
// and each of its objects holds a com::LiveObject member.
#pragma once

#include <com/com.h>

#include <atomic>
#include <cstddef>

namespace com {

// Creates a new object and returns the asked interface (the creator's reference handed over).
using CreateFn = HRESULT (*)(REFIID riid, void** ppv);

// One creatable class and its registry entries.
struct ServerClass {
    const CLSID* clsid;
    const IID* iid;             // the default interface
    const char* interfaceName;  // HKCR\Interface\{iid}
    const char* progId;         // empty: none
    const char* description;    // HKCR\CLSID\{clsid}
    CreateFn create;
};

struct Server {
    const ServerClass* classes;
    size_t classCount;
    GUID libid;
    WORD major, minor;
    const char* libraryName;
    const char* threading = "Apartment";
    // Objects alive, class factories among them, and LockServer(TRUE) calls not yet undone.
    std::atomic<long> live{0};
    std::atomic<long> locks{0};
};

// The server of the shared object that calls it; each server defines its own (hidden, so that two
// servers in one process never share it).
__attribute__((visibility("hidden"))) Server& ThisServer();

// A member of each object of a server: counts the object while it lives.
struct LiveObject {
    LiveObject() noexcept { ++ThisServer().live; }
    ~LiveObject() { --ThisServer().live; }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

// The entry points' work; none lets an exception out. `addressInModule` is any address in the
// server's shared object (its path is registered).
HRESULT ServerGetClassObject(Server& server, REFCLSID rclsid, REFIID riid, void** ppv) noexcept;
HRESULT ServerCanUnloadNow(const Server& server) noexcept;
HRESULT ServerRegister(const Server& server, const void* addressInModule) noexcept;
HRESULT ServerUnregister(const Server& server) noexcept;

}  // namespace com

#define COM_SERVER_ENTRY_POINTS()                                                                                \
    extern "C" {                                                                                                 \
    __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) { \
        return com::ServerGetClassObject(com::ThisServer(), rclsid, riid, ppv);                                  \
    }                                                                                                            \
    __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                                           \
        return com::ServerCanUnloadNow(com::ThisServer());                                                       \
    }                                                                                                            \
    __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                                         \
        return com::ServerRegister(com::ThisServer(), reinterpret_cast<const void*>(&DllRegisterServer));        \
    }                                                                                                            \
    __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {                                       \
        return com::ServerUnregister(com::ThisServer());                                                         \
    }                                                                                                            \
    }
