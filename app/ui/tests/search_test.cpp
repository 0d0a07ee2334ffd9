// The device search on the simulated machine: progress steps, probes, finds and their order.
#include "UiFixture.h"

#include <core/LinkNewComPort.h>

namespace {

// One search run: which media are ticked, how many printer ports the machine has, and the progress
// maximum and positions expected. steps holds one value for each recorded repaint, so a position
// that repeats at the maximum appears twice.
struct ProgressCase {
    const char* name;
    bool pp;
    bool smbus;
    int ports;
    float max;
    std::vector<float> steps;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressTest : public UiFixture, public ::testing::WithParamInterface<ProgressCase> {};

// The first next() leads to the medium page and the second runs the whole search before it
// returns, so the results can be checked straight away without pumping events.
TEST_P(ProgressTest, StepsAndMaximum) {
    const ProgressCase& c = GetParam();
    // Emptied first, so that the case alone decides which ports exist; with ports at 0 the loop
    // adds none.
    machine.clear();
    const uint16_t bases[] = {0x378, 0x278, 0x3BC, 0x2BC, 0x1F0};
    for (int i = 0; i < c.ports; ++i) machine.addPort(bases[i]);
    open();
    next();
    tick(c.pp, c.smbus);
    next();
    EXPECT_EQ(wizard->SearchProgress->Max(), c.max);
    EXPECT_EQ(progress, c.steps);
    EXPECT_EQ(wizard->SearchProgress->Value(), 0.0f);  // set back when the results show
    EXPECT_EQ(wizard->CurrentPage, 4);
}

// A printer port moves the bar by 8 and an SMBus step by 11, while each ticked medium adds 33 to
// the maximum. Both media with one port give 8, then four steps of 11 up to 52 of 66. Values stop
// at the maximum: five ports would reach 40 but end at 33, and the fourth SMBus step stays at 33.
// Without a port nothing is recorded.
INSTANTIATE_TEST_SUITE_P(Search, ProgressTest,
                         ::testing::Values(ProgressCase{"PrinterPortOnePort", true, false, 1, 33, {8}},
                                           ProgressCase{"BothOnePort", true, true, 1, 66, {8, 19, 30, 41, 52}},
                                           ProgressCase{
                                               "PrinterPortFivePorts", true, false, 5, 33, {8, 16, 24, 32, 33}},
                                           ProgressCase{"SMBusOnly", false, true, 1, 33, {11, 22, 33, 33}},
                                           ProgressCase{"NoPortDetected", true, false, 0, 33, {}}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

using Search = UiFixture;

// The log holds 7-bit addresses, half of the 8-bit form used on the printer port: 0x5C, 0x58 and
// 0x5A become 0x2E, 0x2C and 0x2D. Only the last answers on the default machine, so all three are
// probed before the single find.
TEST_F(Search, SMBusProbesTheThreeHalvedCandidatesInOrder) {
    // Drops earlier traffic, so that the size of three counts the search alone.
    machine.smbus().clearTransfers();
    open();
    next();
    tick(false, true);
    next();
    const auto& t = machine.smbus().transfers();
    ASSERT_EQ(t.size(), 3u);
    const uint8_t expected[] = {0x2E, 0x2C, 0x2D};
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_FALSE(t[i].write);
        EXPECT_EQ(t[i].address7, expected[i]);
        EXPECT_EQ(t[i].reg, 0x3E);
    }
    ASSERT_EQ(wizard->SMBusFoundAddress, std::vector<int16_t>{0x2D});
    EXPECT_EQ(wizard->SMBusFoundCount, 1);
}

// The first port carries no board, so the find must name index 1 and not simply the first port.
// The media stay as the page offers them, which has to include the printer port.
TEST_F(Search, BoardOnSecondPortAnsweringOnlyInverted) {
    machine.clear();
    machine.addPort(0x378);
    hwsim::BoardConfig board;
    board.inverted = true;
    board.chipAddress = 0x5C;
    board.eeprom = false;
    machine.addPort(0x278).attachBoard(board);
    open();
    next();
    next();
    // The three vectors are parallel: the same index gives address, port index and polarity of one
    // find. The list shows them converted, 0x5C halved to 2Eh and port index 1 as its base address
    // 278h.
    ASSERT_EQ(wizard->PrinterFoundCount, 1);
    EXPECT_EQ(wizard->PrinterFoundAddress, std::vector<int16_t>{0x5C});
    EXPECT_EQ(wizard->PrinterFoundPort, std::vector<uint8_t>{1});
    EXPECT_EQ(wizard->PrinterFoundInverted, std::vector<bool>{true});
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    EXPECT_TRUE(wizard->SearchResultsLIST->List(0).startsWith("Found an QVM3650 at:2Eh, on printer port:278h   "));
}

// Counterpart of the inverted board: comparing whole vectors also proves that the board was not
// entered a second time for the other polarity.
TEST_F(Search, PlainBoardAnswersOnlyWithNormalLines) {
    machine.clear();
    hwsim::BoardConfig board;
    board.inverted = false;
    board.chipAddress = 0x58;
    machine.addPort(0x378).attachBoard(board);
    open();
    next();
    next();
    EXPECT_EQ(wizard->PrinterFoundAddress, std::vector<int16_t>{0x58});
    EXPECT_EQ(wizard->PrinterFoundInverted, std::vector<bool>{false});
}

TEST_F(Search, FindsOfBothMediaAccumulateInOrder) {
    // Restores the default machine, whose inverted board at 0x5C on the first port and chip at
    // 0x2D on the SMBus supply the first and the last find. The devices added below supply the two
    // in between.
    machine.reset();
    hwsim::BoardConfig board;
    board.inverted = false;
    board.chipAddress = 0x5A;
    machine.port(1).attachBoard(board);  // the second port, 0x278
    machine.smbus().addChip(0x2C);
    open();
    next();
    tick(true, true);
    next();
    EXPECT_EQ(wizard->PrinterFoundAddress, (std::vector<int16_t>{0x5C, 0x5A}));
    EXPECT_EQ(wizard->PrinterFoundPort, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(wizard->PrinterFoundInverted, (std::vector<bool>{true, false}));
    EXPECT_EQ(wizard->SMBusFoundAddress, (std::vector<int16_t>{0x2C, 0x2D}));
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 4);
    EXPECT_TRUE(wizard->SearchResultsLIST->List(0).endsWith("Printer 1"));
    EXPECT_TRUE(wizard->SearchResultsLIST->List(1).endsWith("Printer 2"));
    EXPECT_TRUE(wizard->SearchResultsLIST->List(1).contains("printer port:278h"));
    EXPECT_TRUE(wizard->SearchResultsLIST->List(2).endsWith("SMBus2C"));
    EXPECT_TRUE(wizard->SearchResultsLIST->List(3).endsWith("SMBus2D"));
    EXPECT_EQ(wizard->SearchResultsLIST->ListIndex(), 0);
    // Follows the order of the list rows, printer finds before SMBus finds. The forms differ:
    // printer entries keep the 8-bit address (0x5C), SMBus entries the 7-bit one (0x2C).
    EXPECT_EQ(wizard->EntryDeviceAddress, (std::vector<uint8_t>{0x5C, 0x5A, 0x2C, 0x2D}));
}

// Reads the state back through the bus library's own objects rather than the wizard's fields,
// because the port index and the polarity stay set there after the search.
TEST_F(Search, SearchLeavesLastPortSelectedWithInvertedLines) {
    open();
    next();
    next();
    com::Ptr<_PrinterPort> pp;
    ASSERT_EQ(LinkNewComPort::Root()->get_PrinterPort(pp.put()), S_OK);
    com::Ptr<_SMBusProtocall> sp;
    ASSERT_EQ(pp->get_SMBusProtocall(sp.put()), S_OK);
    // The listing selected the port of the last printer-port find (port 0).
    BYTE index = 99;
    pp->get_PortAddressIndex(&index);
    EXPECT_EQ(index, 0);
    // Starts opposite to the expected value, as index starts at 99, so a getter that wrote nothing
    // would fail the check.
    VARIANT_BOOL inverted = VARIANT_FALSE;
    sp->get_DataInverted(&inverted);
    EXPECT_EQ(inverted, VARIANT_TRUE);
}

}  // namespace
