// The serial-EEPROM engine against the simulated board's EEPROM.
#include "BusTestSupport.h"
#include "dispatch_call.h"
#include "EEPROM.h"
#include "Factories.h"
#include "SMBusProtocall.h"

#include <com/ptr.h>

using bus::CommonGlobals;
using bustest::CallByName;
using bustest::g_yields;
using bustest::Short;

namespace {

// Holds one engine of each kind on the same port state, so that a test can change something
// through one and look at it through the other. Detection on 98 comes first; tests that count
// claims detect again as 2000, because on 98 the kit is not asked for any.
class EepromTest : public bustest::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        Detect("98");
        _EEPROM* e = nullptr;
        ASSERT_EQ(bus::CreateEEPROM(&e), S_OK);
        eeprom = com::Ptr<_EEPROM>::attach(e);
        _SMBusProtocall* m = nullptr;
        ASSERT_EQ(bus::CreateSMBusProtocall(&m), S_OK);
        master = com::Ptr<_SMBusProtocall>::attach(m);
        // The write form of the address, with bit 0 clear. Traces show A0 in the write phase and
        // A1 in the read phase.
        eeprom->put_DeviceAddress(0xA0);
    }
    hwsim::Eeprom& Memory() { return *Port1().eeprom(); }
    // The bytes of the trace, without starts, stops and acknowledges.
    static std::vector<uint8_t> Bytes(const hwsim::Port& port) {
        std::vector<uint8_t> out;
        for (const auto& e : port.events())
            if (e.kind == hwsim::BusEvent::Kind::Byte) out.push_back(e.value);
        return out;
    }
    // The casts are unchecked. They hold because both pointers come from the factories in SetUp,
    // so pass no other implementation of these interfaces.
    static const bus::LevelSet& LevelsOf(_EEPROM* e) { return static_cast<bus::EEPROM*>(e)->Levels(); }
    static const bus::LevelSet& LevelsOf(_SMBusProtocall* m) { return static_cast<bus::SMBusProtocall*>(m)->Levels(); }

    com::Ptr<_EEPROM> eeprom;
    com::Ptr<_SMBusProtocall> master;
};

TEST_F(EepromTest, ByteWrittenAndReadBack) {
    ASSERT_EQ(eeprom->WriteByte(0x01, 0x23, 0x5A), S_OK);
    // Device address, high byte, low byte, data: 0x01 and 0x23 select cell 0x0123, which the next
    // line looks up directly in the simulated memory.
    EXPECT_EQ(Bus(Port1()), "S A0 A 01 A 23 A 5A A P");
    EXPECT_EQ(Memory().peek(0x0123), 0x5A);
    Port1().clearTrace();
    BYTE value = 0;
    ASSERT_EQ(eeprom->ReadByte(0x01, 0x23, &value), S_OK);
    EXPECT_EQ(value, 0x5A);
    // A read first sends the cell address in a write phase and stops, then starts again with A1.
    // The single data byte is answered with N, which tells the device that no more bytes are
    // wanted.
    EXPECT_EQ(Bus(Port1()), "S A0 A 01 A 23 A P S A1 A 5A N P");
}

TEST_F(EepromTest, DeviceAddressBitZeroIsSetByThePhase) {
    eeprom->put_DeviceAddress(0xA1);
    eeprom->WriteByte(0x00, 0x10, 0x77);
    EXPECT_EQ(Bytes(Port1()).front(), 0xA0);
    Port1().clearTrace();
    BYTE value = 0;
    eeprom->ReadByte(0x00, 0x10, &value);
    const auto bytes = Bytes(Port1());
    // The five bytes are A0, 00, 10, A1 and the data 77, so index 3 is the device address of the
    // read phase.
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0xA0);
    EXPECT_EQ(bytes[3], 0xA1);
    EXPECT_EQ(value, 0x77);
    BYTE shared = 0;
    // Nothing was written through master, yet it reports the address given to eeprom: both engines
    // use one stored device address.
    master->get_DeviceAddress(&shared);
    EXPECT_EQ(shared, 0xA1);
}

