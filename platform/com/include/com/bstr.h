// Conversions between UTF-8 text and the runtime's UTF-16 strings.
#pragma once

#include <com/com.h>

#include <string>
#include <string_view>

namespace com {

// A new BSTR holding `text` (caller frees it with SysFreeString).
BSTR BstrFromUtf8(std::string_view text);
// The whole BSTR (embedded zeros kept); a null BSTR gives "".
std::string Utf8FromBstr(BSTR b);
// A zero-terminated UTF-16 string; nullptr gives "".
std::string Utf8FromOle(const OLECHAR* s);
std::u16string OleFromUtf8(std::string_view text);

}  // namespace com
