/*
 * Tests register reads and writes through LinkNewComPort against a simulated machine, and then the
 * register page that draws the results. The calls take their input from shared Declarations
 * variables: BusMedium picks the bus, ChipAddress and RegisterAddress the target, and ValueToWrite
 * the data, while reads answer in ValueRead. Tests plant values in a simulated chip with poke, run
 * a routine, and compare both the variables and the chip or bus records.
 */
#include "ChipBus.h"
#include "StandInWindow.h"
#include "core/Declarations.h"
#include "core/LinkNewComPort.h"
#include "core/RegisterDisplay.h"
#include "core/RegisterMap.h"

#include <gtest/gtest.h>

using namespace Declarations;
using LinkNewComPort::ReadRegister;
using LinkNewComPort::WriteRegister;

namespace {

// Resetting the machine before each test keeps shared variables, chip contents and bus records
// from carrying over. The application object is set up once for the suite.
class RegisterAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override { chipbus::resetMachine(); }
};

TEST_F(RegisterAccess, RootCreatedOnFirstUse) {
    // Dropping the shared root makes the next register access create a new one, which is the case
    // under test.
    LinkNewComPort::ComPort.reset();
    chipbus::boardChip().poke(0x2B, 0x77);
    RegisterAddress = 0x2B;
    ReadRegister();
    EXPECT_TRUE(LinkNewComPort::ComPort);
    // Kept for comparing addresses only; the shared ComPort remains the owner.
    _ZunarComPort* root = LinkNewComPort::ComPort.get();
    ReadRegister();
    EXPECT_EQ(LinkNewComPort::ComPort.get(), root);  // kept, not created again
    chipbus::resetMachine();                         // the new root needs the board set up again
}

TEST_F(RegisterAccess, EitherRoutineCreatesTheRootThenReachesTheChip) {
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "WriteRegister" : "ReadRegister");
        chipbus::resetMachine();
        chipbus::selectMotherboard();
        chipbus::motherboardChip().poke(0x2B, 0x77);
        LinkNewComPort::ComPort.reset();
        RegisterAddress = 0x2B;
        ValueToWrite = 0x3C;
        if (write)
            WriteRegister();
        else
            ReadRegister();
        EXPECT_TRUE(LinkNewComPort::ComPort);
        // After a write ValueRead must still be 0, which shows that the write path does not load
        // the value it finds in the register.
        EXPECT_EQ(ValueRead, write ? 0 : 0x77);
        EXPECT_EQ(chipbus::motherboardChip().peek(0x2B), write ? 0x3C : 0x77);
    }
    chipbus::resetMachine();
}

// Only medium 1 leads to the board; 0, 2 and -1 all go to the motherboard chip. The two chips hold
// different values at the same address, 0x11 and 0xC3, so the value read tells which one answered.
TEST_F(RegisterAccess, ReadsTheChipOfTheMedium) {
    struct Case {
        int16_t medium;
        int16_t chip;
        bool board;
    };
    const Case cases[] = {{1, chipbus::BoardChip, true},
                          {0, chipbus::MotherboardChip, false},
                          {2, chipbus::MotherboardChip, false},
                          {-1, chipbus::MotherboardChip, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medium);
        chipbus::resetMachine();
        chipbus::boardChip().poke(0x2D, 0x11);
        chipbus::motherboardChip().poke(0x2D, 0xC3);
        BusMedium = c.medium;
        ChipAddress = c.chip;
        // On the motherboard medium the port selection must stay as it is.
        PrinterPortAddress = c.board ? chipbus::PortBase : int16_t{0x278};
        RegisterAddress = 0x2D;
        ReadRegister();
        EXPECT_EQ(ValueRead, c.board ? 0x11 : 0xC3);
        EXPECT_EQ(RegisterAddress, 0x2D);
        EXPECT_EQ(PrinterPortAddress, c.board ? chipbus::PortBase : 0x278);
        EXPECT_EQ(chipbus::selectedPort(), chipbus::PortBase);
        // The bus that was not chosen must show no traffic at all, which a correct value alone
        // would not prove.
        if (c.board) {
            EXPECT_TRUE(chipbus::smbus().transfers().empty());
        } else {
            EXPECT_TRUE(chipbus::port().trace().entries.empty());
            ASSERT_EQ(chipbus::smbus().transfers().size(), 1u);
            EXPECT_FALSE(chipbus::smbus().transfers()[0].write);
            EXPECT_EQ(chipbus::smbus().transfers()[0].address7, chipbus::MotherboardChip);
            EXPECT_EQ(chipbus::smbus().transfers()[0].reg, 0x2D);
        }
    }
}

