// Conversions between UTF-8 text and UTF-16 strings.
#include <com/bstr.h>

#include <cstdint>

namespace com {

// Converts text between UTF-8 and UTF-16, going through one code point at a time in both
// directions. Decoding picks the sequence length from the lead byte and splits code points above
// U+FFFF into surrogate pairs; encoding joins such pairs again before choosing one to four bytes.
// The BSTR functions work with explicit lengths, so embedded NULs survive, while the plain OLECHAR
// form ends at the first zero unit.
std::u16string OleFromUtf8(std::string_view text) {
    std::u16string out;
    // This is enough for the whole result: one to three bytes give one unit, and four bytes give
    // two.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // These defaults stand for a byte that starts no sequence, or a lead byte whose sequence
        // runs past the end. It yields one U+FFFD and decoding resumes at the next byte.
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            // For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            n = 4;
        }
        i += n;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            // Four bytes can spell values up to 0x1FFFFF, so those beyond Unicode's limit are
            // replaced.
            out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

namespace {

std::string utf8(const OLECHAR* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        // The bound check comes first so that a high surrogate at the very end does not read past
        // n.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

// The caller owns the returned string and must free it; null means the allocation failed.
BSTR BstrFromUtf8(std::string_view text) {
    std::u16string w = OleFromUtf8(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string Utf8FromBstr(BSTR b) { return b ? utf8(b, SysStringLen(b)) : std::string(); }

std::string Utf8FromOle(const OLECHAR* s) {
    if (!s) return {};
    size_t n = 0;
    while (s[n]) ++n;
    return utf8(s, n);
}

}  // namespace com
