// The motherboard SMBus path through the root, on the simulated machine's host controller.
#include "com_support.h"

using namespace bustest;

namespace {

com::Ptr<_SMBus> SMBusOf(_ZunarComPort* root) { return Get(root, &_ZunarComPort::get_SMBus); }

// The count is taken before Create, so the test depends only on the difference: creating the root
// adds one base query, and the last check shows that the three transfers added none. The base is
// therefore kept in the object after creation.
TEST_F(BusCom, On98TheBaseIsAskedOnceAndPassedOnEveryTransfer) {
    auto& controller = hwsim::machine().smbus();
    const int queries = controller.baseQueries();
    Create();
    EXPECT_EQ(controller.baseQueries(), queries + 1);
    auto smbus = SMBusOf(root.get());
    LONG base = 0;
    ASSERT_EQ(smbus->get_SMBusBaseAddress(&base), S_OK);
    EXPECT_EQ(base, 0x5000);

    ASSERT_EQ(smbus->put_DeviceAddress(0x2E), S_OK);  // not what the transfers send
    controller.clearTransfers();
    BYTE value = 0;
    ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
    EXPECT_EQ(value, 0x41);
    ASSERT_EQ(smbus->PortWrite(0x2D, 0x40, 0x01), S_OK);
    ASSERT_EQ(smbus->PortRead(0x2D, 0x40, &value), S_OK);
    EXPECT_EQ(value, 0x01);
    ASSERT_EQ(controller.transfers().size(), 3u);
    for (const auto& t : controller.transfers()) {
        EXPECT_EQ(t.base, 0x5000u);
        EXPECT_EQ(t.address7, 0x2D);
    }
    EXPECT_EQ(controller.baseQueries(), queries + 1);
}

TEST_F(BusCom, On2000TheSMBusPathIsOff) {
    UseWindows("2000");
    auto& controller = hwsim::machine().smbus();
    const int queries = controller.baseQueries();
    Create();
    auto smbus = SMBusOf(root.get());
    // Starting at -1 shows that the getter itself wrote the 0. The 0xEE in value below does the
    // same for PortRead, which reports S_OK and 0 although no transfer is made.
    LONG base = -1;
    ASSERT_EQ(smbus->get_SMBusBaseAddress(&base), S_OK);
    EXPECT_EQ(base, 0);
    controller.clearTransfers();
    BYTE value = 0xEE;
    ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(smbus->PortWrite(0x2D, 0x40, 0x01), S_OK);
    EXPECT_TRUE(controller.transfers().empty());
    EXPECT_EQ(controller.baseQueries(), queries);
}

TEST_F(BusCom, FrameDelayMinusThreeReadsZero) {
    Create();
    auto smbus = SMBusOf(root.get());
    ASSERT_EQ(smbus->put_FrameDelay(-3.0f), S_OK);
    float delay = -1;
    ASSERT_EQ(smbus->get_FrameDelay(&delay), S_OK);
    EXPECT_EQ(delay, 0.0f);
}

// This case differs from 2000: the base is never asked for and stays 0, yet the path is not off,
// so the read still reaches the controller.
TEST_F(BusCom, UnknownPlatformSendsTransfersWithBaseZero) {
    UseWindows("0:3.10.0");
    Create();
    auto& controller = hwsim::machine().smbus();
    controller.clearTransfers();
    BYTE value = 0;
    ASSERT_EQ(SMBusOf(root.get())->PortRead(0x2D, 0x3E, &value), S_OK);
    ASSERT_EQ(controller.transfers().size(), 1u);
    EXPECT_EQ(controller.transfers()[0].base, 0u);
}

// In processes of their own, where the host-controller library is not loaded yet.
class BusComFresh : public BusCom {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// On the given Windows with the host-controller library out of reach: the new root's first SMBus
// read; a failed creation ends the process with code 1.
HRESULT FirstReadWithoutTheLibrary(const char* windows, BYTE* value) {
    // Version and block are both set before CreateRoot, because creation already acts on the
    // version and may itself load the library.
    UseWindows(windows);
    winapi_SetLibraryBlocked("smbus", 1);
    com::Ptr<_ZunarComPort> r;
    if (FAILED(CreateRoot(r))) std::exit(1);
    return SMBusOf(r.get())->PortRead(0x2D, 0x3E, value);
}

// Exit code 0 needs S_OK and a value changed from 0xEE to 0. Code 1 means that creation failed and
// 2 that the read went wrong, so a failure tells which step broke.
TEST_F(BusComFresh, On2000NothingLoadsTheHostControllerLibrary) {
    EXPECT_EXIT(
        {
            BYTE value = 0xEE;
            HRESULT hr = FirstReadWithoutTheLibrary("2000", &value);
            std::exit(hr == S_OK && value == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// Creation has to succeed here, since a failure there exits with 1 and not 0. Only the read that
// follows may fail.
TEST_F(BusComFresh, OnAnUnknownPlatformTheFirstTransferFailsWithoutTheLibrary) {
    EXPECT_EXIT(
        {
            BYTE value = 0;
            std::exit(FAILED(FirstReadWithoutTheLibrary("0:3.10.0", &value)) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
