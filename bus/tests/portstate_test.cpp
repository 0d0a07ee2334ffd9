// Port state, version checks, detection, claiming and selection of the selected port.
#include "BusTestSupport.h"

using bus::CommonGlobals;
using bustest::BusTest;
using bustest::SetWindowsVersion;

namespace {

struct VersionCase {
    const char* winver;
    SHORT code;
    const char* buildText;
};

// Found by GoogleTest through the argument's namespace; failures then name the version setting
// instead of dumping the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "PLATFORM_WINVER=" << c.winver; }

class VersionTable : public BusTest, public ::testing::WithParamInterface<VersionCase> {};

// The build text is checked twice because GetOSBuildNumber both returns it and leaves it in the
// shared state.
TEST_P(VersionTable, CodeAndBuildText) {
    const VersionCase& c = GetParam();
    SetWindowsVersion(c.winver);
    EXPECT_EQ(bus::GetWindowsVersionCode(), c.code);
    EXPECT_EQ(bus::GetOSBuildNumber(), c.buildText);
    EXPECT_EQ(CommonGlobals().BuildNumberText, c.buildText);
}

// Settings with colons are platform, then major, minor and build. 0x7FFF07CE keeps only 0x7CE,
// which is 1998. The 4.20 row has the same build but code 0, so the code follows the version and
// not the build. Code 0 stands for versions without a code of their own, such as me and vista, and
// -1 for a platform that is not recognised.
INSTANTIATE_TEST_SUITE_P(Versions, VersionTable,
                         ::testing::Values(VersionCase{"95", 95, " 950"}, VersionCase{"98", 98, " 1998"},
                                           VersionCase{"98se", 98, " 2222"}, VersionCase{"me", 0, " 3000"},
                                           VersionCase{"nt351", 351, " 1057"}, VersionCase{"nt4", 400, " 1381"},
                                           VersionCase{"2000", 2000, " 2195"}, VersionCase{"xp", 2000, " 2600"},
                                           VersionCase{"vista", 0, " 6002"}, VersionCase{"10", 0, " 19045"},
                                           // only the low 12 bits of the build field count on platform 1
                                           VersionCase{"1:4.10.0x7FFF07CE", 98, " 1998"},
                                           VersionCase{"1:4.20.0x07CE", 0, " 1998"},
                                           VersionCase{"3:4.0.77", -1, "Unrecognised Build Number ( 77)"}));

// On platform 0 the text is not touched, so the result depends on what ran before: empty at first,
// then " 2195" left over from the call on 2000. That call is needed even though its result is
// dropped, because it stores the text.
TEST_F(BusTest, BuildTextOfAnUnknownPlatformKeepsThePreviousText) {
    SetWindowsVersion("0:3.10.511");
    EXPECT_EQ(bus::GetOSBuildNumber(), "");
    SetWindowsVersion("2000");
    bus::GetOSBuildNumber();
    SetWindowsVersion("0:3.10.511");
    EXPECT_EQ(bus::GetWindowsVersionCode(), -1);
    EXPECT_EQ(bus::GetOSBuildNumber(), " 2195");
}

TEST_F(BusTest, DetectionFillsTheTableAndSelectsTheFirstPort) {
    Detect("98");
    const auto& g = CommonGlobals();
    EXPECT_EQ(g.PortCount, 2);
    EXPECT_EQ(g.PortAddresses, (std::vector<SHORT>{0x378, 0x278}));
    EXPECT_EQ(g.PortAddress, 0x378);
    EXPECT_EQ(g.PortAddressIndex, 0);
    EXPECT_TRUE(g.SkipPortClaim);
    Detect("2000");
    EXPECT_FALSE(g.SkipPortClaim);
}

// The version code does not decide this: me has code 0 and still skips. Build 1998 is enough on
// platform 2, even with version 5.0, but not on platform 3, where the build text has the
// "Unrecognised Build Number" form.
TEST_F(BusTest, SkipsClaimsOnlyOnTheNineXBuilds) {
    struct Case {
        const char* winver;
        bool skip;
    };
    for (Case c : {Case{"95", true}, Case{"95osr2", true}, Case{"98", true}, Case{"98se", true}, Case{"me", true},
                   Case{"nt4", false}, Case{"2000", false}, Case{"2:5.0.1998", true}, Case{"3:4.0.1998", false}}) {
        Detect(c.winver);
        EXPECT_EQ(CommonGlobals().SkipPortClaim != 0, c.skip) << c.winver;
    }
}

TEST_F(BusTest, NoPortMeansNoClaimAndNoSelection) {
    hwsim::machine().clear();
    SetWindowsVersion("2000");
    ASSERT_EQ(bus::DetectPorts(), S_OK);
    auto& g = CommonGlobals();
    EXPECT_EQ(g.PortCount, 0);
    EXPECT_EQ(g.PortAddress, 0);
    EXPECT_FALSE(bus::AcquirePort());
    EXPECT_FALSE(g.PortClaimed);
    // Set by hand, since nothing could be claimed. Selecting a port must clear the flag even when
    // there are no ports to search, and still return S_OK.
    g.PortClaimed = VARIANT_TRUE;
    EXPECT_EQ(bus::SelectPortByAddress(0x378), S_OK);
    EXPECT_FALSE(g.PortClaimed);
}

// Flag and holder are checked together at each step, so the shared flag and the kit's view of the
// port cannot drift apart unnoticed.
TEST_F(BusTest, ClaimsAndReleasesThroughTheKitOnA2000Build) {
    Detect("2000");
    auto& g = CommonGlobals();
    ASSERT_TRUE(bus::AcquirePort());
    EXPECT_TRUE(g.PortClaimed);
    EXPECT_EQ(Port1().holder(), hwsim::Port::Holder::Kit);
    bus::ReleasePort();
    EXPECT_FALSE(g.PortClaimed);
    EXPECT_EQ(Port1().holder(), hwsim::Port::Holder::None);
    EXPECT_EQ(Port1().claimStats().claims, 1);
    EXPECT_EQ(Port1().claimStats().releases, 1);
}

// On a 9x build the flag goes through the same changes as on 2000, but the kit never hears of it:
// no claims, no releases and no holder.
TEST_F(BusTest, NineXBuildClaimsWithoutTheKit) {
    Detect("98");
    ASSERT_TRUE(bus::AcquirePort());
    EXPECT_TRUE(CommonGlobals().PortClaimed);
    bus::ReleasePort();
    EXPECT_FALSE(CommonGlobals().PortClaimed);
    EXPECT_EQ(Port1().claimStats().claims, 0);
    EXPECT_EQ(Port1().claimStats().releases, 0);
    EXPECT_EQ(Port1().holder(), hwsim::Port::Holder::None);
}

TEST_F(BusTest, RefusedClaimLeavesTheFlagClearAndReleasesNothing) {
    Detect("2000");
    Port1().setHeldByOther(true);
    EXPECT_FALSE(bus::AcquirePort());
    EXPECT_FALSE(CommonGlobals().PortClaimed);
    // With the flag clear this must not reach the kit, or it would release a port that somebody
    // else holds.
    bus::ReleasePort();
    EXPECT_EQ(Port1().claimStats().refused, 1);
    EXPECT_EQ(Port1().claimStats().releases, 0);
}

TEST_F(BusTest, ClaimPortGivesUpAHeldClaimFirst) {
    Detect("2000");
    ASSERT_TRUE(bus::AcquirePort());
    // The port is already held, so ClaimPort releases it and claims it again: one release and two
    // claims. Nonzero means success. The counts are read before the final ReleasePort, which would
    // add a second release.
    EXPECT_NE(bus::ClaimPort(1), 0);
    EXPECT_EQ(Port1().claimStats().releases, 1);
    EXPECT_EQ(Port1().claimStats().claims, 2);
    bus::ReleasePort();
}

TEST_F(BusTest, SelectPortByAddressFirstMatchAndNoMatch) {
    hwsim::machine().addPort(0x3BC);
    Detect("98");
    auto& g = CommonGlobals();
    bus::SelectPortByAddress(0x3BC);
    EXPECT_EQ(g.PortAddressIndex, 2);
    EXPECT_EQ(g.PortAddress, 0x3BC);
    bus::SelectPortByAddress(0x278);
    EXPECT_EQ(g.PortAddressIndex, 1);
    EXPECT_EQ(g.PortAddress, 0x278);
    // No port has this base. The earlier selection stays, index and address alike, instead of
    // falling back to the first port.
    bus::SelectPortByAddress(0x2BC);
    EXPECT_EQ(g.PortAddressIndex, 1);
    EXPECT_EQ(g.PortAddress, 0x278);
}

TEST_F(BusTest, SelectionAsksTheKitAfresh) {
    Detect("98");
    hwsim::machine().addPort(0x3BC);
    // PortCount still says 2: the port added later is not searched
    bus::SelectPortByAddress(0x3BC);
    EXPECT_EQ(CommonGlobals().PortAddress, 0x378);
    hwsim::machine().removePort(0x278);
    hwsim::machine().removePort(0x3BC);
    hwsim::machine().addPort(0x278);
    hwsim::machine().addPort(0x278);
    // the table is not consulted; of two ports with one base the lower number wins
    bus::SelectPortByAddress(0x278);
    EXPECT_EQ(CommonGlobals().PortAddressIndex, 1);
}

// Addresses are kept as SHORT, so 0xD010 is stored as the negative number -12272. The casts to
// uint16_t undo the sign for the comparison, and adding a register offset of 1 still gives 0xD011.
TEST_F(BusTest, BaseAbove7FFFIsDetectedAndSelectable) {
    hwsim::machine().addPort(0xD010);
    Detect("98");
    auto& g = CommonGlobals();
    ASSERT_EQ(g.PortCount, 3);
    EXPECT_EQ(static_cast<uint16_t>(g.PortAddresses[2]), 0xD010);
    bus::SelectPortByAddress(static_cast<SHORT>(0xD010));
    EXPECT_EQ(g.PortAddressIndex, 2);
    EXPECT_EQ(static_cast<uint16_t>(g.PortAddress), 0xD010);
    EXPECT_EQ(static_cast<uint16_t>(bus::PortRegister(g.PortAddress, 1)), 0xD011);
}

TEST_F(BusTest, MissingKitFailsDetectionAndCountsAsARefusedClaim) {
    // An already bound kit would go on working despite the block, so it is unbound first.
    bus::KitUnbind();
    winapi_SetLibraryBlocked("parport2k", 1);
    SetWindowsVersion("2000");
    EXPECT_TRUE(FAILED(bus::DetectPorts()));
    auto& g = CommonGlobals();
    // Detection failed, so the count is set by hand. With 0 ports AcquirePort would refuse for
    // that reason alone, and the missing kit would not be tested.
    g.PortCount = 1;
    EXPECT_EQ(bus::ClaimPort(1), 0);
    EXPECT_FALSE(bus::AcquirePort());
    // Makes ReleasePort believe there is a claim to give back, so that it tries the kit, fails,
    // and must still clear the flag.
    g.PortClaimed = VARIANT_TRUE;
    bus::ReleasePort();  // the error is ignored
    EXPECT_FALSE(g.PortClaimed);
    EXPECT_TRUE(FAILED(bus::SelectPortByAddress(0x378)));
    LONG value = 0;
    EXPECT_TRUE(FAILED(bus::KitInByte(0x379, &value)));
}

}  // namespace
