// The registry's key tree: keys and values, their names and paths.
#include "internal.h"
#include "registry_tree.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace winapi_detail {

RegKey::~RegKey() { clear(); }

// Empties the key but leaves its name.
void RegKey::clear() {
    // Children are taken apart one level at a time, so depth costs no stack.
    std::vector<std::unique_ptr<RegKey>> pending;
    for (auto& [lname, child] : children) pending.push_back(std::move(child));
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<RegKey> k = std::move(pending.back());
        pending.pop_back();
        for (auto& [lname, child] : k->children) pending.push_back(std::move(child));
        // With its map empty, `k` is destroyed at the end of this pass without a chain of nested
        // destructors.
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

// The index is the root's number, shared with RegDocument::roots, kRootShort and persistentRoot,
// so the order must stay the same in all of them.
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                            "HKEY_DYN_DATA"};

namespace {

// An empty entry means no short form; rootByName skips it, or an empty name would match.
const char* const kRootShort[kRootCount] = {"HKCR", "HKCU", "HKLM", "HKU", "", "HKCC", ""};

// Takes an unsigned char, since bytes from 0x80 up could be negative as plain char and pass for
// control characters.
bool controlChar(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool noControl(const std::string& s) {
    for (unsigned char c : s)
        if (controlChar(c)) return false;
    return true;
}

bool persistentRoot(int root) { return root >= 0 && root < kRootCount && root != kPerformanceRoot && root != kDynRoot; }

bool validKeyName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\\') == std::string::npos && noControl(name);
}

// The empty name is valid: it is the default value.
bool validValueName(const std::string& name) { return noControl(name); }

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter: "\A\\B\"
// gives A and B.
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
    // Full and short names match in any case: "hklm" gives 2. Unknown names give -1, which
    // persistentRoot refuses.
    std::string l = lower(name);
    for (int i = 0; i < kRootCount; ++i)
        if (l == lower(kRootNames[i]) || (*kRootShort[i] && l == lower(kRootShort[i]))) return i;
    return -1;
}

const char* pathProblem(const std::vector<std::string>& parts, size_t depthAbove) {
    // `depthAbove` counts the levels already over these parts: with a limit of 512, 510 above and
    // 3 parts are refused. The limits in the messages are plain text and must follow the
    // constants.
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
        // Keys are found by lowercase name, so one that exists keeps its first spelling. An empty
        // path gives the root itself.
        auto& slot = k->children[lower(p)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = p;
        }
        k = slot.get();
    }
    return k;
}

// The parts must already be lowercase, as they are compared with the map keys directly. Unlike
// createPath, this adds nothing.
Key* findPath(Key& root, const std::vector<std::string>& lowerParts) {
    Key* k = &root;
    for (const std::string& p : lowerParts) {
        auto it = k->children.find(p);
        if (it == k->children.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

void setString(Value& v, DWORD type, const std::string& text) {
    v.type = type;
    v.data.assign(text.begin(), text.end());
    // The terminating zero is part of the data; writeValue relies on it to choose the quoted form.
    v.data.push_back(0);
}

}  // namespace winapi_detail
