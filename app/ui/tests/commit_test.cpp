// The result list and Finish: entry texts and tags, what Finish sets in the bus library and the
// program's bus selection, nothing found, a tenth printer-port entry, a text without tag.
#include "UiFixture.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>

namespace {

// The start values of portIndex, inverted and portType are ones the tests don't expect. 1 is
// neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves its output alone fails
// the comparison instead of passing by chance.
struct BusState {
    BYTE portIndex = 0xFF;
    VARIANT_BOOL inverted = 1;
    BYTE protocolDevice = 0;
    SHORT protocolPort = 0;
    BYTE smbusDevice = 0;
    SHORT portType = -1;
};

// Reads the state back through the library's own interfaces, starting at the root object, so the
// tests see what Finish set there and not the wizard's copy. The results of fetching the objects
// are checked; those of the property reads are not, and a property left unset shows up as its
// start value.
BusState ReadBus() {
    BusState s;
    _ZunarComPort* root = LinkNewComPort::Root();
    com::Ptr<_PrinterPort> pp;
    EXPECT_EQ(root->get_PrinterPort(pp.put()), S_OK);
    com::Ptr<_SMBusProtocall> sp;
    EXPECT_EQ(pp->get_SMBusProtocall(sp.put()), S_OK);
    com::Ptr<_SMBus> smb;
    EXPECT_EQ(root->get_SMBus(smb.put()), S_OK);
    pp->get_PortAddressIndex(&s.portIndex);
    sp->get_DataInverted(&s.inverted);
    sp->get_DeviceAddress(&s.protocolDevice);
    sp->get_PortAddress(&s.protocolPort);
    smb->get_DeviceAddress(&s.smbusDevice);
    root->get_PortType(&s.portType);
    return s;
}

using Commit = UiFixture;

TEST_F(Commit, EntryTextsAndTags) {
    open();
    next();
    tick(true, true);
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    // The printer-port text shows the chip address without its lowest bit: 0x5C is listed as 2Eh
    // (0x5C / 2 = 0x2E). The tag follows after a run of spaces and counts entries from 1.
    EXPECT_EQ(wizard->SearchResultsLIST->List(0),
              "Found an QVM3650 at:2Eh, on printer port:378h" + QString(50, ' ') + "Printer 1");
    // On the SMBus the address is shown as it is used, 2Dh, and the tag carries it in place of an
    // entry number.
    EXPECT_EQ(wizard->SearchResultsLIST->List(1),
              "An QVM3650 was found at:2Dh, on the SMBus" + QString(98, ' ') + "SMBus2D");
    EXPECT_EQ(wizard->SearchResultsLIST->ListIndex(), 0);
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(), "Please select one of the QVM3650s found above.");
    EXPECT_EQ(wizard->SearchInsLBL->Caption(), "Click 'Finish' to Continue");
    EXPECT_TRUE(wizard->FinishCMD->isEnabled());
}

// The chip field holds the printer-port form of the address, so 0x5C here is the chip listed as
// 2Eh.
struct PrinterCommitCase {
    const char* name;
    bool inverted;
    uint8_t chip;
};

void PrintTo(const PrinterCommitCase& c, std::ostream* os) { *os << c.name; }

class PrinterCommit : public UiFixture, public ::testing::WithParamInterface<PrinterCommitCase> {};