// Both reads use the same root. The second succeeds merely because PrinterPortAddress changed, so
// the port has to be selected anew on each access and not just when the root is created.
TEST_F(RegisterAccess, PrinterPortAddressSelectsThePortEachTime) {
    PrinterPortAddress = 0x278;  // no board there
    RegisterAddress = 0x2D;
    chipbus::boardChip().poke(0x2D, 0x11);
    ReadRegister();
    EXPECT_NE(ValueRead, 0x11);
    PrinterPortAddress = chipbus::PortBase;
    ReadRegister();
    EXPECT_EQ(ValueRead, 0x11);
}

TEST_F(RegisterAccess, NoParallelPortReadsZeroAndDropsWrites) {
    LinkNewComPort::ComPort.reset();
    // The machine is emptied after the old root is dropped and before the next access, so that the
    // new root looks for ports on a machine without any.
    hwsim::machine().clear();
    RegisterAddress = 0x2B;
    // A value other than 0 is put in beforehand, so the 0 expected after the read must have been
    // stored by the read itself.
    ValueRead = 0x44;
    ReadRegister();  // the root is created now and finds no port
    EXPECT_EQ(ValueRead, 0);
    ValueToWrite = 0x12;
    EXPECT_NO_THROW(WriteRegister());
    EXPECT_EQ(RegisterAddress, 0x2B);
    LinkNewComPort::ComPort.reset();
    chipbus::resetMachine();  // a new root that sees the default machine again
    chipbus::boardChip().poke(0x2B, 0x66);
    RegisterAddress = 0x2B;
    ReadRegister();
    EXPECT_EQ(ValueRead, 0x66);
}

// Callers may go on using the context after a write: the address, the written value and the last
// value read all have to survive it on both media.
TEST_F(RegisterAccess, WriteLeavesContextUnchanged) {
    for (int16_t medium : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(medium);
        chipbus::resetMachine();
        if (medium == 0) chipbus::selectMotherboard();
        RegisterAddress = 0x2B;
        ValueToWrite = 0x9A;
        ValueRead = 0x12;
        WriteRegister();
        EXPECT_EQ(RegisterAddress, 0x2B);
        EXPECT_EQ(ValueToWrite, 0x9A);
        EXPECT_EQ(ValueRead, 0x12);
        EXPECT_EQ(chipbus::chip().peek(0x2B), 0x9A);
    }
}

// Chip address, register address and value each have to fit a byte. The call must throw before
// anything is sent, so the chip keeps its 0x55 and both bus records stay empty.
TEST_F(RegisterAccess, OutOfRangeRefusedBeforeTheBus) {
    struct Case {
        const char* what;
        int16_t chip, reg, value;
    };
    const Case cases[] = {
        {"ValueToWrite 256", chipbus::BoardChip, 0x2B, 256},
        {"ValueToWrite -1", chipbus::BoardChip, 0x2B, -1},
        {"RegisterAddress 256", chipbus::BoardChip, 256, 0x10},
        {"ChipAddress 256", 256, 0x2B, 0x10},
    };
    for (int16_t medium : {int16_t{1}, int16_t{0}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (medium ? " board" : " motherboard"));
            chipbus::resetMachine();
            if (medium == 0) chipbus::selectMotherboard();
            chipbus::chip().poke(0x2B, 0x55);
            // The table names the board chip, so on the motherboard the valid address is exchanged
            // for that of its own chip. The deliberately bad 256 is left in place.
            ChipAddress = medium == 0 && c.chip == chipbus::BoardChip ? chipbus::MotherboardChip : c.chip;
            RegisterAddress = c.reg;
            ValueToWrite = c.value;
            EXPECT_THROW(WriteRegister(), ComError);
            EXPECT_TRUE(chipbus::port().trace().entries.empty());
            EXPECT_TRUE(chipbus::smbus().transfers().empty());
            EXPECT_EQ(chipbus::chip().peek(0x2B), 0x55);
            // A bad ValueToWrite does not concern a read, so reads are expected to throw only in
            // the cases with a bad register or chip address.
            if (c.value >= 0 && c.value <= 255) {
                EXPECT_THROW(ReadRegister(), ComError);
                EXPECT_TRUE(chipbus::port().trace().entries.empty());
                EXPECT_TRUE(chipbus::smbus().transfers().empty());
            }
        }
    }
}

