// The search against a scripted bus library: the exact probes, a chip answering under both
// polarities, and bus calls that fail.
#include "FakeBus.h"
#include "UiFixture.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>

namespace {

// Runs the real wizard against a scripted library, which records each probe and lets a test choose
// the answers, including ones that the simulated machine doesn't give.
class Scripted : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Replaced after the common setup and before a test calls open(), so that the wizard's
        // load and its search both talk to the scripted library.
        LinkNewComPort::ComPort = bus.root();
    }
    FakeBus bus;
};

TEST_F(Scripted, ProbesEveryPortWithBothPolaritiesAndEverySetCandidate) {
    bus.ports = {0x378, 0x278};
    open();
    next();
    tick(true, true);
    next();
    // The order is part of the check: port first, then polarity, then address, which makes 2 x 2 x
    // 3 = 12 probes of register 0x3E. The SMBus probes carry -1 as their port, having none.
    std::vector<FakeBus::Probe> expected;
    for (int port = 0; port < 2; ++port)
        for (bool inverted : {false, true})
            for (BYTE device : {BYTE{0x5C}, BYTE{0x58}, BYTE{0x5A}}) expected.push_back({port, inverted, device, 0x3E});
    EXPECT_EQ(bus.printerProbes, expected);
    EXPECT_EQ(bus.smbusProbes,
              (std::vector<FakeBus::Probe>{{-1, false, 0x2E, 0x3E}, {-1, false, 0x2C, 0x3E}, {-1, false, 0x2D, 0x3E}}));
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
}

TEST_F(Scripted, ChipAnsweringUnderBothPolaritiesIsListedTwiceNormalFirst) {
    // The polarity argument is ignored, so the same chip answers twice, and the wizard must keep
    // both finds instead of merging them.
    bus.printerAnswer = [](int port, bool, BYTE device) -> BYTE { return port == 0 && device == 0x58 ? 0x41 : 0x00; };
    open();
    next();
    next();
    EXPECT_EQ(wizard->PrinterFoundAddress, (std::vector<int16_t>{0x58, 0x58}));
    EXPECT_EQ(wizard->PrinterFoundPort, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(wizard->PrinterFoundInverted, (std::vector<bool>{false, true}));
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    EXPECT_EQ(wizard->SearchResultsLIST->List(0),
              "Found an QVM3650 at:2Ch, on printer port:378h" + QString(50, ' ') + "Printer 1");
    EXPECT_TRUE(wizard->SearchResultsLIST->List(1).endsWith(QString(50, ' ') + "Printer 2"));

    // Finish on the second, inverted entry, with the library set to normal lines meanwhile.
    wizard->SearchResultsLIST->setListIndex(1);
    // The library now disagrees with the chosen entry, so inverted lines after Finish must come
    // from that entry and not from what the search left behind.
    bus.inverted = VARIANT_FALSE;
    finish();
    EXPECT_EQ(bus.inverted, VARIANT_TRUE);
    EXPECT_EQ(bus.protocolDevice, 0x58);
    EXPECT_EQ(bus.index, 0);
    EXPECT_EQ(bus.portType, 0);
    EXPECT_EQ(Declarations::ChipAddress, 0x58);
    EXPECT_EQ(Declarations::PrinterPortAddress, 0x378);
}

TEST_F(Scripted, AnotherIdentificationByteIsNoFind) {
    // Near misses on both sides of 0x41: 0x40 and 0x42 here, and 0xC1, which differs in the top
    // bit alone, on the SMBus below. The whole byte has to match.
    bus.printerAnswer = [](int, bool, BYTE device) -> BYTE { return device == 0x5C ? 0x40 : 0x41 + 1; };
    bus.smbusAnswer = [](BYTE device) -> BYTE { return device == 0x2C ? 0x41 : 0xC1; };
    open();
    next();
    tick(true, true);
    next();
    EXPECT_TRUE(wizard->PrinterFoundAddress.empty());
    EXPECT_EQ(wizard->SMBusFoundAddress, std::vector<int16_t>{0x2C});
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    finish();
    EXPECT_EQ(bus.smbusDevice, 0x2C);
    EXPECT_EQ(bus.portType, 1);
    EXPECT_EQ(Declarations::BusMedium, 0);
}

TEST_F(Scripted, FailingReadsFindNothingAndReportNoError) {
    bus.readFailure = E_FAIL;
    open();
    next();
    tick(true, true);
    next();
    // A failed read counts as no answer and the search goes on: two polarities times three
    // addresses make six probes on the one port, and the three SMBus addresses are still tried.
    EXPECT_EQ(bus.printerProbes.size(), 6u);
    EXPECT_EQ(bus.smbusProbes.size(), 3u);
    EXPECT_EQ(wizard->CurrentPage, 4);
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_FALSE(wizard->FinishCMD->isEnabled());
    EXPECT_TRUE(wizard->CancelCMD->isEnabled());
    EXPECT_EQ(boxes->count(), 0);
}

}  // namespace
