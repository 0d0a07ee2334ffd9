// Helpers for in-process servers: the server's own path and the registry entries of classes,
// ProgIDs, interfaces and type libraries.
#pragma once

#include <com/com.h>

#include <string>

namespace com {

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
