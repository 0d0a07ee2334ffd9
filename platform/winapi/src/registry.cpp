// The registry: persistent roots kept in a text file, HKEY_DYN_DATA computed from the host.
//
// The file (COM_REGISTRY, default com.registry in the program's folder) is read on first use and
// again whenever another process has replaced it; every change rewrites it whole through a
// temporary file and a rename, so readers never see a half-written file.
#include "internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using winapi_detail::lower;

struct Value {
    std::string name;  // as first written
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;  // as first written
    std::map<std::string, std::unique_ptr<Key>> children;  // by lower-case name
    std::map<std::string, Value> values;                   // by lower-case name; "" is the default value
};

constexpr int kRootCount = 7;
constexpr int kPerformanceRoot = 4;
constexpr int kDynRoot = 6;
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS",            "HKEY_PERFORMANCE_DATA",
                                            "HKEY_CURRENT_CONFIG",   "HKEY_DYN_DATA"};
const char* const kRootShort[kRootCount] = {"HKCR", "HKCU", "HKLM", "HKU", "", "HKCC", ""};

bool persistentRoot(int root) { return root >= 0 && root < kRootCount && root != kPerformanceRoot && root != kDynRoot; }

struct Handle {
    static constexpr uint32_t kMagic = 0x52454748;  // "REGH"
    uint32_t magic = kMagic;
    int root = 0;
    std::vector<std::string> path;  // lower-case components below the root
};

struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileId& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::recursive_mutex g_mutex;
bool g_loaded = false;
std::string g_path;
FileId g_fileId;
Key g_roots[kRootCount];
std::unordered_set<Handle*> g_handles;

FileId fileId(const std::string& path) {
    FileId id;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    return id;
}

std::string registryPath() {
    const char* env = std::getenv("COM_REGISTRY");
    if (env && *env) return env;
    return std::string(winapi_ProgramFolder()) + "/com.registry";
}

// ---- Parsing --------------------------------------------------------------------------------

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

int rootByName(const std::string& name) {
    std::string l = lower(name);
    for (int i = 0; i < kRootCount; ++i)
        if (l == lower(kRootNames[i]) || (*kRootShort[i] && l == lower(kRootShort[i]))) return i;
    return -1;
}

Key* createPath(Key& root, const std::vector<std::string>& parts) {
    Key* k = &root;
    for (const std::string& p : parts) {
        auto& slot = k->children[lower(p)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = p;
        }
        k = slot.get();
    }
    return k;
}

Key* findPath(Key& root, const std::vector<std::string>& lowerParts) {
    Key* k = &root;
    for (const std::string& p : lowerParts) {
        auto it = k->children.find(p);
        if (it == k->children.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

// A quoted string starting at s[i] == '"'; on success i is past the closing quote.
bool parseQuoted(const std::string& s, size_t& i, std::string* out) {
    if (i >= s.size() || s[i] != '"') return false;
    out->clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (++i >= s.size()) return false;
            c = s[i];
            if (c != '\\' && c != '"') return false;
        }
        *out += c;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseHexBytes(const std::string& s, std::vector<BYTE>* out) {
    out->clear();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i + 2 > s.size()) return false;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<BYTE>(hi * 16 + lo));
        i += 2;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i == s.size()) break;
        if (s[i] != ',') return false;
        ++i;
        if (i == s.size()) return false;
    }
    return true;
}

void setString(Value& v, DWORD type, const std::string& text) {
    v.type = type;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
}