// The windows' helpers set the context themselves; a value that is no byte is refused whole, not
// cut down to its low byte (256 would otherwise write 0x00).
TEST_F(RegisterAccess, HelpersSetTheContextAndRefuseWhatNoByteHolds) {
    for (int16_t medium : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(medium ? "board" : "motherboard");
        chipbus::resetMachine();
        if (medium == 0) chipbus::selectMotherboard();
        chipbus::chip().poke(0x2B, 0x55);
        LinkNewComPort::WriteRegisterAt(0x2D, 0x9A);
        EXPECT_EQ(RegisterAddress, 0x2D);
        EXPECT_EQ(ValueToWrite, 0x9A);
        EXPECT_EQ(chipbus::chip().peek(0x2D), 0x9A);
        LinkNewComPort::ReadRegisterAt(0x2B);
        EXPECT_EQ(RegisterAddress, 0x2B);
        EXPECT_EQ(ValueRead, 0x55);
        // The low bytes would be 0x00, 0xFF and 0xFF, none of them 0x55, so a value cut down to a
        // byte would show up in the register.
        for (int value : {256, 0x1FF, -1}) {
            SCOPED_TRACE(value);
            EXPECT_THROW(LinkNewComPort::WriteRegisterAt(0x2B, value), ComError);
            EXPECT_EQ(chipbus::chip().peek(0x2B), 0x55);
        }
    }
}

// ---- Register page drawing ----------------------------------------------------------------------

class RegisterPage : public RegisterAccess {
protected:
    // The core functions draw on this window and the tests read its captions back. As a member it
    // is built before SetUp runs.
    StandInWindow w;
};

TEST_F(RegisterPage, InitialTexts) {
    EXPECT_EQ(w.digits(), QStringLiteral("00000000"));
    EXPECT_EQ(w.addressLabel->Caption(), QStringLiteral("0"));
}

