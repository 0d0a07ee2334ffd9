// OS: the version texts for emulated version records, the summary line, reading once.
#include "sysinfo_support.h"

#include <string>
#include <vector>

using namespace sysinfotest;

namespace {

// The 128-character service-pack field: the text, then NULs.
std::string Field(const std::string& csd) { return csd + std::string(128 - csd.size(), '\0'); }

// winver selects the emulated system, either by name or as platform:major.minor.build with an
// optional :text for the service pack. The other fields are the exact texts expected, leading
// spaces included.
struct VersionCase {
    std::string winver;
    std::string platform, major, minor, build, csd;
};

// GoogleTest calls this to show a failing case by its version instead of dumping the struct's
// bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.winver; }

class OSTexts : public SysInfo, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OSTexts, FollowTheVersionRecord) {
    const VersionCase& c = GetParam();
    // The version must be set before the object is created, because the object reads it on
    // creation only.
    UseWindows(c.winver.c_str());
    auto os = NewOS();
    ASSERT_TRUE(os);
    // One variable serves all five calls. Take frees each string before the next call overwrites
    // the pointer.
    BSTR b = nullptr;
    ASSERT_EQ(os->OSPlatformID(&b), S_OK);
    EXPECT_EQ(Take(b), c.platform);
    ASSERT_EQ(os->OSMajorRev(&b), S_OK);
    EXPECT_EQ(Take(b), c.major);
    ASSERT_EQ(os->OSMinorRev(&b), S_OK);
    EXPECT_EQ(Take(b), c.minor);
    ASSERT_EQ(os->OSBuildNumber(&b), S_OK);
    EXPECT_EQ(Take(b), c.build);
    ASSERT_EQ(os->OSCSDVersion(&b), S_OK);
    // The length is checked first because Take frees the string. The text covers the full
    // 128-character field, so a record without a service pack gives 128 NULs and not an empty
    // string.
    EXPECT_EQ(SysStringLen(b), 128u);
    EXPECT_EQ(Take(b), Field(c.csd));
}

const std::string kPlatform1 = "Win32";
const std::string kPlatform2 = "Win32 on Windows NT/Windows 2000";
// The longest text that still leaves room for a terminating NUL in the 128-character field.
const std::string kLongPack(127, 'x');

// Numbers carry a leading space in the place of a minus sign: 4 reads " 4", while the build
// 0xFFFFFFFF, taken as signed, reads "-1". On platform 1 the upper bytes of the build field are
// split off: 0xFF0003B6 gives the major -1 from 0xFF and the build 950 from 0x03B6. On platform 2
// the majors 3 to 5 are given as numbers, 6 and 10 are unrecognised versions, 0 and 2 unrecognised
// majors, and 11 gives an empty text. Platform 11 leaves all but the service-pack field empty.
INSTANTIATE_TEST_SUITE_P(Records, OSTexts,
                         ::testing::ValuesIn(std::vector<VersionCase>{
                             {"98", kPlatform1, " 4", " 10", " 1998", " "},
                             {"98se", kPlatform1, " 4", " 10", " 2222", " A "},
                             {"95", kPlatform1, " 4", " 0", " 950", ""},
                             {"95osr2", kPlatform1, " 4", " 0", " 1111", " B"},
                             {"me", kPlatform1, " 4", " 90", " 3000", " "},
                             // The build field's top byte taken as signed.
                             {"1:4.0.0xFF0003B6", kPlatform1, "-1", " 0", " 950", ""},
                             {"2000", kPlatform2, " 5", " 0", " 2195", "Service Pack 4"},
                             {"nt351", kPlatform2, " 3", " 51", " 1057", "Service Pack 5"},
                             {"2:3.10.528", kPlatform2, " 3", " 10", " 528", ""},
                             {"2:3.50.807", kPlatform2, " 3", " 50", " 807", ""},
                             {"xp", kPlatform2, " 5", " 1", " 2600", "Service Pack 3"},
                             {"2:5.2.3790", kPlatform2, " 5", " 2", " 3790", ""},
                             {"vista", kPlatform2, "Unrecognised Version", " 0", " 6002", "Service Pack 2"},
                             {"2:6.3.9600", kPlatform2, "Unrecognised Version", " 3", " 9600", ""},
                             {"10", kPlatform2, "Unrecognised Version", " 0", " 19045", ""},
                             {"2:11.0.1", kPlatform2, "", " 0", " 1", ""},
                             {"2:0.0.1", kPlatform2, "Unrecognised Major Version", " 0", " 1", ""},
                             {"2:2.0.100", kPlatform2, "Unrecognised Major Version", " 0", " 100", ""},
                             {"2:5.7.2195", kPlatform2, " 5", "Unrecognised Minor Version", " 2195", ""},
                             {"2:5.4294967295.2195", kPlatform2, " 5", "Unrecognised Minor Version", " 2195", ""},
                             {"2:5.0.0xFFFFFFFF", kPlatform2, " 5", " 0", "-1", ""},
                             {"2:5.0.2195:" + kLongPack, kPlatform2, " 5", " 0", " 2195", kLongPack},
                             {"3:1.0.1234", "Unrecognised Platform", "Unrecognised MajorVersion Number ",
                              "Unrecognised Minor Version Number", "Unrecognised Build Number ( 1234)", ""},
                             {"10:4.0.1:Pack", "Unrecognised Platform", "Unrecognised MajorVersion Number ",
                              "Unrecognised Minor Version Number", "Unrecognised Build Number ( 1)", "Pack"},
                             {"11:4.0.1", "", "", "", "", ""},
                             {"0:0.0.0", "Win32 on Windows 3.1", "Not Available", "Minor Version Not Available", "",
                              ""},
                         }));

