/*
 * Checks how PLATFORM_WINVER decides the record that GetVersionExA fills in. Tests set or clear
 * the variable, reload the settings and read the record through readVersion. A table covers the
 * named versions and the spelled-out form, and separate tests cover the default, unusable settings
 * and a wrong record size.
 */
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct VersionCase {
    const char* setting;
    DWORD platform, major, minor, build;
    const char* csd;
};

// The test library finds this by its name and argument type and prints the setting instead of the
// raw bytes of the case.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "PLATFORM_WINVER=" << c.setting; }

class VersionTable : public testing::TestWithParam<VersionCase> {};

OSVERSIONINFOA readVersion() {
    OSVERSIONINFOA v{};
    // The caller must state the record size before the call, or it fails.
    v.dwOSVersionInfoSize = sizeof v;
    EXPECT_TRUE(GetVersionExA(&v));
    return v;
}

TEST_P(VersionTable, RecordMatchesSetting) {
    const VersionCase& c = GetParam();
    setenv("PLATFORM_WINVER", c.setting, 1);
    winapi_ReloadSettings();
    OSVERSIONINFOA v = readVersion();
    // Five 4-byte fields and 128 characters of text make 148.
    EXPECT_EQ(v.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(v.dwPlatformId, c.platform);
    EXPECT_EQ(v.dwMajorVersion, c.major);
    EXPECT_EQ(v.dwMinorVersion, c.minor);
    EXPECT_EQ(v.dwBuildNumber, c.build);
    EXPECT_STREQ(v.szCSDVersion, c.csd);
}

// For platform 1 the build field packs three numbers: 0x040A07CE holds 4, 10 and 1998 (0x7CE).
// Custom settings read platform:major.minor.build with optional text after another colon, and the
// build may be hexadecimal. "ME" here and "me" further down show that case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Settings, VersionTable,
    testing::Values(
        VersionCase{"95", 1, 4, 0, 0x040003B6, ""}, VersionCase{"95osr2", 1, 4, 0, 0x04000457, " B"},
        VersionCase{"98", 1, 4, 10, 0x040A07CE, " "}, VersionCase{"98se", 1, 4, 10, 0x040A08AE, " A "},
        VersionCase{"ME", 1, 4, 90, 0x045A0BB8, " "}, VersionCase{"nt351", 2, 3, 51, 1057, "Service Pack 5"},
        VersionCase{"nt4", 2, 4, 0, 1381, "Service Pack 6"}, VersionCase{"2000", 2, 5, 0, 2195, "Service Pack 4"},
        VersionCase{"xp", 2, 5, 1, 2600, "Service Pack 3"}, VersionCase{"vista", 2, 6, 0, 6002, "Service Pack 2"},
        VersionCase{"7", 2, 6, 1, 7601, "Service Pack 1"}, VersionCase{"10", 2, 10, 0, 19045, ""},
        VersionCase{"2:5.2.3790:Service Pack 2", 2, 5, 2, 3790, "Service Pack 2"},
        VersionCase{"1:4.10.0x040A07CE", 1, 4, 10, 0x040A07CE, ""}, VersionCase{"3:1.2.1234", 3, 1, 2, 1234, ""}),
    [](const testing::TestParamInfo<VersionCase>& paramInfo) {
        std::string name = "winver_";  // a bare number would read as an index
        for (const char* p = paramInfo.param.setting; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Version, LowWordsOfThe9xBuildFieldsAreTheBuilds) {
    struct {
        const char* setting;
        DWORD build;
    } cases[] = {{"95", 950}, {"95osr2", 1111}, {"98", 1998}, {"98se", 2222}, {"me", 3000}};
    for (auto& c : cases) {
        setenv("PLATFORM_WINVER", c.setting, 1);
        winapi_ReloadSettings();
        // The mask keeps the low 12 bits: 0x04000457 gives 0x457, which is 1111.
        EXPECT_EQ(readVersion().dwBuildNumber & 0xFFF, c.build) << c.setting;
    }
}

TEST(Version, DefaultIs98WithoutWarning) {
    unsetenv("PLATFORM_WINVER");
    winapi_ReloadSettings();
    testing::internal::CaptureStderr();
    OSVERSIONINFOA v = readVersion();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(v.dwBuildNumber, 0x040A07CEu);
}

TEST(Version, UnknownSettingWarnsOnceAndUses98) {
    // An unknown name, a part that is not a number and a version without a build are among the
    // settings to be refused.
    for (const char* bad : {"os2", "2:5.x.1", "1:4.10", ""}) {
        setenv("PLATFORM_WINVER", bad, 1);
        winapi_ReloadSettings();
        testing::internal::CaptureStderr();
        OSVERSIONINFOA first = readVersion();
        // The second read must add no further warning to the captured text.
        readVersion();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(first.dwPlatformId, 1u) << bad;
        EXPECT_EQ(first.dwMinorVersion, 10u) << bad;
        EXPECT_NE(err.find("PLATFORM_WINVER"), std::string::npos) << bad;
        // The first line break must also be the last character, which allows exactly one line.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one warning line for " << bad;
    }
}

TEST(Version, WrongRecordSizeFails) {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = 156;
    EXPECT_FALSE(GetVersionExA(&v));
    // A refused call leaves the record as it was.
    EXPECT_EQ(v.dwPlatformId, 0u);
    EXPECT_FALSE(GetVersionExA(nullptr));
}

}  // namespace