bool parseValueLine(const std::string& line, Key& key) {
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
        i = 1;
    } else if (!parseQuoted(line, i, &name)) {
        return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    std::string rest = line.substr(i + 1);
    Value v;
    v.name = name;
    if (!rest.empty() && rest[0] == '"') {
        size_t j = 0;
        std::string text;
        if (!parseQuoted(rest, j, &text) || j != rest.size()) return false;
        setString(v, REG_SZ, text);
    } else if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8) return false;
        DWORD d = 0;
        for (char c : digits) {
            int h = hexDigit(c);
            if (h < 0) return false;
            d = d * 16 + static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data.resize(4);
        std::memcpy(v.data.data(), &d, 4);
    } else if (rest.compare(0, 4, "hex:") == 0) {
        v.type = REG_BINARY;
        if (!parseHexBytes(rest.substr(4), &v.data)) return false;
    } else if (rest.compare(0, 4, "hex(") == 0) {
        size_t close = rest.find("):", 4);
        if (close == std::string::npos || close == 4) return false;
        DWORD t = 0;
        for (size_t k = 4; k < close; ++k) {
            int h = hexDigit(rest[k]);
            if (h < 0 || k - 4 >= 8) return false;
            t = t * 16 + static_cast<DWORD>(h);
        }
        v.type = t;
        if (!parseHexBytes(rest.substr(close + 2), &v.data)) return false;
    } else {
        return false;
    }
    key.values[lower(name)] = std::move(v);
    return true;
}

void clearRoots() {
    for (Key& r : g_roots) {
        r.children.clear();
        r.values.clear();
    }
}

void loadFile() {
    clearRoots();
    g_path = registryPath();
    g_fileId = fileId(g_path);
    g_loaded = true;
    std::ifstream in(g_path);
    if (!in) return;
    std::string line;
    int lineNo = 0, bad = 0, firstBad = 0;
    Key* current = nullptr;
    bool inBadSection = false;
    while (std::getline(in, line)) {
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line = line.substr(start);
        if (line[0] == ';' || line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00") continue;
        bool ok = false;
        if (line[0] == '[') {
            current = nullptr;
            inBadSection = true;
            if (line.back() == ']') {
                std::vector<std::string> parts = splitPath(line.substr(1, line.size() - 2));
                int root = parts.empty() ? -1 : rootByName(parts[0]);
                if (persistentRoot(root)) {
                    parts.erase(parts.begin());
                    current = createPath(g_roots[root], parts);
                    inBadSection = false;
                    ok = true;
                }
            }
        } else if (current) {
            ok = parseValueLine(line, *current);
        } else if (inBadSection) {
            continue;  // values of a section already reported
        }
        if (!ok && bad++ == 0) firstBad = lineNo;
    }
    if (bad)
        std::fprintf(stderr, "winapi: registry file %s: skipped %d unreadable line(s), the first at line %d\n",
                     g_path.c_str(), bad, firstBad);
}

// Loads the file on first use and whenever it has been replaced since.
void ensureLoaded() {
    if (!g_loaded || !(fileId(g_path) == g_fileId)) loadFile();
}

// Serialises changes between processes: held from reading the current file to renaming the new
// one into place, so no process overwrites a change that another has just made.
class WriteLock {
public:
    WriteLock() {
        std::string path = g_loaded ? g_path : registryPath();
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_ = -1;
};

// ---- Writing --------------------------------------------------------------------------------

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string hexBytes(const std::vector<BYTE>& data) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", data[i]);
        out += buf;
    }
    return out;
}

bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

void writeValue(std::ostream& out, const Value& v) {
    out << (v.name.empty() ? std::string("@") : quote(v.name)) << '=';
    std::string text;
    bool isString = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0;
    if (isString) text.assign(v.data.begin(), v.data.end() - 1);
    if (isString && printable(text)) {
        out << quote(text);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out << buf;
    } else if (v.type == REG_BINARY) {
        out << "hex:" << hexBytes(v.data);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out << buf << hexBytes(v.data);
    }
    out << '\n';
}

void writeKey(std::ostream& out, const Key& key, const std::string& path) {
    for (const auto& [lname, child] : key.children) {
        std::string childPath = path + "\\" + child->name;
        out << '[' << childPath << "]\n";
        auto def = child->values.find("");
        if (def != child->values.end()) writeValue(out, def->second);
        for (const auto& [vname, value] : child->values)
            if (!vname.empty()) writeValue(out, value);
        out << '\n';
        writeKey(out, *child, childPath);
    }
}

