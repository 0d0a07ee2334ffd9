// GUIDs as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <com/com.h>

#include <string>
#include <string_view>

namespace com {

// Upper-case hex digits.
std::string GuidToString(REFGUID guid);
// Hex digits in either case; false (and *out untouched) for anything else.
bool GuidFromString(std::string_view text, GUID* out);

}  // namespace com
