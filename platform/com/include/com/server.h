// Helpers for in-process servers: the server's own path and the registry entries of classes,
// ProgIDs, interfaces and type libraries.
#pragma once

#include <com/com.h>
#include <winapi/winapi.h>

#include <string>

namespace com {

// Full path of the shared object that contains `addressInModule`.
std::string ModulePath(const void* addressInModule);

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
