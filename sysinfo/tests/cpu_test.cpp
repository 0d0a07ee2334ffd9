// CPU: readings from HKEY_DYN_DATA, the block averages, systems without the key, overflow.
#include "sysinfo_support.h"

#include <dlfcn.h>
#include <strings.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

using namespace sysinfotest;

namespace {

// While set, every query of "KERNEL\CPUUsage" reads this value: the only way to a usage that the
// host's statistic cannot give.
std::optional<LONG> g_forcedUsage;

}  // namespace

// Found before libwinapi's own, also by the library under test (the executable exports it).
extern "C" LONG RegQueryValueExA(HKEY hKey, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    using Real = LONG (*)(HKEY, const char*, DWORD*, DWORD*, BYTE*, DWORD*);
    // RTLD_NEXT looks up the name in the libraries loaded after this executable. A plain call
    // would reach this very function again and recurse without end. The lookup is done once and
    // kept.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "RegQueryValueExA"));
    // The forced value answers only a query that passes a buffer with room for its four bytes. A
    // query for the size alone, a smaller buffer or another value name goes on to the real
    // function.
    if (g_forcedUsage && name && strcasecmp(name, "KERNEL\\CPUUsage") == 0 && data && size && *size >= 4) {
        std::memcpy(data, &*g_forcedUsage, 4);
        *size = 4;
        if (type) *type = REG_DWORD;
        return ERROR_SUCCESS;
    }
    return real(hKey, name, reserved, type, data, size);
}

namespace {

// Drives the host statistic behind HKEY_DYN_DATA through a stat file of the test's own: each
// Next(p) makes the following reading p percent.
class CPUStats : public SysInfo {
protected:
    // The base fixture registers the server first. The stat file then gets its first record before
    // the host statistic is pointed at it, so a valid record is there from the start.
    void SetUp() override {
        SysInfo::SetUp();
        // mkstemp replaces the six X characters in place, so the string afterwards holds the real
        // file name.
        stat_ = ::testing::TempDir() + "sysinfo_stat_XXXXXX";
        int fd = mkstemp(stat_.data());
        ASSERT_GE(fd, 0);
        close(fd);
        Next(0);
        winapi_SetCpuStatFile(stat_.c_str());
    }
    void TearDown() override {
        // The forced value is a global and would otherwise carry over into the next test of the
        // process.
        g_forcedUsage.reset();
        // The statistic is turned away from the file before the file is deleted.
        winapi_SetCpuStatFile(nullptr);
        unlink(stat_.c_str());
        SysInfo::TearDown();
    }
    // The counters are cumulative, as in /proc/stat, so a usage is the growth of busy time against
    // the growth of the total. After SetUp the record is 0 busy of 100; Next(37) makes it 37 of
    // 200, with 163 idle, so 37 of the 100 new ticks are busy.
    void Next(int percent) {
        busy_ += percent;
        total_ += 100;
        std::ofstream(stat_, std::ios::trunc) << "cpu " << busy_ << " 0 0 " << (total_ - busy_) << " 0 0 0 0\n";
    }
    BYTE Average(_CPU* cpu) {
        // 0xEE is none of the expected averages, so a call that succeeds without writing its
        // result shows up as a wrong value.
        BYTE average = 0xEE;
        EXPECT_EQ(cpu->CPUGetCPUUsageAverage(&average), S_OK);
        return average;
    }

