// The registry's calls: handles, and opening, creating, reading, writing, deleting and listing
// keys and values. Persistent roots live in the file store (registry_store.cpp), HKEY_DYN_DATA is
// computed (registry_dyn.cpp).
#include "internal.h"
#include "registry_dyn.h"
#include "registry_store.h"
#include "registry_tree.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using winapi_detail::Change;
using winapi_detail::cpuUsage;
using winapi_detail::createPath;
using winapi_detail::dynKeyExists;
using winapi_detail::ensureLoaded;
using winapi_detail::findPath;
using winapi_detail::g_dirty;
using winapi_detail::g_mutex;
using winapi_detail::g_roots;
using winapi_detail::kDynRoot;
using winapi_detail::Key;
using winapi_detail::kPerformanceRoot;
using winapi_detail::kRootCount;
using winapi_detail::lower;
using winapi_detail::noControl;
using winapi_detail::pathProblem;
using winapi_detail::setString;
using winapi_detail::splitPath;
using winapi_detail::Value;

// What an opened HKEY points to. It holds a path instead of a Key pointer because the tree is
// cleared and rebuilt when the file is read again; each call finds the key anew from the root.
struct Handle {
    static constexpr uint32_t kMagic = 0x52454748;  // "REGH"
    uint32_t magic = kMagic;
    int root = 0;
    std::vector<std::string> path;  // lower-case components below the root
};

// The open handles, guarded by g_mutex. Each Handle belongs to this set from newHandle until
// RegCloseKey.
std::unordered_set<Handle*> g_handles;

// ---- Handles ------------------------------------------------------------------------------

constexpr ULONG_PTR kRootBase = 0x80000000u;

// Resolves hKey to a root and path; false for a handle that is neither a root nor open.
bool resolveHandle(HKEY hKey, int* root, std::vector<std::string>* path) {
    auto v = reinterpret_cast<ULONG_PTR>(hKey);
    // The predefined roots are numbers, not pointers: 0x80000002 gives root 2 with an empty path,
    // and 0x80000006 is the last one accepted.
    if (v >= kRootBase && v < kRootBase + kRootCount) {
        *root = static_cast<int>(v - kRootBase);
        path->clear();
        return true;
    }
    auto* h = reinterpret_cast<Handle*>(hKey);
    // The set is searched by address before h is dereferenced, so a closed or made-up handle is
    // refused without touching its memory.
    if (!g_handles.count(h)) return false;
    *root = h->root;
    *path = h->path;
    return true;
}

// Checked on each use of a handle, not just on opening: a handle under HKEY_DYN_DATA starts
// answering ERROR_BADKEY once the emulated version leaves the 95/98/ME family.
LONG rootAvailable(int root) {
    if (root == kPerformanceRoot) return ERROR_BADKEY;
    if (root == kDynRoot && !winapi_detail::hasDynData()) return ERROR_BADKEY;
    return ERROR_SUCCESS;
}

