// Strings: a 32-bit byte length in front of the UTF-16 characters, two zero bytes after them.
#include <com/com.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// [uint32 byte length][characters][two zero bytes]
BSTR allocBytes(const void* src, UINT bytes) {
    // The bound keeps the size with prefix and terminator below 2^31, so it cannot wrap even in
    // 32-bit arithmetic.
    if (bytes > 0x7FFFFFF0u) return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + 2));
    if (!block) return nullptr;
    uint32_t len = bytes;
    std::memcpy(block, &len, sizeof len);
    if (src)
        std::memcpy(block + sizeof len, src, bytes);
    else
        std::memset(block + sizeof len, 0, bytes);
    block[sizeof len + bytes] = 0;
    block[sizeof len + bytes + 1] = 0;
    // The BSTR points past the prefix, at the first character, so it reads as a plain
    // zero-terminated string; blockOf steps back to the address malloc gave.
    return reinterpret_cast<BSTR>(block + sizeof len);
}

char* blockOf(BSTR b) { return reinterpret_cast<char*>(b) - sizeof(uint32_t); }

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    UINT n = 0;
    while (psz[n]) ++n;
    return SysAllocStringLen(psz, n);
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
    // Checked before doubling, which would wrap in 32 bits: 0x80000001 characters would come out
    // as 2 bytes.
    if (cch > 0x3FFFFFF0u) return nullptr;
    return allocBytes(pch, cch * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return allocBytes(psz, len); }

int SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return 0;
    // Copied before the old string is freed, so psz may point into *pbstr, and a failed allocation
    // leaves *pbstr as it was. A null psz stores null and counts as success.
    BSTR n = SysAllocString(psz);
    if (psz && !n) return 0;
    SysFreeString(*pbstr);
    *pbstr = n;
    return 1;
}

void SysFreeString(BSTR bstr) {
    if (bstr) std::free(blockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t len;
    std::memcpy(&len, blockOf(bstr), sizeof len);
    return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

}  // extern "C"
