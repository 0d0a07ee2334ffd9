// The registry: persistent roots kept in a text file, HKEY_DYN_DATA computed from the host.
//
// The file (COM_REGISTRY, default com.registry in the program's folder) is read on first use and
// again whenever it has changed. Every change is made under a lock on the file: the file
// is read again, the change applied, and the file rewritten whole through a temporary file and a
// rename, so readers never see a half-written file and no process overwrites another's change.
// A batch (winapi_RegBeginBatch) holds the lock across many changes and writes the file once.
// A file that exists but cannot be read is never rewritten.
#include "internal.h"
#include "registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace winapi_detail {

RegKey::~RegKey() { clear(); }

void RegKey::clear() {
    // Children are taken apart one level at a time, so depth costs no stack.
    std::vector<std::unique_ptr<RegKey>> pending;
    for (auto& [lname, child] : children) pending.push_back(std::move(child));
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegKey> k = std::move(pending.back());
        pending.pop_back();
        for (auto& [lname, child] : k->children) pending.push_back(std::move(child));
        k->children.clear();
    }
    values.clear();
    lead.clear();
    tail.clear();
    unfinished.clear();
}

void RegDocument::clear() {
    for (RegKey& r : roots) r.clear();
    preamble.clear();
    foreign.clear();
}

}  // namespace winapi_detail

namespace {

using winapi_detail::lower;
using Key = winapi_detail::RegKey;
using Value = winapi_detail::RegValue;
using winapi_detail::kMaxKeyDepth;
using winapi_detail::kRootCount;
using winapi_detail::RegDocument;

constexpr int kPerformanceRoot = 4;
constexpr int kDynRoot = 6;
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                            "HKEY_DYN_DATA"};
const char* const kRootShort[kRootCount] = {"HKCR", "HKCU", "HKLM", "HKU", "", "HKCC", ""};

bool controlChar(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool noControl(const std::string& s) {
    for (unsigned char c : s)
        if (controlChar(c)) return false;
    return true;
}

}  // namespace

namespace winapi_detail {

bool persistentRoot(int root) { return root >= 0 && root < kRootCount && root != kPerformanceRoot && root != kDynRoot; }

bool validKeyName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\\') == std::string::npos && noControl(name);
}

bool validValueName(const std::string& name) { return noControl(name); }

}  // namespace winapi_detail

namespace {

using winapi_detail::persistentRoot;
using winapi_detail::validKeyName;

struct Handle {
    static constexpr uint32_t kMagic = 0x52454748;  // "REGH"
    uint32_t magic = kMagic;
    int root = 0;
    std::vector<std::string> path;  // lower-case components below the root
};

// What stat says of the file; a change of any of these means it must be read again.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    mode_t mode = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileId& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mode == o.mode &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileId idOf(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mode = st.st_mode;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

FileId fileId(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return idOf(st);
}

enum class FileState { Absent, Readable, Unreadable };

std::recursive_mutex g_mutex;
bool g_loaded = false;
std::string g_path;  // COM_REGISTRY as given
FileId g_fileId;     // of the file as last read or written
FileState g_state = FileState::Absent;
std::string g_text;      // its bytes, while Readable
timespec g_checkedAt{};  // when g_text was last known to be the file's content
RegDocument g_doc;
Key* const g_roots = g_doc.roots;
std::unordered_set<Handle*> g_handles;

// Changes: nesting depth, the first failure, whether anything changed, and the lock.
int g_depth = 0;
LONG g_changeError = ERROR_SUCCESS;
bool g_dirty = false;
std::string g_target;  // the file actually written (symbolic links followed)
int g_lockFd = -1;
DWORD g_lockWaitMs = 5000;
DWORD g_rewrites = 0;
thread_local int t_batches = 0;

std::string registryPath() {
    const char* env = std::getenv("COM_REGISTRY");
    if (env && *env) return env;
    return std::string(winapi_ProgramFolder()) + "/com.registry";
}

timespec realNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

const char* describe(int err) { return err < 0 ? "not a regular file" : std::strerror(err); }

// The Windows error for a failed file operation.
LONG errorOf(int err, LONG fallback) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return fallback;
    }
}

// Reads the whole file; 0, an errno value, or -1 for something that is not a regular file.
int readWhole(const std::string& path, std::string* text, FileId* id) {
    text->clear();
    *id = {};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int e = errno;
        *id = fileId(path);  // unchanged, it needs no second try
        return e;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        return e;
    }
    *id = idOf(st);
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : -1;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            text->clear();
            return e;
        }
        if (n == 0) break;
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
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

