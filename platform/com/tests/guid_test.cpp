/*
 * Checks GUID text in both directions, through the com helpers and the OLE-style calls: output is
 * upper case with braces, input may use either case, and malformed text is refused.
 */
#include <com/bstr.h>
#include <com/com.h>
#include <com/guid.h>

#include <gtest/gtest.h>

namespace {

constexpr GUID kGuid = {0x88F74BEE, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};

TEST(Guid, FormatsAndParses) {
    EXPECT_EQ(com::GuidToString(kGuid), "{88F74BEE-B96F-11D4-AB6C-00C04F7E5BFB}");
    GUID g{};
    ASSERT_TRUE(com::GuidFromString("{88f74bee-b96f-11d4-ab6c-00c04f7e5bfb}", &g));
    EXPECT_EQ(g, kGuid);
    // The text has 38 characters, so 39 leaves room for the terminator, which the returned count
    // includes. One unit less yields 0.
    OLECHAR buf[39];
    EXPECT_EQ(StringFromGUID2(kGuid, buf, 39), 39);
    EXPECT_EQ(com::Utf8FromOle(buf), "{88F74BEE-B96F-11D4-AB6C-00C04F7E5BFB}");
    EXPECT_EQ(StringFromGUID2(kGuid, buf, 38), 0);
    CLSID c{};
    EXPECT_EQ(CLSIDFromString(u"{88F74BEE-B96F-11D4-AB6C-00C04F7E5BFB}", &c), S_OK);
    EXPECT_EQ(c, kGuid);
}

TEST(Guid, RejectsMalformedText) {
    // In turn: no braces, a digit short, a missing dash with the length kept at 38, a letter that
    // is no hex digit, and no closing brace.
    for (const char* bad : {"88F74BEE-B96F-11D4-AB6C-00C04F7E5BFB", "{88F74BEE-B96F-11D4-AB6C-00C04F7E5BF}",
                            "{88F74BEE-B96F-11D4-AB6C00C04F7E5BFBA}", "{88F74BEG-B96F-11D4-AB6C-00C04F7E5BFB}",
                            "{88F74BEE-B96F-11D4-AB6C-00C04F7E5BFB"}) {
        GUID g{};
        EXPECT_FALSE(com::GuidFromString(bad, &g)) << bad;
    }
    CLSID c{};
    EXPECT_EQ(CLSIDFromString(u"{88F74BEE-B96F-11D4-AB6C-00C04F7E5BFX}", &c), CO_E_CLASSSTRING);
    // Null has its own code, apart from the one for malformed text.
    EXPECT_EQ(CLSIDFromString(nullptr, &c), E_INVALIDARG);
}

}  // namespace