HKEY newHandle(int root, std::vector<std::string> path) {
    auto* h = new Handle;
    h->root = root;
    h->path = std::move(path);
    g_handles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

// The key a handle names; nullptr (and *err set) when it is gone.
Key* keyOf(int root, const std::vector<std::string>& path, LONG* err) {
    // The caller must have called ensureLoaded or opened a Change first, so that the search runs
    // on current content.
    Key* k = findPath(g_roots[root], path);
    if (!k) *err = ERROR_KEY_DELETED;
    return k;
}

// The root and path a handle names, checked as every call needs; `writing` refuses the read-only
// dynamic data.
LONG target(HKEY hKey, int* root, std::vector<std::string>* path, bool writing) {
    // The handle is resolved first because the later checks need the root it yields.
    if (!resolveHandle(hKey, root, path)) return ERROR_INVALID_HANDLE;
    if (LONG err = rootAvailable(*root)) return err;
    if (writing && *root == kDynRoot) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG openOrCreate(HKEY hKey, const char* subKey, HKEY* result, bool create) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, false)) return err;
    std::string sub = subKey ? subKey : "";
    std::vector<std::string> parts = splitPath(sub);
    // The same rule as for the file: a name it could not hold is no name.
    if (!noControl(sub) || pathProblem(parts, path.size())) return ERROR_BADKEY;
    std::vector<std::string> full = path;
    // The search path is lower-cased, while parts keeps the caller's spelling for createPath.
    for (const std::string& p : parts) full.push_back(lower(p));

    if (root == kDynRoot) {
        // Creating a dynamic key that exists simply opens it; creating another one is refused, as
        // the tree is computed.
        if (!dynKeyExists(full)) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        *result = newHandle(root, std::move(full));
        return ERROR_SUCCESS;
    }
    if (!create) {
        ensureLoaded();
        LONG err = ERROR_SUCCESS;
        // A handle whose own key is gone answers ERROR_KEY_DELETED, before a missing subkey can
        // answer ERROR_FILE_NOT_FOUND.
        if (!keyOf(root, path, &err)) return err;
        if (parts.empty() && path.empty()) {
            *result = hKey;  // the root itself
            return ERROR_SUCCESS;
        }
        if (!findPath(g_roots[root], full)) return ERROR_FILE_NOT_FOUND;
        *result = newHandle(root, std::move(full));
        return ERROR_SUCCESS;
    }
    // Opened after the name checks, so a bad name does not wait for the file's lock. From here on
    // each return goes through finish.
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    LONG err = ERROR_SUCCESS;
    Key* base = keyOf(root, path, &err);
    if (!base) return change.finish(err);
    // An existing key leaves g_dirty alone, so opening it this way does not rewrite the file.
    if (!findPath(g_roots[root], full)) {
        createPath(*base, parts);
        g_dirty = true;
    }
    // The handle is made after the change has ended without error, so a failed change leaves
    // *result null and no handle behind.
    if (LONG w = change.finish(ERROR_SUCCESS)) return w;
    *result = newHandle(root, std::move(full));
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LONG RegOpenKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult) {
    return openOrCreate(hKey, lpSubKey, phkResult, false);
}

LONG RegCreateKeyA(HKEY hKey, const char* lpSubKey, HKEY* phkResult) {
    return openOrCreate(hKey, lpSubKey, phkResult, true);
}