// Why a path of key names breaks the rules, or nullptr.
const char* pathProblem(const std::vector<std::string>& parts, size_t depthAbove) {
    if (depthAbove + parts.size() > kMaxKeyDepth) return "a key nested deeper than 512 levels";
    for (const std::string& p : parts) {
        if (p.size() > winapi_detail::kMaxKeyName) return "a key name longer than 255 characters";
        if (!validKeyName(p)) return "a key name with a control character";
    }
    return nullptr;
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

// Why a value line cannot be read, or nullptr once it is stored in `key`.
const char* parseValueLine(const std::string& line, Key& key) {
    const char* notValue = "a line that is not a value";
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
        i = 1;
    } else if (!parseQuoted(line, i, &name)) {
        return notValue;
    }
    if (i >= line.size() || line[i] != '=') return notValue;
    if (!winapi_detail::validValueName(name)) return "a value name with a control character";
    std::string rest = line.substr(i + 1);
    Value v;
    v.name = name;
    if (!rest.empty() && rest[0] == '"') {
        size_t j = 0;
        std::string text;
        if (!parseQuoted(rest, j, &text) || j != rest.size()) return notValue;
        setString(v, REG_SZ, text);
    } else if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8) return notValue;
        DWORD d = 0;
        for (char c : digits) {
            int h = hexDigit(c);
            if (h < 0) return notValue;
            d = d * 16 + static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data.resize(4);
        std::memcpy(v.data.data(), &d, 4);
    } else if (rest.compare(0, 4, "hex:") == 0) {
        v.type = REG_BINARY;
        if (!parseHexBytes(rest.substr(4), &v.data)) return notValue;
    } else if (rest.compare(0, 4, "hex(") == 0) {
        size_t close = rest.find("):", 4);
        if (close == std::string::npos || close == 4) return notValue;
        DWORD t = 0;
        for (size_t k = 4; k < close; ++k) {
            int h = hexDigit(rest[k]);
            if (h < 0 || k - 4 >= 8) return notValue;
            t = t * 16 + static_cast<DWORD>(h);
        }
        v.type = t;
        if (!parseHexBytes(rest.substr(close + 2), &v.data)) return notValue;
    } else {
        return notValue;
    }
    key.values[lower(name)] = std::move(v);
    return nullptr;
}

std::string trimmed(const std::string& raw) {
    size_t end = raw.size();
    while (end > 0 && (raw[end - 1] == '\r' || raw[end - 1] == ' ' || raw[end - 1] == '\t')) --end;
    size_t start = 0;
    while (start < end && (raw[start] == ' ' || raw[start] == '\t')) ++start;
    return raw.substr(start, end - start);
}

// A hex value that goes on in the next line ("hex:01,02,\").
bool continues(const std::string& line) {
    return !line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos;
}

// ---- Writing --------------------------------------------------------------------------------

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

void appendHex(std::string& out, const std::vector<BYTE>& data) {
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", data[i]);
        out += buf;
    }
}

void writeValue(std::string& out, const Value& v) {
    out += v.name.empty() ? std::string("@") : quote(v.name);
    out += '=';
    std::string text;
    bool isString = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0;
    if (isString) text.assign(v.data.begin(), v.data.end() - 1);
    if (isString && noControl(text)) {
        out += quote(text);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == REG_BINARY) {
        out += "hex:";
        appendHex(out, v.data);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        appendHex(out, v.data);
    }
    out += '\n';
}

void appendLines(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
}

// A key's section. A key with nothing of its own but subkeys needs none: its subkeys' sections
// create it again.
void writeSection(std::string& out, const Key& key, const std::string& path, bool isRoot) {
    bool own = !key.values.empty() || !key.lead.empty() || !key.tail.empty() || !key.unfinished.empty();
    if (!own && (isRoot || !key.children.empty())) return;
    appendLines(out, key.lead);
    out += '[';
    out += path;
    out += "]\n";
    auto def = key.values.find("");
    if (def != key.values.end()) writeValue(out, def->second);
    for (const auto& [vname, value] : key.values)
        if (!vname.empty()) writeValue(out, value);
    appendLines(out, key.tail);
    // Last, so that no line of a later section of the same key comes to continue them.
    appendLines(out, key.unfinished);
    out += '\n';
}

