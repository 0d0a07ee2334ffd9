/*
 * Checks the BSTR allocation calls and the UTF-8 conversions against embedded zeros, null input,
 * odd byte counts and characters outside the basic plane. Each test owns the strings it allocates
 * and gives them back through SysFreeString, or through VariantClear once a VARIANT holds them.
 */
#include <com/bstr.h>
#include <com/com.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Bstr, KeepsEmbeddedZerosAndItsLengthPrefix) {
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    uint32_t prefix;
    // The byte count sits in the four bytes just before the characters: 3 units of 2 bytes give 6.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(b[0], u'a');
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], u'b');
    EXPECT_EQ(b[3], 0) << "terminated after the characters";

    VARIANT v, copy;
    VariantInit(&v);
    VariantInit(&copy);
    v.vt = VT_BSTR;
    // The variant takes b over, so VariantClear(&v) frees it and no SysFreeString follows.
    v.bstrVal = b;
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.bstrVal, b);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    EXPECT_EQ(std::memcmp(copy.bstrVal, text, sizeof text), 0);
    VariantClear(&copy);
    VariantClear(&v);
}

TEST(Bstr, NullReadsAsEmpty) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(com::Utf8FromBstr(nullptr), "");
    SysFreeString(nullptr);
}

TEST(Bstr, AllocationForms) {
    BSTR z = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(SysStringLen(z), 4u);
    // The loop includes index 4, the terminator after the four zeroed characters.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(z[i], 0);
    SysFreeString(z);

    BSTR s = SysAllocString(u"hello");
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysReAllocString(&s, u"hi"), 1);
    EXPECT_EQ(com::Utf8FromBstr(s), "hi");
    SysFreeString(s);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // Three bytes hold only one whole two-byte unit, so 3 / 2 gives 1.
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);
}

TEST(Bstr, Utf8RoundTrip) {
    // The literal is split because the hex escape before it would otherwise take the letter e as a
    // further digit.
    const char* text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9D\x84\x9E";  // umlauts, euro, a clef
    BSTR b = com::BstrFromUtf8(text);
    EXPECT_EQ(SysStringLen(b), 10u);  // the clef takes two units
    EXPECT_EQ(com::Utf8FromBstr(b), text);
    SysFreeString(b);
    EXPECT_EQ(com::Utf8FromOle(u"plain"), "plain");
    EXPECT_EQ(com::Utf8FromOle(nullptr), "");
}

}  // namespace
