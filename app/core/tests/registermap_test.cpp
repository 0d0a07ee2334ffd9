#include "StandInWindow.h"
#include "core/Declarations.h"
#include "core/RegisterDisplay.h"
#include "core/RegisterMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace core;

namespace {

struct ExpectedEntry {
    int entry;
    int address;
    const char* caption;
    const char* description;
    const char* procedure;
};

const ExpectedEntry Entries[] = {
    {1, 0x13, "Int. Temp. Trip", "Internal Temp. Hardware Trip Point", "SetBitNamesPlain"},
    {2, 0x14, "Ext. Temp.Trip ", "External Temp. Hardware Trip Point", "SetBitNamesPlain"},
    {3, 0x15, "Test Register", "Test Register", "SetBitNamesPlain"},
    {4, 0x16, "Channel Mode", "Channel Mode", "SetBitNamesChannelMode"},
    {5, 0x17, "Int. Temp. Trip", "Internal temp. hardware trip.", "SetBitNamesPlain"},
    {6, 0x18, "Ext. Temp.Trip ", "External temp. hardware trip.", "SetBitNamesPlain"},
    {7, 0x19, "Analog Output", "Analog output", "SetBitNamesPlain"},
    {8, 0x1A, "AIN1 Low Limit", "AIN1 low limit", "SetBitNamesPlain"},
    {9, 0x1B, "AIN2 Low Limit", "AIN2 low limit", "SetBitNamesPlain"},
    {10, 0x20, "2.5V/Ext.Temp 2 ", "2.5V Measured", "SetBitNamesPlain"},
    {11, 0x21, "Vccp1 ", "Vccp1 Measured", "SetBitNamesPlain"},
    {12, 0x22, "Vcc ", "Vcc Measured", "SetBitNamesPlain"},
    {13, 0x23, "5V ", "5V Measured", "SetBitNamesPlain"},
    {14, 0x24, "12V ", "12V Measured", "SetBitNamesPlain"},
    {15, 0x25, "Vccp2", "Vccp2 Measured", "SetBitNamesPlain"},
    {16, 0x26, "Ext. Temp. ", "External Temp. Measured", "SetBitNamesPlain"},
    {17, 0x27, "Int. Temp. ", "Internal Temp. Measured", "SetBitNamesPlain"},
    {18, 0x28, "FAN1/AIN1 ", "FAN1/AIN1 Measured", "SetBitNamesPlain"},
    {19, 0x29, "FAN2/AIN1 ", "FAN1/AIN1 Measured", "SetBitNamesPlain"},
    {20, 0x2B, "2.5V/Ext.Temp. High", "2.5V/External Temp. High Limit", "SetBitNamesPlain"},
    {21, 0x2C, "2.5V/Ext.Temp. Low", "2.5V/External Temp. Low Limit", "SetBitNamesPlain"},
    {22, 0x2D, "Vccp1 High", "Vccp1 High Limit", "SetBitNamesPlain"},
    {23, 0x2E, "Vccp1 Low", "Vccp1 Low Limit", "SetBitNamesPlain"},
    {24, 0x2F, "Vcc High", "Vcc High Limit", "SetBitNamesPlain"},
    {25, 0x30, "Vcc Low", "Vcc Low Limit", "SetBitNamesPlain"},
    {26, 0x31, "5V High", "5V High Limit", "SetBitNamesPlain"},
    {27, 0x32, "5V Low", "5V Low Limit", "SetBitNamesPlain"},
    {28, 0x33, "12V High", "12V High Limit", "SetBitNamesPlain"},
    {29, 0x34, "12V Low", "12V Low Limit", "SetBitNamesPlain"},
    {30, 0x35, "Vccp2 High", "Vccp2 High Limit", "SetBitNamesPlain"},
    {31, 0x36, "Vccp2 Low", "Vccp2 Low Limit", "SetBitNamesPlain"},
    {32, 0x37, "Ext.Temp High", "External Temp. High Limit", "SetBitNamesPlain"},
    {33, 0x38, "Ext.Temp.Low", "External Temp. Low Limit", "SetBitNamesPlain"},
    {34, 0x39, "Int.Temp.High", "Internal Temp. High Limit", "SetBitNamesPlain"},
    {35, 0x3A, "Int.Temp.Low", "Internal Temp. Low Limit", "SetBitNamesPlain"},
    {36, 0x3B, "AIN1/Fan1 High", "AIN1/FAN1 High Limit", "SetBitNamesPlain"},
    {37, 0x3C, "AIN/Fan2 High", "AIN2/FAN2 High Limit", "SetBitNamesPlain"},
    {38, 0x3E, "Company ID", "Company ID", "SetBitNamesPlain"},
    {39, 0x3F, "Revision", "Revision Number", "SetBitNamesRevision"},
    {40, 0x40, "Configuration 1", "Configuration register 1", "SetBitNamesConfig1"},
    {41, 0x41, "INT Status 1", "INT status register 1", "SetBitNamesIntStatus1"},
    {42, 0x42, "INT Status 2", "INT status register 2", "SetBitNamesIntStatus2"},
    {43, 0x43, "INT Mask 1", "INT mask register 1", "SetBitNamesIntMask1"},
    {44, 0x44, "INT Mask 2", "INT mask register 2", "SetBitNamesIntMask2"},
    {45, 0x46, "Chassis Clear", "Chassis Intrusion clear register ", "SetBitNamesPlain"},
    {46, 0x47, "VID 0-3/Fan Divisor", "VID 0-3/Fan Divisor register 1", "SetBitNamesVidFanDivisor"},
    {47, 0x49, "VID 4", "VID 4 register 2", "SetBitNamesVid4"},
    {48, 0x4A, "Configuration 2", "Configuration register 2", "SetBitNamesConfig2"},
    {49, 0x4C, "INT Status Mirror 1", "INT status mirror 1", "SetBitNamesIntStatus1"},
    {50, 0x4D, "INT Status Mirror 2", "INT status mirror 2", "SetBitNamesIntStatus2"},
};

// Each procedure's eight names, bit 0 first.
const std::map<std::string, QString> NamesOf = {
    {"SetBitNamesPlain", QStringLiteral("Bit 0|Bit 1|Bit 2|Bit 3|Bit 4|Bit 5|Bit 6|Bit 7")},
    {"SetBitNamesChannelMode",
     QStringLiteral("Fan1/AIN1|FAN2/AIN2|2.5V,Vccp/D2|Int Vcc|IRQ0 EN|IRQ1EN|IRQ2EN|VID/IRQ")},
    {"SetBitNamesConfig1",
     QStringLiteral("START|INT Enable|THERM Enable|INT Clear|RESET|Reserved|THERM CLR|Initialisation")},
    {"SetBitNamesIntStatus1", QStringLiteral("2.5V/ExtTemp|Vccp1|Vcc|5V|Int. Temp.|Ext. Temp.|FAN1/AIN1|FAN2/AIN2")},
    {"SetBitNamesIntStatus2", QStringLiteral("12V|Vccp2|Reserved|Reserved|Chassis|Therm. INT|D1 Fault|D2 Fault")},
    {"SetBitNamesIntMask1", QStringLiteral("2.5V/ExtTemp|Vccp1|Vcc|5V|Int. Temp.|Ext. Temp.|FAN1/AIN1|FAN2/AIN2")},
    {"SetBitNamesIntMask2", QStringLiteral("12V|Vccp2|Reserved|Reserved|Chassis|Therm.|D1 Fault|D2 Fault")},
    {"SetBitNamesVidFanDivisor",
     QStringLiteral("VID|VID|VID|VID|FAN1 Divisor|FAN1 Divisor.|FAN2 Divisor|FAN2 Divisor")},
    {"SetBitNamesVid4", QStringLiteral("VID 4|Reserved|Reserved|Reserved|Reserved|Reserved|Reserved|Reserved")},
    {"SetBitNamesConfig2",
     QStringLiteral("Thrm.INTmask|Amb.Temp/fan|Remote Temp/fan|THERM INT mode|Reserved|Reserved|IRQ3 EN|IRQ4 EN")},
    {"SetBitNamesRevision", QStringLiteral("Bit 0|Bit 1|Bit 2|Bit 3|Reserved|Reserved|Reserved|Reserved")},
};

const std::map<std::string, void (*)()> Procedures = {
    {"SetBitNamesPlain", SetBitNamesPlain},
    {"SetBitNamesChannelMode", SetBitNamesChannelMode},
    {"SetBitNamesConfig1", SetBitNamesConfig1},
    {"SetBitNamesIntStatus1", SetBitNamesIntStatus1},
    {"SetBitNamesIntStatus2", SetBitNamesIntStatus2},
    {"SetBitNamesIntMask1", SetBitNamesIntMask1},
    {"SetBitNamesIntMask2", SetBitNamesIntMask2},
    {"SetBitNamesVidFanDivisor", SetBitNamesVidFanDivisor},
    {"SetBitNamesVid4", SetBitNamesVid4},
    {"SetBitNamesConfig2", SetBitNamesConfig2},
    {"SetBitNamesRevision", SetBitNamesRevision},
};

class RegisterMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override { Declarations::Reset(); }
    StandInWindow w;
};