LONG save() {
    std::ostringstream text;
    text << "REGEDIT4\n\n";
    for (int r = 0; r < kRootCount; ++r)
        if (persistentRoot(r)) writeKey(text, g_roots[r], kRootNames[r]);
    std::string data = text.str();

    std::string tmp = g_path + ".tmp." + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ERROR_CANTWRITE;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            close(fd);
            unlink(tmp.c_str());
            return ERROR_CANTWRITE;
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), g_path.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    g_fileId = fileId(g_path);
    return ERROR_SUCCESS;
}

// ---- CPU usage under HKEY_DYN_DATA -----------------------------------------------------------

std::string g_cpuStatFile;
bool g_havePrevCpu = false;
unsigned long long g_prevBusy = 0, g_prevTotal = 0;
DWORD g_lastUsage = 0;

DWORD cpuUsage() {
    std::ifstream in(g_cpuStatFile.empty() ? "/proc/stat" : g_cpuStatFile);
    std::string label;
    if (!(in >> label) || label != "cpu") return g_lastUsage;
    unsigned long long f[8] = {};
    for (auto& v : f)
        if (!(in >> v)) break;
    unsigned long long idle = f[3] + f[4];
    unsigned long long total = 0;
    for (auto v : f) total += v;
    unsigned long long busy = total - idle;
    unsigned long long dBusy = busy, dTotal = total;
    if (g_havePrevCpu) {
        dBusy = busy >= g_prevBusy ? busy - g_prevBusy : 0;
        dTotal = total >= g_prevTotal ? total - g_prevTotal : 0;
    }
    g_havePrevCpu = true;
    g_prevBusy = busy;
    g_prevTotal = total;
    if (dTotal == 0) return g_lastUsage;
    double pct = 100.0 * static_cast<double>(dBusy) / static_cast<double>(dTotal);
    g_lastUsage = static_cast<DWORD>(std::lround(std::fmin(pct, 100.0)));
    return g_lastUsage;
}

// Keys under HKEY_DYN_DATA: "", "perfstats", "perfstats\startstat", "perfstats\statdata", "perfstats\stopstat".
bool dynKeyExists(const std::vector<std::string>& p) {
    if (p.empty()) return true;
    if (p[0] != "perfstats") return false;
    if (p.size() == 1) return true;
    return p.size() == 2 && (p[1] == "startstat" || p[1] == "statdata" || p[1] == "stopstat");
}

// ---- Handles ------------------------------------------------------------------------------

constexpr ULONG_PTR kRootBase = 0x80000000u;

// Resolves hKey to a root and path; false for a handle that is neither a root nor open.
bool resolveHandle(HKEY hKey, int* root, std::vector<std::string>* path) {
    auto v = reinterpret_cast<ULONG_PTR>(hKey);
    if (v >= kRootBase && v < kRootBase + kRootCount) {
        *root = static_cast<int>(v - kRootBase);
        path->clear();
        return true;
    }
    auto* h = reinterpret_cast<Handle*>(hKey);
    if (!g_handles.count(h)) return false;
    *root = h->root;
    *path = h->path;
    return true;
}

LONG rootAvailable(int root) {
    if (root == kPerformanceRoot) return ERROR_BADKEY;
    if (root == kDynRoot && !winapi_detail::hasDynData()) return ERROR_BADKEY;
    return ERROR_SUCCESS;
}

bool validName(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20) return false;
    return true;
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
    Key* k = findPath(g_roots[root], path);
    if (!k) *err = ERROR_KEY_DELETED;
    return k;
}

