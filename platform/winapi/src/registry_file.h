// The registry file's text as a tree and back, shared by the store and its fuzz target.
//
// Everything read is written back: lines the parser does not understand stay with their section
// (comments right above a section header go with that section), and sections it cannot hold
// (unknown roots, names past the limits) are written back as they were read, after the others.
#pragma once

#include <winapi/winapi.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace winapi_detail {

// Windows' own limits: a key name is at most 255 characters, a key at most 512 levels deep.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxKeyDepth = 512;

constexpr int kRootCount = 7;
bool persistentRoot(int root);

// The one rule for key names, from the file and through the calls alike: 1 to 255 characters, no
// control characters (nor the separator, which splits the path).
bool validKeyName(const std::string& name);
// Value names: no control characters.
bool validValueName(const std::string& name);

struct RegValue {
    std::string name;  // as first written
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct RegKey {
    std::string name;                                         // as first written
    std::map<std::string, std::unique_ptr<RegKey>> children;  // by lower-case name
    std::map<std::string, RegValue> values;                   // by lower-case name; "" is the default value
    std::vector<std::string> lead;                            // comment lines right above the section
    std::vector<std::string> tail;                            // lines of the section not understood
    std::vector<std::string> unfinished;                      // hex values broken off by the section's end

    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey();  // frees the subtree without recursion
    void clear();
};

struct RegDocument {
    RegKey roots[kRootCount];
    std::vector<std::string> preamble;              // lines before the first section not understood
    std::vector<std::vector<std::string>> foreign;  // sections this registry cannot hold, line by line
    void clear();
};

struct ParseReport {
    int problems = 0;   // lines (or whole sections) not understood
    int firstLine = 0;  // line number of the first
    const char* firstWhat = "";
};

void parseRegistry(const std::string& text, RegDocument* doc, ParseReport* report);
std::string writeRegistry(const RegDocument& doc);
// Same keys, values and kept lines (names compared as stored).
bool sameRegistry(const RegDocument& a, const RegDocument& b);

}  // namespace winapi_detail