TEST_F(RegisterMapTest, EveryEntryAsListed) {
    ASSERT_EQ(std::size(Entries), RegisterMap.size());
    for (const auto& e : Entries) {
        SCOPED_TRACE(e.entry);
        const RegisterEntry* r = FindRegisterEntry(e.entry);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->entry, e.entry);
        EXPECT_EQ(r->address, e.address);
        EXPECT_STREQ(r->caption, e.caption);
        EXPECT_STREQ(r->description, e.description);
        SetBitNames(r->bitNames);
        EXPECT_EQ(w.bitnameCaptions(), NamesOf.at(e.procedure));
        // Addresses always show as two hexadecimal digits.
        EXPECT_EQ(HexText(r->address).size(), 2);
    }
    EXPECT_STREQ(HiddenEntryCaption, "Company ID");
}

TEST_F(RegisterMapTest, NamedProceduresWriteTheirSet) {
    for (const auto& [name, proc] : Procedures) {
        for (auto* l : w.bitnames) l->setCaption(QString());
        proc();
        EXPECT_EQ(w.bitnameCaptions(), NamesOf.at(name)) << name;
    }
}

TEST_F(RegisterMapTest, SharedCaptionsAndNameSets) {
    EXPECT_STREQ(RegisterMap[18].caption, "FAN2/AIN1 ");
    EXPECT_STREQ(RegisterMap[18].description, RegisterMap[17].description);
    EXPECT_STREQ(RegisterMap[0].caption, RegisterMap[4].caption);
    EXPECT_STREQ(RegisterMap[1].caption, RegisterMap[5].caption);
    EXPECT_STRNE(RegisterMap[0].description, RegisterMap[4].description);
    EXPECT_EQ(RegisterMap[40].bitNames, RegisterMap[48].bitNames);
    EXPECT_EQ(RegisterMap[41].bitNames, RegisterMap[49].bitNames);
    EXPECT_EQ(BitNames(BitNameSet::IntMask1), BitNames(BitNameSet::IntStatus1));
    int differing = 0;
    for (int b = 0; b < 8; ++b)
        if (std::string(BitNames(BitNameSet::IntMask2)[b]) != BitNames(BitNameSet::IntStatus2)[b]) {
            ++differing;
            EXPECT_EQ(b, 5);
        }
    EXPECT_EQ(differing, 1);
    EXPECT_STREQ(RegisterMap[44].description, "Chassis Intrusion clear register ");
}

TEST_F(RegisterMapTest, OutsideEntriesHaveNoRow) {
    for (int e : {-1, 0, 51, 100}) EXPECT_EQ(FindRegisterEntry(e), nullptr) << e;
}

}  // namespace
