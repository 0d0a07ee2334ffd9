// GUIDs as text.
#include <com/guid.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace com {

bool GuidFromString(std::string_view s, GUID* out) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 1; i < 37;) {
        // Dashes belong at 9, 14, 19 and 24. The digit groups between them have even lengths, so a
        // pair read at i and i + 1 does not run into a dash or past index 36, and the 32 digits
        // fill the 16 bytes exactly.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (s[i] != '-') return false;
            ++i;
            continue;
        }
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = s[i + static_cast<size_t>(k)];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        bytes[n++] = static_cast<uint8_t>(v);
        i += 2;
    }
    GUID g;
    // The first three fields are numbers written highest byte first, so shifts assemble them
    // whatever the machine's byte order; Data4 is a byte array and is copied in text order.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    *out = g;
    return true;
}

std::string GuidToString(REFGUID g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

}  // namespace com

extern "C" {

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    // Room for 38 characters and the terminator; the 39 returned counts both. A smaller buffer is
    // left unwritten and gives 0.
    if (!lpsz || cchMax < 39) return 0;
    std::string s = com::GuidToString(rguid);
    for (size_t i = 0; i < s.size(); ++i) lpsz[i] = static_cast<OLECHAR>(s[i]);
    lpsz[s.size()] = 0;
    return 39;
}

}  // extern "C"