TEST_P(PrinterCommit, SetsPortPolarityDeviceAndSelection) {
    const PrinterCommitCase& c = GetParam();
    machine.clear();
    hwsim::BoardConfig board;
    board.inverted = c.inverted;
    board.chipAddress = c.chip;
    machine.addPort(0x378).attachBoard(board);
    // The port has no board, so the list must still have one entry, and the port index 0 checked
    // below belongs to 0x378.
    machine.addPort(0x278);  // the search ends on this port
    open();
    next();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    finish();
    const BusState s = ReadBus();
    EXPECT_EQ(s.portIndex, 0);
    // VARIANT_TRUE is -1, so a comparison with a plain bool would fail for an inverted board.
    EXPECT_EQ(s.inverted, c.inverted ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(s.protocolDevice, c.chip);
    // The library and the program number the media in opposite ways: the printer port is port type
    // 0 but BusMedium 1, and the SMBus is port type 1 but BusMedium 0.
    EXPECT_EQ(s.portType, 0);
    EXPECT_EQ(Declarations::BusMedium, 1);
    EXPECT_EQ(Declarations::PrinterPortAddress, 0x378);
    EXPECT_EQ(Declarations::ChipAddress, c.chip);
    EXPECT_TRUE(wizard->WizardFinished);
    // Finish unloads the wizard while the main window stays open, so the program must not count as
    // ended.
    EXPECT_FALSE(wizard->IsLoaded());
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_NE(wizard->mainWindow(), nullptr);
    EXPECT_TRUE(wizard->mainWindow()->isVisible());
    EXPECT_FALSE(vb::ProgramEnded());
}

INSTANTIATE_TEST_SUITE_P(Commit, PrinterCommit,
                         ::testing::Values(PrinterCommitCase{"NormalAt5C", false, 0x5C},
                                           PrinterCommitCase{"InvertedAt58", true, 0x58}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Commit, SMBusEntrySetsDeviceAndTypeAndKeepsPrinterPortAddress) {
    open();
    next();
    tick(false, true);
    next();
    // Planted after the search and before Finish, so if Finish wrote a port address for an SMBus
    // entry, this value would be lost.
    Declarations::PrinterPortAddress = 0x1234;
    finish();
    const BusState s = ReadBus();
    EXPECT_EQ(s.smbusDevice, 0x2D);
    EXPECT_EQ(s.portType, 1);
    EXPECT_EQ(Declarations::BusMedium, 0);
    EXPECT_EQ(Declarations::ChipAddress, 0x2D);
    EXPECT_EQ(Declarations::PrinterPortAddress, 0x1234);
    EXPECT_TRUE(wizard->mainWindow()->isVisible());
}

TEST_F(Commit, SecondOfTwoEntriesOnAnotherPort) {
    hwsim::BoardConfig board;
    board.inverted = false;
    board.chipAddress = 0x5A;
    // Entries follow the order of the ports, so this board becomes entry 1 behind the one on port
    // 0x378.
    machine.port(1).attachBoard(board);  // 0x278
    open();
    next();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    wizard->SearchResultsLIST->setListIndex(1);
    finish();
    const BusState s = ReadBus();
    EXPECT_EQ(s.portIndex, 1);
    EXPECT_EQ(s.inverted, VARIANT_FALSE);
    EXPECT_EQ(s.protocolDevice, 0x5A);
    EXPECT_EQ(Declarations::PrinterPortAddress, 0x278);
    EXPECT_EQ(Declarations::ChipAddress, 0x5A);
}

TEST_F(Commit, NothingFound) {
    machine.clear();
    open();
    next();
    tick(true, true);
    next();
    expectNothingFoundPage();
    EXPECT_TRUE(wizard->BackCMD->isEnabled());
    EXPECT_FALSE(wizard->NextCMD->isEnabled());
    EXPECT_TRUE(wizard->CancelCMD->isEnabled());
}

TEST_F(Commit, TenthPrinterPortEntryCommits) {
    machine.clear();
    hwsim::BoardConfig board;
    board.inverted = false;
    board.eeprom = false;
    // The ports run from 0x200 in steps of 0x10, so the last one (i = 9) is 0x200 + 0x90 = 0x290.
    for (int i = 0; i < 10; ++i) machine.addPort(static_cast<uint16_t>(0x200 + 0x10 * i)).attachBoard(board);
    open();
    next();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 10);
    // The tenth tag has a two-digit number. If just its last or first digit were used, Finish
    // would not arrive at port index 9.
    EXPECT_TRUE(wizard->SearchResultsLIST->List(9).endsWith("Printer 10"));
    wizard->SearchResultsLIST->setListIndex(9);
    finish();
    EXPECT_FALSE(vb::ProgramEnded());
    EXPECT_TRUE(wizard->WizardFinished);
    EXPECT_EQ(ReadBus().portIndex, 9);
    EXPECT_EQ(Declarations::PrinterPortAddress, 0x290);
    EXPECT_EQ(Declarations::ChipAddress, 0x5C);
    EXPECT_TRUE(wizard->mainWindow()->isVisible());
}

TEST_F(Commit, EntryWithoutTagEndsTheProgramAtOnce) {
    open();
    next();
    next();
    // The text is replaced after the search, so the found data is intact and just the tag is
    // missing when Finish looks for it.
    wizard->SearchResultsLIST->setList(0, "Found an QVM3650 somewhere");
    finish();
    EXPECT_TRUE(vb::ProgramEnded());
    EXPECT_FALSE(wizard->WizardFinished);
    EXPECT_FALSE(wizard->mainWindow()->isVisible());
    // Cancelling after a search unloads the main window, which sends HELP_QUIT; an empty list
    // shows that this path skips that unload.
    EXPECT_TRUE(helpCommands.empty());  // no unload routine ran
    EXPECT_EQ(boxes->count(), 0);
}

}  // namespace