// The root and path a handle names, checked as every call needs; `writing` refuses the read-only
// dynamic data.
LONG target(HKEY hKey, int* root, std::vector<std::string>* path, bool writing) {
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
    if (!validName(sub)) return ERROR_BADKEY;
    std::vector<std::string> parts = splitPath(sub);
    std::vector<std::string> full = path;
    for (const std::string& p : parts) full.push_back(lower(p));

    if (root == kDynRoot) {
        if (!dynKeyExists(full)) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        *result = newHandle(root, std::move(full));
        return ERROR_SUCCESS;
    }
    std::optional<WriteLock> writing;
    if (create) writing.emplace();
    ensureLoaded();
    LONG err = ERROR_SUCCESS;
    Key* base = keyOf(root, path, &err);
    if (!base) return err;
    if (parts.empty() && path.empty() && !create) {
        *result = hKey;  // the root itself
        return ERROR_SUCCESS;
    }
    if (create) {
        bool isNew = findPath(g_roots[root], full) == nullptr;
        createPath(*base, parts);
        if (isNew) {
            if (LONG w = save()) return w;
        }
    } else if (!findPath(g_roots[root], full)) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = newHandle(root, std::move(full));
    return ERROR_SUCCESS;
}

}  // namespace

namespace winapi_detail {

void reloadRegistry() {
    std::lock_guard lock(g_mutex);
    g_loaded = false;
    clearRoots();
}

}  // namespace winapi_detail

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
    if (v >= kRootBase && v < kRootBase + kRootCount) return ERROR_SUCCESS;
    auto* h = reinterpret_cast<Handle*>(hKey);
    if (!g_handles.erase(h)) return ERROR_INVALID_HANDLE;
    h->magic = 0;
    delete h;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, false)) return err;
    std::string name = lower(lpValueName ? lpValueName : "");

    Value dyn;
    const Value* value = nullptr;
    if (root == kDynRoot) {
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
    if (lpType) *lpType = value->type;
    DWORD size = static_cast<DWORD>(value->data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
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
    if (!validName(name)) return ERROR_INVALID_PARAMETER;
    WriteLock writing;
    ensureLoaded();
    LONG err = ERROR_SUCCESS;
    Key* k = keyOf(root, path, &err);
    if (!k) return err;
    Value v;
    v.name = name;
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ) {
        // Strings keep exactly one terminating zero, whether or not the caller counted it.
        std::string text(reinterpret_cast<const char*>(lpData), cbData);
        text = text.substr(0, text.find('\0'));
        setString(v, dwType, text);
    } else {
        v.type = dwType;
        if (cbData) v.data.assign(lpData, lpData + cbData);
    }
    k->values[lower(name)] = std::move(v);
    return save();
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName) {
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    WriteLock writing;
    ensureLoaded();
    LONG err = ERROR_SUCCESS;
    Key* k = keyOf(root, path, &err);
    if (!k) return err;
    if (!k->values.erase(lower(lpValueName ? lpValueName : ""))) return ERROR_FILE_NOT_FOUND;
    return save();
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    for (const std::string& p : splitPath(lpSubKey ? lpSubKey : "")) path.push_back(lower(p));
    if (path.empty()) return ERROR_BADKEY;  // a root cannot be deleted
    WriteLock writing;
    ensureLoaded();
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Key* parent = findPath(g_roots[root], parentPath);
    if (!parent || !parent->children.erase(path.back())) return ERROR_FILE_NOT_FOUND;
    return save();
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD cchName) {
    if (!lpName) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, false)) return err;
    std::vector<std::string> names;
    if (root == kDynRoot) {
        if (path.empty()) names = {"PerfStats"};
        else if (path.size() == 1 && path[0] == "perfstats") names = {"StartStat", "StatData", "StopStat"};
    } else {
        ensureLoaded();
        LONG err = ERROR_SUCCESS;
        Key* k = keyOf(root, path, &err);
        if (!k) return err;
        for (const auto& [lname, child] : k->children) names.push_back(child->name);
    }
    if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = names[dwIndex];
    if (cchName < n.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
}

void winapi_SetCpuStatFile(const char* path) {
    std::lock_guard lock(g_mutex);
    g_cpuStatFile = path ? path : "";
    g_havePrevCpu = false;
    g_lastUsage = 0;
}

}  // extern "C"