    std::string stat_;
    long busy_ = 0, total_ = 0;
};

// The two lists run in parallel and need the same length: averages[i] is what the average must be
// right after readings[i].
struct BlockCase {
    std::vector<int> readings;
    std::vector<int> averages;  // after each reading
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    for (int r : c.readings) *os << r << ' ';
}

class CPUBlocks : public CPUStats, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(CPUBlocks, AverageEachCompletedBlockOfFour) {
    const BlockCase& c = GetParam();
    auto cpu = NewCPU();
    ASSERT_TRUE(cpu);
    // Before a block is complete the average is 0, and asking for it succeeds.
    EXPECT_EQ(Average(cpu.get()), 0);
    for (size_t i = 0; i < c.readings.size(); ++i) {
        Next(c.readings[i]);
        LONG usage = -1;
        ASSERT_EQ(cpu->CPUGetCPUUsage(&usage), S_OK);
        EXPECT_EQ(usage, c.readings[i]) << "reading " << i;
        EXPECT_EQ(Average(cpu.get()), c.averages[i]) << "after reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, CPUBlocks,
                         ::testing::ValuesIn(std::vector<BlockCase>{
                             {{10, 20, 30, 41}, {0, 0, 0, 25}},
                             {{1, 1, 1, 7}, {0, 0, 0, 2}},  // 2.5 to the even neighbour
                             {{1, 1, 1, 3}, {0, 0, 0, 2}},  // 1.5
                             {{3, 3, 3, 5}, {0, 0, 0, 4}},  // 3.5
                             {{1, 1, 1, 8}, {0, 0, 0, 3}},  // 2.75
                             {{10, 20, 30, 41, 100, 100, 100, 100}, {0, 0, 0, 25, 25, 25, 25, 100}},
                             {{100, 100, 100, 100, 0}, {0, 0, 0, 100, 100}},
                         }));

struct SystemCase {
    const char* winver;
    bool hasKey;
};

void PrintTo(const SystemCase& c, std::ostream* os) { *os << "Windows " << c.winver; }

class CPUSystems : public CPUStats, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(CPUSystems, ReadTheHostUsageOnlyWhereTheKeyExists) {
    UseWindows(GetParam().winver);
    auto cpu = NewCPU();
    ASSERT_TRUE(cpu);
    // Where the key does not exist the call still returns S_OK, with a usage of 0, although the
    // host statistic says 37.
    const LONG expected = GetParam().hasKey ? 37 : 0;
    for (int i = 0; i < 4; ++i) {
        Next(37);
        LONG usage = -1;
        ASSERT_EQ(cpu->CPUGetCPUUsage(&usage), S_OK);
        EXPECT_EQ(usage, expected);
    }
    // The loop made exactly four readings, so one block is complete and its average equals the
    // constant usage.
    EXPECT_EQ(Average(cpu.get()), expected);
}

// The last argument names each case after its version. GoogleTest accepts only letters, digits and
// underscores there, which the version names keep to.
INSTANTIATE_TEST_SUITE_P(Versions, CPUSystems,
                         ::testing::Values(SystemCase{"95", true}, SystemCase{"98", true}, SystemCase{"me", true},
                                           SystemCase{"nt4", false}, SystemCase{"2000", false}, SystemCase{"xp", false},
                                           SystemCase{"10", false}),
                         [](const auto& paramInfo) { return std::string("Windows_") + paramInfo.param.winver; });

class CPUOverflow : public CPUStats, public ::testing::WithParamInterface<LONG> {};

TEST_P(CPUOverflow, FailsAndAddsNoReading) {
    auto cpu = NewCPU();
    ASSERT_TRUE(cpu);
    LONG usage = 0;
    // Three good readings leave the block one short, so the next successful reading will complete
    // it.
    for (LONG v : {10, 20, 30}) {
        g_forcedUsage = v;
        ASSERT_EQ(cpu->CPUGetCPUUsage(&usage), S_OK);
        ASSERT_EQ(usage, v);
    }
    g_forcedUsage = GetParam();
    // A recognisable value shows that the failing call leaves the caller's variable untouched.
    usage = 12345;
    EXPECT_EQ(cpu->CPUGetCPUUsage(&usage), DISP_E_OVERFLOW);
    EXPECT_EQ(usage, 12345);
    // The failed call was not the fourth reading.
    EXPECT_EQ(Average(cpu.get()), 0);
    // 10 + 20 + 30 + 41 = 101 gives 25, so the three readings taken before the failure are still
    // in the block and the failed one is not.
    g_forcedUsage = 41;
    ASSERT_EQ(cpu->CPUGetCPUUsage(&usage), S_OK);
    EXPECT_EQ(Average(cpu.get()), 25);
}

// 256 and -1 are the nearest values on either side of the range 0 to 255; the others lie further
// out, up to the limits of LONG.
INSTANTIATE_TEST_SUITE_P(OutsideAByte, CPUOverflow, ::testing::Values(256, 1000, -1, INT_MIN, INT_MAX));

// Values above 100 are accepted as long as they fit a byte. The sum of 765 does not fit one, so it
// has to be kept in a wider type.
TEST_F(CPUStats, ByteBoundsAreReadings) {
    auto cpu = NewCPU();
    LONG usage = -1;
    for (LONG v : {255, 255, 0, 255}) {
        g_forcedUsage = v;
        ASSERT_EQ(cpu->CPUGetCPUUsage(&usage), S_OK);
        EXPECT_EQ(usage, v);
    }
    EXPECT_EQ(Average(cpu.get()), 191);  // 765 / 4 = 191.25
}

// The second object makes a single reading after the first has completed its block. With shared
// state its average would be 80 instead of 0.
TEST_F(CPUStats, EachObjectKeepsItsOwnBlock) {
    auto first = NewCPU();
    auto second = NewCPU();
    LONG usage = 0;
    g_forcedUsage = 80;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(first->CPUGetCPUUsage(&usage), S_OK);
    ASSERT_EQ(second->CPUGetCPUUsage(&usage), S_OK);
    EXPECT_EQ(Average(first.get()), 80);
    EXPECT_EQ(Average(second.get()), 0);
}

}  // namespace