TEST_F(EepromTest, SetEEPROMAddressEndsWithANotAcknowledgeClock) {
    ASSERT_EQ(eeprom->SetEEPROMAddress(0x12, 0x34), S_OK);
    // A 00 byte goes out between the device address and the two address bytes, unlike in
    // WriteByte, where the high byte follows the device address at once.
    EXPECT_EQ(Bytes(Port1()), (std::vector<uint8_t>{0xA0, 0x00, 0x12, 0x34}));
    const auto writes = DataWrites(Port1());
    // Guards the end() - 7 below, which would point before the start of a shorter list. With
    // inverted levels a set bit means a low line, bit 0 for the clock and bit 1 for the data. So
    // 1, 0, 1 pulses the clock with data high, and 3, 2, 0 raises the clock and then the data,
    // which is a STOP.
    ASSERT_GE(writes.size(), 7u);
    // inverted levels: NAck = CL BH CL BL, then STOP = BL SL BH
    EXPECT_EQ(std::vector<uint8_t>(writes.end() - 7, writes.end()), (std::vector<uint8_t>{1, 0, 1, 3, 3, 2, 0}));
}

TEST_F(EepromTest, PageEraseSendsItsCommandAndReturnsFalse) {
    // Starts as true so that the false must have been written by the call. The command byte 0x80
    // goes out right after the device address, ahead of the cell address 0x0140.
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(eeprom->PageErase(0x80, 0x01, 0x40, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(Bus(Port1()), "S A0 A 80 A 01 A 40 A P");
}

TEST_F(EepromTest, OneBitsTakeTwoBitDelays) {
    eeprom->put_RelativeDelayOn(VARIANT_TRUE);
    eeprom->put_Delay(1);
    // The sum is 76. It counts the device address 0xA0 at the full 16 as well, so the zero bits in
    // that byte also take two delays each.
    eeprom->WriteByte(0xFF, 0xFF, 0xFF);
    // START 2, four bytes of 8 bits with 2 delays each and an acknowledge of 2, STOP 2
    EXPECT_EQ(g_yields, 2 + 4 * (16 + 2) + 2);
    // the 16-bit delay and the frame delay in yields
    g_yields = 0;
    // With the bit delay at 0 the bits add no yields, so the 3 that remain come from the frame
    // delay alone: 2.5 counts as 3 yields, not 2.
    eeprom->put_Delay(0);
    eeprom->put_FrameDelay(2.5f);
    eeprom->WriteByte(0x00, 0x00, 0x00);
    EXPECT_EQ(g_yields, 3);
}

// The DataInverted flag is shared, but each engine keeps its own level set and changes it only
// when its own property is written. A flag and the levels of an engine can therefore disagree.
TEST_F(EepromTest, PolarityOfTheTwoEnginesIsIndependent) {
    eeprom->put_DataInverted(VARIANT_FALSE);
    EXPECT_EQ(CommonGlobals().DataInverted, 0);
    EXPECT_EQ(LevelsOf(eeprom.get()).BothHigh, 3);
    EXPECT_EQ(LevelsOf(master.get()).BothHigh, 0);
    master->put_DataInverted(VARIANT_FALSE);
    // Writing false and then true through master turns the shared flag back on. The eeprom getter
    // then says true while its levels still have BothHigh at 3, the value for lines that are not
    // inverted.
    master->put_DataInverted(VARIANT_TRUE);
    VARIANT_BOOL b = 0;
    eeprom->get_DataInverted(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    EXPECT_EQ(LevelsOf(eeprom.get()).BothHigh, 3);
    // 2 is neither VARIANT_TRUE nor VARIANT_FALSE, and the levels stay as they were.
    eeprom->put_DataInverted(2);
    EXPECT_EQ(LevelsOf(eeprom.get()).BothHigh, 3);
}

TEST_F(EepromTest, PortinAndPortoutActAtOnce) {
    // On 2000 a claim would show up in the port's statistics, so the 0 claims at the end mean
    // something. Of 0x155 only the low byte 0x55 reaches the data register.
    Detect("2000");
    ASSERT_EQ(eeprom->Portout(0x378, 0x155), S_OK);
    EXPECT_EQ(Port1().data(), 0x55);
    SHORT status = -1;
    ASSERT_EQ(eeprom->Portin(0x379, &status), S_OK);
    EXPECT_EQ(status, Port1().status());
    EXPECT_EQ(StatusReads(Port1()), 1u);
    EXPECT_EQ(Port1().claimStats().claims, 0);
}

TEST_F(EepromTest, TransactionsClaimOnceAndNothingWithoutAPort) {
    Detect("2000");
    eeprom->WriteByte(0x00, 0x01, 0x02);
    EXPECT_EQ(Port1().claimStats().claims, 1);
    EXPECT_EQ(Port1().claimStats().releases, 1);
    // With the port held elsewhere the claim is refused. The read still returns S_OK, but the
    // value becomes 0, nothing is put on the bus, and the release count stays at 1 because there
    // is no claim to give back.
    Port1().setHeldByOther(true);
    Port1().clearTrace();
    BYTE value = 0xEE;
    EXPECT_EQ(eeprom->ReadByte(0x00, 0x01, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Port1().trace().entries.empty());
    EXPECT_EQ(Port1().claimStats().releases, 1);
}

// Unlike the motherboard SMBus object, which limits its frame delay to 0 through 1e10, this engine
// hands back negative and very large values as written.
TEST_F(EepromTest, DelaysAreStoredUnchanged) {
    eeprom->put_FrameDelay(-3);
    float f = 0;
    eeprom->get_FrameDelay(&f);
    EXPECT_EQ(f, -3);
    eeprom->put_FrameDelay(2e10f);
    eeprom->get_FrameDelay(&f);
    EXPECT_EQ(f, 2e10f);
    eeprom->put_Delay(-7);
    SHORT d = 0;
    eeprom->get_Delay(&d);
    EXPECT_EQ(d, -7);
}

TEST_F(EepromTest, BlockReadAndSetAddressTouchNothing) {
    VARIANT v;
    // Set by hand to a type other than VT_EMPTY, so that the check below proves BlockRead wrote
    // the variant.
    v.vt = VT_I4;
    ASSERT_EQ(eeprom->BlockRead(0, 0, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    ASSERT_EQ(eeprom->SetAddress(1, 2), S_OK);
    EXPECT_TRUE(Port1().trace().entries.empty());
}

// A four-byte array in the shapes a caller may pass.
struct BlockData {
    VARIANT value;   // what the caller passes
    VARIANT holder;  // for VT_BYREF forms
    // The only owner of the elements. In the "byref array" shapes value points at this member, and
    // in the "byref variant" shape at holder, so a copied or moved BlockData would leave value
    // pointing into the old object.
    SAFEARRAY* array;
    explicit BlockData(const char* shape) {
        VariantInit(&value);
        VariantInit(&holder);
        const std::string s = shape;
        // Looks for the plural: "byref variant holding bytes" has no "variants" in it and so gets
        // a byte array.
        const bool variants = s.find("variants") != std::string::npos;
        // The lower bound is 1, so the indexes run from 1 to 4 and an engine that assumes 0 would
        // miss. The elements are 0x11, 0x22, 0x33 and 0x44.
        array = SafeArrayCreateVector(variants ? VT_VARIANT : VT_UI1, 1, 4);
        for (LONG i = 0; i < 4; ++i) {
            LONG index = i + 1;
            if (variants) {
                VARIANT e;
                VariantInit(&e);
                // The elements are 16-bit integers, not bytes, so the engine has to convert each
                // one before sending it.
                e.vt = VT_I2;
                e.iVal = static_cast<SHORT>(0x11 * (i + 1));
                SafeArrayPutElement(array, &index, &e);
            } else {
                BYTE b = static_cast<BYTE>(0x11 * (i + 1));
                SafeArrayPutElement(array, &index, &b);
            }
        }
        const VARTYPE type = static_cast<VARTYPE>(VT_ARRAY | (variants ? VT_VARIANT : VT_UI1));
        if (s.rfind("byref array", 0) == 0) {
            value.vt = static_cast<VARTYPE>(VT_BYREF | type);
            value.pparray = &array;
        } else if (s.rfind("byref variant", 0) == 0) {
            holder.vt = type;
            holder.parray = array;
            value.vt = VT_BYREF | VT_VARIANT;
            value.pvarVal = &holder;
        } else {
            value.vt = type;
            value.parray = array;
        }
    }
    // Neither value nor holder is cleared, since both merely refer to this array; clearing them
    // too would free it twice.
    ~BlockData() { SafeArrayDestroy(array); }
};

class BlockWriteShapes : public EepromTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BlockWriteShapes, StoresTheBytesAsAPageWrite) {
    BlockData data(GetParam());
    BYTE count = 4;
    ASSERT_EQ(eeprom->BlockWrite(0x02, 0x00, &count, &data.value), S_OK);
    EXPECT_EQ(Bus(Port1()), "S A0 A 02 A 00 A 11 A 22 A 33 A 44 A P");
    for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(Memory().peek(0x0200 + i), 0x11 * (i + 1));
    EXPECT_EQ(count, 4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockWriteShapes,
                         ::testing::Values("bytes", "variants", "byref array of bytes", "byref array of variants",
                                           "byref variant holding bytes"));

TEST_F(EepromTest, BlockWriteSendsOnlyByteCountElements) {
    BlockData data("bytes");
    BYTE count = 2;
    ASSERT_EQ(eeprom->BlockWrite(0x03, 0x10, &count, &data.value), S_OK);
    EXPECT_EQ(Bytes(Port1()), (std::vector<uint8_t>{0xA0, 0x03, 0x10, 0x11, 0x22}));
}

// Runs on 2000, where a claim would be counted, to show that the data is checked before the port
// is claimed. Even a count of 0 does not excuse a variant without an array.
TEST_F(EepromTest, BlockWriteRejectsBadDataBeforeAnyBusActivity) {
    Detect("2000");
    struct Case {
        const char* what;
        const char* shape;  // the array's own (BlockData), or nullptr for none
        VARTYPE vt;         // what the variant says
        BYTE count;
        HRESULT expected;
    };
    const Case cases[] = {
        {"a number", nullptr, VT_I2, 1, DISP_E_TYPEMISMATCH},
        {"nothing", nullptr, VT_EMPTY, 0, DISP_E_TYPEMISMATCH},
        {"too few elements", "bytes", VT_ARRAY | VT_UI1, 5, DISP_E_BADINDEX},
        // The variant's type is not the array's: 24-byte elements would be read from a byte array.
        {"bytes named variants", "bytes", VT_ARRAY | VT_VARIANT, 4, DISP_E_TYPEMISMATCH},
        {"variants named bytes", "variants", VT_ARRAY | VT_UI1, 4, DISP_E_TYPEMISMATCH},
        {"an array that tells no type", "untyped", VT_ARRAY | VT_UI1, 4, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        // The "untyped" case also starts from a byte array; just its descriptor is changed below.
        BlockData array(c.shape && std::string(c.shape) == "variants" ? "variants" : "bytes");
        // The copy shares its data with the original, which stays the owner, so it must not be
        // destroyed. Replacing the feature flags drops the one that says an element type is
        // recorded, and the engine then cannot confirm the type named by the variant.
        SAFEARRAY untyped = *array.array;  // the same bytes, as a caller-built descriptor
        untyped.fFeatures = FADF_STATIC;
        VARIANT value;
        VariantInit(&value);
        value.vt = c.vt;
        if (!c.shape)
            value.iVal = 7;
        else
            value.parray = std::string(c.shape) == "untyped" ? &untyped : array.array;
        BYTE count = c.count;
        EXPECT_EQ(eeprom->BlockWrite(0x00, 0x00, &count, &value), c.expected) << c.what;
        EXPECT_TRUE(Port1().trace().entries.empty()) << c.what;
        EXPECT_EQ(Port1().claimStats().claims, 0) << c.what;
    }
}

// The numbers arrive as 16-bit integers, the way a script passes them, and Invoke has to turn them
// into the bytes the method takes. Three elements go to 0x0400 through 0x0402, so the last cell
// holds 0x33.
TEST_F(EepromTest, BlockWriteByName) {
    BlockData data("variants");
    // HighByte, LowByte, ByteCount, Data
    ASSERT_EQ(CallByName(eeprom.get(), u"BlockWrite", DISPATCH_METHOD, {Short(0x04), Short(0x00), Short(3), data.value},
                         nullptr),
              S_OK);
    EXPECT_EQ(Memory().peek(0x0402), 0x33);
    VARIANT noData;
    VariantInit(&noData);
    noData.vt = VT_BSTR;
    // A null string is a valid empty BSTR, and it must be refused by its type.
    noData.bstrVal = nullptr;
    EXPECT_EQ(
        CallByName(eeprom.get(), u"BlockWrite", DISPATCH_METHOD, {Short(0x04), Short(0x00), Short(3), noData}, nullptr),
        DISP_E_TYPEMISMATCH);
}

}  // namespace