// head is everything before the service-pack text, which the test appends itself, padded to the
// field's full length.
struct SummaryCase {
    const char* winver;
    std::string head;  // the line up to "  SP:"
    std::string csd;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.winver; }

class OSSummary : public SysInfo, public ::testing::WithParamInterface<SummaryCase> {};

// The summary ends with the whole 128-character field, NULs included, so the line is compared by
// its full length and not up to the first NUL.
TEST_P(OSSummary, ReadsExactly) {
    const SummaryCase& c = GetParam();
    UseWindows(c.winver);
    auto os = NewOS();
    ASSERT_TRUE(os);
    BSTR b = nullptr;
    ASSERT_EQ(os->OSStringValue(&b), S_OK);
    EXPECT_EQ(Take(b), c.head + Field(c.csd));
    // Built afresh on every call, the same each time.
    ASSERT_EQ(os->OSStringValue(&b), S_OK);
    // The second string is a separate allocation and is freed separately. A summary that appended
    // to stored text would come out longer here.
    EXPECT_EQ(Take(b), c.head + Field(c.csd));
}

// The parts are joined as they are, with their own leading spaces: "Version:" + " 4" + "." + " 10"
// gives "Version: 4. 10". Empty parts keep the fixed text around them, so platform 11 shows three
// spaces before "Version:", one from the label in front and two from the next.
INSTANTIATE_TEST_SUITE_P(
    Lines, OSSummary,
    ::testing::ValuesIn(std::vector<SummaryCase>{
        {"98", "Operating System: Win32  Version: 4. 10  Build: 1998  SP:", " "},
        {"2000",
         "Operating System: Win32 on Windows NT/Windows 2000  Version: 5. 0  Build: 2195  SP:", "Service Pack 4"},
        {"0:0.0.0",
         "Operating System: Win32 on Windows 3.1  Version:Not Available.Minor Version Not Available  Build:  SP:", ""},
        {"3:1.0.1234",
         "Operating System: Unrecognised Platform  Version:Unrecognised MajorVersion Number .Unrecognised Minor "
         "Version Number  Build:Unrecognised Build Number ( 1234)  SP:",
         ""},
        {"11:4.0.1", "Operating System:   Version:.  Build:  SP:", ""},
    }));

// The fixture has already chosen Windows 98, so the first object holds build 1998. The switch to
// 2000 comes while that object is alive and must reach only the object created afterwards.
TEST_F(SysInfo, OSReadsTheVersionOnceOnCreation) {
    auto before = NewOS();
    UseWindows("2000");
    auto after = NewOS();
    BSTR b = nullptr;
    ASSERT_EQ(before->OSBuildNumber(&b), S_OK);
    EXPECT_EQ(Take(b), " 1998");
    ASSERT_EQ(before->OSPlatformID(&b), S_OK);
    EXPECT_EQ(Take(b), "Win32");
    ASSERT_EQ(after->OSBuildNumber(&b), S_OK);
    EXPECT_EQ(Take(b), " 2195");
}

// Both a member that returns a stored text and the one that builds its line on the call report
// E_POINTER instead of writing through null.
TEST_F(SysInfo, OSMembersRefuseAMissingResultPointer) {
    auto os = NewOS();
    EXPECT_EQ(os->OSCSDVersion(nullptr), E_POINTER);
    EXPECT_EQ(os->OSStringValue(nullptr), E_POINTER);
}

}  // namespace