TEST_F(RegisterPage, EveryEntrySelectsAndShowsItsRegister) {
    for (const auto& e : core::RegisterMap) {
        SCOPED_TRACE(e.entry);
        // Mixing the address into the value gives every register a different one, so reading the
        // wrong address is noticed. Register 0x2B, for example, gets 0x5A ^ 0x2B, which is 0x71.
        const uint8_t value = static_cast<uint8_t>(0x5A ^ e.address);
        chipbus::boardChip().poke(e.address, value);
        SelectedRegisterItem = e.entry;
        core::SelectRegister();
        EXPECT_EQ(RegisterAddress, e.address);
        // The interrupt status registers latch live events on the chip; the others read as set.
        if (e.address != 0x41 && e.address != 0x42) {
            EXPECT_EQ(ValueRead, value);
        }
        EXPECT_EQ(w.typeLabel->Caption(), QString::fromLatin1(e.description));
        EXPECT_EQ(w.addressLabel->Caption(), QString::number(e.address, 16).toUpper());
        const auto& names = core::BitNames(e.bitNames);
        for (int b = 0; b < 8; ++b) {
            EXPECT_EQ(w.bitnames[b]->Caption(), QString::fromLatin1(names[b]));
            // Compared with ValueRead and not with the planted value, so the check also holds for
            // the two status registers, whose contents may differ from what was set.
            EXPECT_EQ(w.bits[b]->Caption(), (ValueRead >> b) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
}

// Revision is selected first, then numbers outside 1 to 50. The register at 0x3F is given a new
// value each time, 0x30, 0x63 and 0x2D, so the test can tell a fresh read from an old value, while
// the bit names and description must stay those of Revision.
TEST_F(RegisterPage, EntryOutsideListRereadsLastRegister) {
    SelectedRegisterItem = 39;  // Revision
    core::SelectRegister();
    const QString names = w.bitnameCaptions();
    for (int16_t entry : {int16_t{0}, int16_t{51}, int16_t{-3}}) {
        chipbus::boardChip().poke(0x3F, static_cast<uint8_t>(0x30 + entry));
        SelectedRegisterItem = entry;
        core::SelectRegister();
        EXPECT_EQ(RegisterAddress, 0x3F);
        EXPECT_EQ(ValueRead, 0x30 + entry);
        EXPECT_EQ(w.bitnameCaptions(), names);
        EXPECT_EQ(w.typeLabel->Caption(), QStringLiteral("Revision Number"));
    }
}

// 0xA5 is 1010 0101 in binary, and the digits read from bit 7 on the left to bit 0 on the right.
TEST_F(RegisterPage, DigitsOfA5) {
    chipbus::boardChip().poke(0x2B, 0xA5);
    RegisterAddress = 0x2B;
    ReadRegister();
    core::RefreshRegisterDisplay();
    EXPECT_EQ(w.digits(), QStringLiteral("10100101"));
    EXPECT_EQ(w.addressLabel->Caption(), QStringLiteral("2B"));
}

// 0xC3 and 0x3C are complements, so all eight digits differ depending on which value is drawn.
// Switching ShowWrittenValue back needs no new read, because the write left ValueRead alone.
TEST_F(RegisterPage, WrittenValueDrawnWhileShowWrittenValue) {
    chipbus::boardChip().poke(0x2B, 0xC3);
    RegisterAddress = 0x2B;
    ReadRegister();
    ShowWrittenValue = 1;
    ValueToWrite = 0x3C;
    WriteRegister();
    core::RefreshRegisterDisplay();
    EXPECT_EQ(w.digits(), QStringLiteral("00111100"));
    EXPECT_EQ(ValueRead, 0xC3);
    ShowWrittenValue = 0;
    core::RefreshRegisterDisplay();
    EXPECT_EQ(w.digits(), QStringLiteral("11000011"));
}

// The value is 0xFF, so any redrawing of the digits would turn the initial zeros into ones.
TEST_F(RegisterPage, ReadAndShowDrawsAddressOnly) {
    chipbus::boardChip().poke(0x4D, 0xFF);
    RegisterAddress = 0x4D;
    core::ReadAndShowRegister();
    EXPECT_EQ(ValueRead, 0xFF);
    EXPECT_EQ(w.addressLabel->Caption(), QStringLiteral("4D"));
    EXPECT_EQ(w.digits(), QStringLiteral("00000000"));
}

TEST_F(RegisterPage, HighlightRules) {
    using namespace core;
    // Sets colour and weight directly, so each case starts from a known state without going
    // through mouse handling.
    auto mark = [&](int i, uint32_t c, bool bold) {
        w.registerList[i]->setForeColor(c);
        w.registerList[i]->setFontBold(bold);
    };
    // Clicking the selected entry (selected-hover): only it changes, to hover.
    mark(11, MarkSelectedHover, true);
    mark(12, MarkHover, false);
    mark(20, MarkSelected, true);
    SelectedRegisterItem = 11;
    HighlightRegisterItem();
    EXPECT_EQ(w.registerList[11]->ForeColor(), MarkHover);
    EXPECT_TRUE(w.registerList[11]->FontBold());
    EXPECT_EQ(w.registerList[12]->ForeColor(), MarkHover);
    EXPECT_EQ(w.registerList[20]->ForeColor(), MarkSelected);
    EXPECT_TRUE(w.registerList[20]->FontBold());
    // Clicking another entry: every other entry plain and not bold, the clicked one untouched.
    mark(12, MarkHover, false);
    SelectedRegisterItem = 12;
    // Entry 12 is in hover and not selected-hover, so the early return is not taken and the loop
    // over the others runs. Entries 11 and 20 still carry their marks from the first case and have
    // to lose them here.
    HighlightRegisterItem();
    EXPECT_EQ(w.registerList[12]->ForeColor(), MarkHover);
    for (int i = 1; i <= 50; ++i) {
        if (i == 12) continue;
        EXPECT_EQ(w.registerList[i]->ForeColor(), MarkPlainRegister) << i;
        EXPECT_FALSE(w.registerList[i]->FontBold()) << i;
    }
}

}  // namespace