// Depth first in name order, with a stack of its own and one path that grows and shrinks.
void writeTree(std::string& out, const Key& root, const char* rootName) {
    std::string path = rootName;
    writeSection(out, root, path, true);
    struct Frame {
        const Key* key;
        std::map<std::string, std::unique_ptr<Key>>::const_iterator next;
        size_t pathLen;
    };
    std::vector<Frame> stack{{&root, root.children.begin(), path.size()}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.key->children.end()) {
            stack.pop_back();
            continue;
        }
        const Key& child = *f.next->second;
        ++f.next;
        path.resize(f.pathLen);
        path += '\\';
        path += child.name;
        writeSection(out, child, path, false);
        stack.push_back({&child, child.children.begin(), path.size()});
    }
}

}  // namespace

namespace winapi_detail {

void parseRegistry(const std::string& text, RegDocument* doc, ParseReport* report) {
    doc->clear();
    *report = {};
    Key* current = nullptr;                     // the section being read
    std::vector<std::string>* block = nullptr;  // or the foreign section being read
    std::vector<std::string> comments;          // comment lines not placed yet
    bool first = true;
    size_t pos = 0;
    int lineNo = 0;
    auto nextLine = [&](std::string* raw) {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        raw->assign(text, pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        return true;
    };
    auto note = [&](int line, const char* what) {
        if (report->problems++ == 0) {
            report->firstLine = line;
            report->firstWhat = what;
        }
    };
    auto sink = [&]() -> std::vector<std::string>& { return block ? *block : current ? current->tail : doc->preamble; };
    auto placeComments = [&] {
        std::vector<std::string>& s = sink();
        for (std::string& c : comments) s.push_back(std::move(c));
        comments.clear();
    };

    std::string raw;
    while (nextLine(&raw)) {
        std::string line = trimmed(raw);
        if (line.empty()) {
            placeComments();
            continue;
        }
        if (first) {
            first = false;
            if (line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00") continue;
        }
        if (line[0] == ';') {
            comments.push_back(raw);
            continue;
        }
        if (line[0] == '[') {
            const char* why = "a section header that cannot be read";
            Key* key = nullptr;
            if (line.size() >= 2 && line.back() == ']') {
                std::vector<std::string> parts = splitPath(line.substr(1, line.size() - 2));
                int root = parts.empty() ? -1 : rootByName(parts[0]);
                if (!persistentRoot(root)) {
                    why = "a section of a root this registry does not keep";
                } else {
                    parts.erase(parts.begin());
                    why = pathProblem(parts, 0);
                    if (!why) key = createPath(doc->roots[root], parts);
                }
            }
            if (key) {
                current = key;
                block = nullptr;
                for (std::string& c : comments) key->lead.push_back(std::move(c));
            } else {
                note(lineNo, why);
                current = nullptr;
                doc->foreign.emplace_back();
                block = &doc->foreign.back();
                for (std::string& c : comments) block->push_back(std::move(c));
                block->push_back(raw);
            }
            comments.clear();
            continue;
        }
        placeComments();
        if (block) {
            block->push_back(raw);
            continue;
        }
        int at = lineNo;
        bool cut = false;  // by a section, a comment or the end
        std::vector<std::string> raws{raw};
        // A continuation goes on in the next line that is not blank (blank lines are never
        // kept, so the rewritten file joins the same lines), up to a section or a comment.
        while (continues(line)) {
            size_t save = pos;
            int saveNo = lineNo;
            std::string next, more;
            bool found = false;
            while (nextLine(&next)) {
                more = trimmed(next);
                if (!more.empty()) {
                    found = more[0] != '[' && more[0] != ';';
                    break;
                }
            }
            if (!found) {
                pos = save;
                lineNo = saveNo;
                cut = true;
                break;
            }
            line.pop_back();
            line += more;
            raws.push_back(next);
        }
        const char* why = current ? parseValueLine(line, *current) : "a line outside any section";
        if (why) {
            note(at, why);
            std::vector<std::string>& s = cut && current ? current->unfinished : sink();
            for (std::string& r : raws) s.push_back(std::move(r));
        }
    }
    placeComments();
}

std::string writeRegistry(const RegDocument& doc) {
    std::string out = "REGEDIT4\n\n";
    if (!doc.preamble.empty()) {
        appendLines(out, doc.preamble);
        out += '\n';
    }
    for (int r = 0; r < kRootCount; ++r)
        if (persistentRoot(r)) writeTree(out, doc.roots[r], kRootNames[r]);
    for (const auto& section : doc.foreign) {
        appendLines(out, section);
        out += '\n';
    }
    return out;
}

bool sameRegistry(const RegDocument& a, const RegDocument& b) {
    if (a.preamble != b.preamble || a.foreign != b.foreign) return false;
    auto sameValues = [](const Key& x, const Key& y) {
        if (x.values.size() != y.values.size()) return false;
        for (auto i = x.values.begin(), j = y.values.begin(); i != x.values.end(); ++i, ++j)
            if (i->first != j->first || i->second.name != j->second.name || i->second.type != j->second.type ||
                i->second.data != j->second.data)
                return false;
        return true;
    };
    std::vector<std::pair<const Key*, const Key*>> pending;
    for (int r = 0; r < kRootCount; ++r) pending.emplace_back(&a.roots[r], &b.roots[r]);
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (x->name != y->name || x->lead != y->lead || x->tail != y->tail || x->unfinished != y->unfinished ||
            !sameValues(*x, *y) || x->children.size() != y->children.size())
            return false;
        for (auto i = x->children.begin(), j = y->children.begin(); i != x->children.end(); ++i, ++j) {
            if (i->first != j->first) return false;
            pending.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

}  // namespace winapi_detail

namespace {

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::fprintf(stderr, "winapi: %s\n", buf);
}

// Takes what was read as the registry's content. `quiet`: the caller reports a failure to read
// (a change reports it as its own failure; for a change a missing file is no news).
void adopt(int err, std::string&& text, const FileId& id, timespec readAt, bool quiet) {
    g_doc.clear();
    g_loaded = true;
    g_fileId = id;
    g_text.clear();
    if (err == ENOENT) {
        g_state = FileState::Absent;
        if (!quiet) report("cannot read registry file %s: %s", g_path.c_str(), describe(err));
        return;
    }
    if (err) {
        g_state = FileState::Unreadable;
        if (!quiet) report("cannot read registry file %s: %s", g_path.c_str(), describe(err));
        return;
    }
    g_state = FileState::Readable;
    g_text = std::move(text);
    g_checkedAt = readAt;
    winapi_detail::ParseReport problems;
    winapi_detail::parseRegistry(g_text, &g_doc, &problems);
    if (problems.problems)
        report("registry file %s: %d line(s) not understood, kept as they are; the first, line %d: %s", g_path.c_str(),
               problems.problems, problems.firstLine, problems.firstWhat);
}

void load(bool quiet) {
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    adopt(err, std::move(text), id, at, quiet);
}

// Times in the file system are coarse: a file changed within the same tick as the version read
// can look the same to stat. Until its time is safely in the past, the content is compared too.
bool racy() {
    constexpr time_t kMarginSeconds = 2;
    return g_fileId.mtime.tv_sec + kMarginSeconds >= g_checkedAt.tv_sec;
}

// Before a read: loads the file on first use and whenever it has changed since.
void ensureLoaded() {
    if (g_depth > 0) return;  // a change in progress holds the lock: memory is the truth
    if (!g_loaded) {
        g_path = registryPath();
        load(false);
        return;
    }
    FileId now = fileId(g_path);
    if (!(now == g_fileId)) {
        load(false);
        return;
    }
    if (g_state != FileState::Readable || !racy()) return;
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    if (err || text != g_text)
        adopt(err, std::move(text), id, at, false);
    else
        g_checkedAt = at;
}

// The file a change writes: the registry path with symbolic links followed (the link stays).
int resolveTarget(const std::string& path, std::string* target) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p;
            return 0;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return errno;
        std::string link(buf, static_cast<size_t>(n));
        p = link[0] == '/' ? link : folderOf(p) + "/" + link;
    }
    return ELOOP;
}

// Serialises changes between processes: held from reading the current file to renaming the new
// one into place. The lock is on the file itself (the one at the path once locked: a rename may
// have put another in its place meanwhile), or on its folder while there is no file to lock yet.
// Anyone who can read the file can take it, so the wait is bounded.
LONG lockFile() {
    std::string folder = folderOf(g_target);
    auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int fd = open(g_target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        bool missing = fd < 0 && errno == ENOENT;
        bool onFile = fd >= 0;
        if (!onFile) {
            // No file yet, or one that cannot be opened (reading it will say why).
            fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                int e = errno;
                report("cannot change registry file %s: its folder %s: %s", g_path.c_str(), folder.c_str(),
                       describe(e));
                return errorOf(e, ERROR_CANTWRITE);
            }
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held {
            }, now{};
            bool current = onFile ? fstat(fd, &held) == 0 && stat(g_target.c_str(), &now) == 0 &&
                                        held.st_dev == now.st_dev && held.st_ino == now.st_ino
                                  : !missing || lstat(g_target.c_str(), &now) != 0;
            if (current) {
                g_lockFd = fd;
                return ERROR_SUCCESS;
            }
            close(fd);  // replaced or created meanwhile: lock that one
            continue;
        }
        int e = errno;
        close(fd);
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK) {
            report("cannot lock registry file %s: %s", g_path.c_str(), describe(e));
            return errorOf(e, ERROR_CANTWRITE);
        }
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() >= g_lockWaitMs) {
            report("cannot change registry file %s: another process has held its lock for %u ms", g_path.c_str(),
                   static_cast<unsigned>(waited.count()));
            return ERROR_TIMEOUT;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void unlock() {
    if (g_lockFd >= 0) close(g_lockFd);  // closing releases the lock
    g_lockFd = -1;
}

// Under the lock: reads the file again, so a change applies to what is there now.
LONG refreshForChange() {
    if (!g_loaded) g_path = registryPath();
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    if (g_loaded && err == 0 && g_state == FileState::Readable && text == g_text) {
        g_fileId = id;
        g_checkedAt = at;
    } else {
        adopt(err, std::move(text), id, at, true);
    }
    if (g_state == FileState::Unreadable) {
        report("cannot change registry file %s: it cannot be read: %s", g_path.c_str(), describe(err));
        return err == EACCES || err == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
    }
    return ERROR_SUCCESS;
}

// Writes the whole registry through a temporary file beside the target and a rename.
LONG save() {
    std::string data = winapi_detail::writeRegistry(g_doc);
    const std::string& target = g_target;
    struct stat old {};
    bool exists = stat(target.c_str(), &old) == 0;
    auto fail = [&](const char* what, int e, int fd, const std::string& tmp) {
        if (fd >= 0) close(fd);
        if (!tmp.empty()) unlink(tmp.c_str());
        report("cannot write registry file %s%s: %s", g_path.c_str(), what, describe(e));
        return errorOf(e, ERROR_CANTWRITE);
    };
    // A file its owner has made read-only stays as it is.
    if (exists && access(target.c_str(), W_OK) != 0) return fail("", errno, -1, "");
    std::string tmp = target + ".tmp." + std::to_string(getpid());
    unlink(tmp.c_str());  // left by a process of the same number that died
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(" (temporary file)", errno, -1, "");
    if (exists) {
        // Keep the owner where allowed (as the owner's group, or anyone as root), and the mode.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] int sameGroup = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (fchmod(fd, old.st_mode & 07777) != 0) return fail("", errno, fd, tmp);
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("", n < 0 ? errno : ENOSPC, fd, tmp);
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return fail("", errno, fd, tmp);
    if (close(fd) != 0) return fail("", errno, -1, tmp);
    timespec at = realNow();
    if (rename(tmp.c_str(), target.c_str()) != 0) return fail("", errno, -1, tmp);
    int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);  // the rename itself is durable
        close(folder);
    }
    g_text = std::move(data);
    g_state = FileState::Readable;
    g_fileId = fileId(g_path);
    g_checkedAt = at;
    ++g_rewrites;
    return ERROR_SUCCESS;
}

// A change: the outermost one takes the lock and reads the file again; its end writes the file
// once if anything changed. A change that cannot be written is forgotten, so memory never holds
// what the file does not.
LONG beginChange() {
    if (g_depth++ > 0) return g_changeError;
    g_dirty = false;
    if (!g_loaded) g_path = registryPath();
    LONG err = ERROR_SUCCESS;
    if (int e = resolveTarget(g_path, &g_target)) {
        report("cannot change registry file %s: %s", g_path.c_str(), describe(e));
        err = errorOf(e, ERROR_CANTWRITE);
    }
    if (!err) err = lockFile();
    if (!err) err = refreshForChange();
    g_changeError = err;
    return err;
}

LONG endChange() {
    if (--g_depth > 0) return g_changeError;
    LONG err = g_changeError;
    if (!err && g_dirty) err = save();
    if (err && g_dirty) {
        g_loaded = false;
        g_doc.clear();
    }
    unlock();
    g_dirty = false;
    g_changeError = ERROR_SUCCESS;
    return err;
}

// One change made by one call (inside a batch it joins the batch).
class Change {
public:
    Change() : error_(beginChange()) {}
    ~Change() {
        if (!ended_) endChange();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    LONG error() const { return error_; }
    // Ends the change: `result` when the call failed, else the outcome of writing.
    LONG finish(LONG result) {
        ended_ = true;
        LONG err = endChange();
        return result ? result : err;
    }

private:
    LONG error_;
    bool ended_ = false;
};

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
    std::vector<std::string> parts = splitPath(sub);
    // The same rule as for the file: a name it could not hold is no name.
    if (!noControl(sub) || pathProblem(parts, path.size())) return ERROR_BADKEY;
    std::vector<std::string> full = path;
    for (const std::string& p : parts) full.push_back(lower(p));