LONG RegCloseKey(HKEY hKey) {
    std::lock_guard lock(g_mutex);
    auto v = reinterpret_cast<ULONG_PTR>(hKey);
    // Roots have no Handle to free, so closing one succeeds however often it is done.
    if (v >= kRootBase && v < kRootBase + kRootCount) return ERROR_SUCCESS;
    auto* h = reinterpret_cast<Handle*>(hKey);
    if (!g_handles.erase(h)) return ERROR_INVALID_HANDLE;
    h->magic = 0;
    delete h;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
    // A buffer without a size could not be bounded, so that pair is refused.
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, false)) return err;
    std::string name = lower(lpValueName ? lpValueName : "");

    // Declared at this level because value may point to it until the copy at the end.
    Value dyn;
    const Value* value = nullptr;
    if (root == kDynRoot) {
        // path[0] needs no test: openOrCreate gives out only paths that dynKeyExists accepts, and
        // those start with "perfstats". StopStat can be opened but has no value here. Each query
        // that matches takes a new CPU sample, even one that asks just for the type or size.
        if (path.size() == 2 && (path[1] == "startstat" || path[1] == "statdata") && name == "kernel\\cpuusage") {
            DWORD usage = cpuUsage();
            dyn.type = REG_DWORD;
            dyn.data.resize(4);
            std::memcpy(dyn.data.data(), &usage, 4);
            value = &dyn;
        }
    } else {
        ensureLoaded();
        LONG err = ERROR_SUCCESS;
        Key* k = keyOf(root, path, &err);
        if (!k) return err;
        auto it = k->values.find(name);
        if (it != k->values.end()) value = &it->second;
    }
    if (!value) return ERROR_FILE_NOT_FOUND;
    // Set before the size check, so the caller learns the type even when the answer is
    // ERROR_MORE_DATA.
    if (lpType) *lpType = value->type;
    DWORD size = static_cast<DWORD>(value->data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    if (lpData) {
        // A 6-byte value and a 4-byte buffer: nothing is copied, *lpcbData becomes 6, and the
        // caller can retry with enough room. A null lpData asks for the size alone and succeeds.
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        // An empty vector may give a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (size) std::memcpy(lpData, value->data.data(), size);
    }
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    std::string name = lpValueName ? lpValueName : "";
    if (!winapi_detail::validValueName(name)) return ERROR_INVALID_PARAMETER;
    Value v;
    v.name = name;
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ) {
        // Strings keep exactly one terminating zero, whether or not the caller counted it.
        std::string text(reinterpret_cast<const char*>(lpData), cbData);
        // Cuts at the first zero, so "ab\0cd" is stored as "ab"; without a zero, find gives npos
        // and the whole text stays.
        text = text.substr(0, text.find('\0'));
        setString(v, dwType, text);
    } else {
        v.type = dwType;
        if (cbData) v.data.assign(lpData, lpData + cbData);
    }
    // The key is looked up after this point because starting a change may read the file again and
    // rebuild the tree, which would leave an earlier Key pointer dangling.
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    LONG err = ERROR_SUCCESS;
    Key* k = keyOf(root, path, &err);
    if (!k) return change.finish(err);
    auto it = k->values.find(lower(name));
    // Writing an identical value does not rewrite the file. A name that differs only in case hits
    // the same entry but counts as a change, and the new spelling replaces the old.
    if (it == k->values.end() || it->second.name != v.name || it->second.type != v.type || it->second.data != v.data) {
        k->values[lower(name)] = std::move(v);
        g_dirty = true;
    }
    return change.finish(ERROR_SUCCESS);
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName) {
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    LONG err = ERROR_SUCCESS;
    Key* k = keyOf(root, path, &err);
    if (!k) return change.finish(err);
    // A null name means the default value, stored under "". When nothing was erased, g_dirty stays
    // unset and the file is not rewritten.
    if (!k->values.erase(lower(lpValueName ? lpValueName : ""))) return change.finish(ERROR_FILE_NOT_FOUND);
    g_dirty = true;
    return change.finish(ERROR_SUCCESS);
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    // With an empty subkey the path stays that of the handle, so the key the handle names is
    // itself deleted.
    for (const std::string& p : splitPath(lpSubKey ? lpSubKey : "")) path.push_back(lower(p));
    if (path.empty()) return ERROR_BADKEY;  // a root cannot be deleted
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Key* parent = findPath(g_roots[root], parentPath);
    // Erasing the parent's entry frees the whole subtree it owns. Handles open below it hold just
    // paths, so they stay closable and answer ERROR_KEY_DELETED while the key is missing.
    if (!parent || !parent->children.erase(path.back())) return change.finish(ERROR_FILE_NOT_FOUND);
    g_dirty = true;
    return change.finish(ERROR_SUCCESS);
}

// The list of names is built anew on each call, so an index holds only while the keys stay the
// same: after deleting subkey 0, the former subkey 1 is found at index 0.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName) {
    if (!lpName) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, false)) return err;
    std::vector<std::string> names;
    if (root == kDynRoot) {
        if (path.empty())
            names = {"PerfStats"};
        else if (path.size() == 1 && path[0] == "perfstats")
            names = {"StartStat", "StatData", "StopStat"};
    } else {
        ensureLoaded();
        LONG err = ERROR_SUCCESS;
        Key* k = keyOf(root, path, &err);
        if (!k) return err;
        // The map is sorted by lower-case name, which gives the order; the caller gets the stored
        // spelling.
        for (const auto& [lname, child] : k->children) names.push_back(child->name);
    }
    if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = names[dwIndex];
    // The terminating zero needs room too: "StatData" has 8 characters and takes a cchName of at
    // least 9.
    if (cchName < n.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
}

}  // extern "C"
