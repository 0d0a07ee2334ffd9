// The registry's key tree as its parts share it: root names, key paths and values.
#pragma once

#include "registry_file.h"

#include <winapi/winapi.h>

#include <cstddef>
#include <string>
#include <vector>

namespace winapi_detail {

using Key = RegKey;
using Value = RegValue;

constexpr int kPerformanceRoot = 4;
constexpr int kDynRoot = 6;
extern const char* const kRootNames[kRootCount];

bool noControl(const std::string& s);

std::vector<std::string> splitPath(const std::string& path);
int rootByName(const std::string& name);
// Why a path of key names breaks the rules, or nullptr.
const char* pathProblem(const std::vector<std::string>& parts, size_t depthAbove);
Key* createPath(Key& root, const std::vector<std::string>& parts);
Key* findPath(Key& root, const std::vector<std::string>& lowerParts);

void setString(Value& v, DWORD type, const std::string& text);

}  // namespace winapi_detail