    if (root == kDynRoot) {
        if (!dynKeyExists(full)) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        *result = newHandle(root, std::move(full));
        return ERROR_SUCCESS;
    }
    if (!create) {
        ensureLoaded();
        LONG err = ERROR_SUCCESS;
        if (!keyOf(root, path, &err)) return err;
        if (parts.empty() && path.empty()) {
            *result = hKey;  // the root itself
            return ERROR_SUCCESS;
        }
        if (!findPath(g_roots[root], full)) return ERROR_FILE_NOT_FOUND;
        *result = newHandle(root, std::move(full));
        return ERROR_SUCCESS;
    }
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    LONG err = ERROR_SUCCESS;
    Key* base = keyOf(root, path, &err);
    if (!base) return change.finish(err);
    if (!findPath(g_roots[root], full)) {
        createPath(*base, parts);
        g_dirty = true;
    }
    if (LONG w = change.finish(ERROR_SUCCESS)) return w;
    *result = newHandle(root, std::move(full));
    return ERROR_SUCCESS;
}

}  // namespace

namespace winapi_detail {

void reloadRegistry() {
    std::lock_guard lock(g_mutex);
    if (g_depth > 0) return;  // a batch is open: it keeps what it has read
    g_loaded = false;
    g_doc.clear();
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
    if (!winapi_detail::validValueName(name)) return ERROR_INVALID_PARAMETER;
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
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    LONG err = ERROR_SUCCESS;
    Key* k = keyOf(root, path, &err);
    if (!k) return change.finish(err);
    auto it = k->values.find(lower(name));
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
    if (!k->values.erase(lower(lpValueName ? lpValueName : ""))) return change.finish(ERROR_FILE_NOT_FOUND);
    g_dirty = true;
    return change.finish(ERROR_SUCCESS);
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
    std::lock_guard lock(g_mutex);
    int root;
    std::vector<std::string> path;
    if (LONG err = target(hKey, &root, &path, true)) return err;
    for (const std::string& p : splitPath(lpSubKey ? lpSubKey : "")) path.push_back(lower(p));
    if (path.empty()) return ERROR_BADKEY;  // a root cannot be deleted
    Change change;
    if (LONG err = change.error()) return change.finish(err);
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Key* parent = findPath(g_roots[root], parentPath);
    if (!parent || !parent->children.erase(path.back())) return change.finish(ERROR_FILE_NOT_FOUND);
    g_dirty = true;
    return change.finish(ERROR_SUCCESS);
}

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
        for (const auto& [lname, child] : k->children) names.push_back(child->name);
    }
    if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& n = names[dwIndex];
    if (cchName < n.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
}

LONG winapi_RegBeginBatch(void) {
    g_mutex.lock();
    ++t_batches;
    return beginChange();
}

LONG winapi_RegEndBatch(void) {
    if (t_batches == 0) return ERROR_INVALID_PARAMETER;
    --t_batches;
    LONG err = endChange();
    g_mutex.unlock();
    return err;
}

void winapi_SetRegistryLockTimeout(DWORD milliseconds) {
    std::lock_guard lock(g_mutex);
    g_lockWaitMs = milliseconds ? milliseconds : 5000;
}

DWORD winapi_RegistryRewrites(void) {
    std::lock_guard lock(g_mutex);
    return g_rewrites;
}

void winapi_SetCpuStatFile(const char* path) {
    std::lock_guard lock(g_mutex);
    g_cpuStatFile = path ? path : "";
    g_havePrevCpu = false;
    g_lastUsage = 0;
}

}  // extern "C"
