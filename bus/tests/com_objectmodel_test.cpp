// The object tree of ZunarCOMPort01 as a client sees it: creation through CoCreateInstance,
// children reached through properties, register objects, USB, registration.
#include "com_support.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace bustest;

namespace {

// ---- The tree ---------------------------------------------------------------------------------

TEST_F(BusCom, PropertyReadsReturnTheSameChildrenEveryTime) {
    Create();
    // The first pointer stays held while the property is read again. A getter that made a new
    // object each time would therefore have to return a different address, so equal addresses
    // prove it is the same child.
    auto printer = Printer();
    ASSERT_TRUE(printer);
    EXPECT_EQ(Printer().get(), printer.get());
    auto smbus = Get(root.get(), &_ZunarComPort::get_SMBus);
    auto usb = Get(root.get(), &_ZunarComPort::get_USB);
    ASSERT_TRUE(smbus);
    ASSERT_TRUE(usb);
    EXPECT_EQ(Get(root.get(), &_ZunarComPort::get_SMBus).get(), smbus.get());
    EXPECT_EQ(Get(root.get(), &_ZunarComPort::get_USB).get(), usb.get());

    auto protocol = Get(printer.get(), &_PrinterPort::get_SMBusProtocall);
    auto data = Get(printer.get(), &_PrinterPort::get_DataPort);
    auto status = Get(printer.get(), &_PrinterPort::get_StatusPort);
    auto control = Get(printer.get(), &_PrinterPort::get_ControlPort);
    auto eeprom = Get(printer.get(), &_PrinterPort::get_EEPROM);
    // The children have five different interface types, so each is cast to IUnknown to fit in one
    // list.
    for (IUnknown* child : {static_cast<IUnknown*>(protocol.get()), static_cast<IUnknown*>(data.get()),
                            static_cast<IUnknown*>(status.get()), static_cast<IUnknown*>(control.get()),
                            static_cast<IUnknown*>(eeprom.get())})
        EXPECT_NE(child, nullptr);
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_SMBusProtocall).get(), protocol.get());
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_DataPort).get(), data.get());
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_StatusPort).get(), status.get());
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_ControlPort).get(), control.get());
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_EEPROM).get(), eeprom.get());

    // The DataPort holds an EEPROM of its own.
    auto dataEeprom = Get(data.get(), &_DataPort::get_EEPROM);
    ASSERT_TRUE(dataEeprom);
    // Both EEPROM objects are alive at this point, so different addresses mean two separate
    // objects.
    EXPECT_NE(dataEeprom.get(), eeprom.get());
    EXPECT_EQ(Get(data.get(), &_DataPort::get_EEPROM).get(), dataEeprom.get());
}

// A second root supplies a second USB, because the test needs a valid replacement that differs
// from the one already held.
TEST_F(BusCom, SetByReferenceReplacesAndReleasesTheHeldChild) {
    Create();
    com::Ptr<_ZunarComPort> other;
    ASSERT_EQ(CreateRoot(other), S_OK);
    auto usb = Get(root.get(), &_ZunarComPort::get_USB);
    auto otherUsb = Get(other.get(), &_ZunarComPort::get_USB);
    ASSERT_NE(usb.get(), otherUsb.get());

    // The replacement still belongs to the other root too, so one USB now sits in two trees. A
    // child is not tied to the root that created it.
    ASSERT_EQ(root->putref_USB(otherUsb.get()), S_OK);
    EXPECT_EQ(Get(root.get(), &_ZunarComPort::get_USB).get(), otherUsb.get());
    // Only this test still holds the old USB.
    EXPECT_EQ(usb->AddRef(), 2u);
    // Undoes the AddRef used to read the count. That call returned 2, one for the local pointer
    // and one for the probe, which shows the root had let go.
    usb->Release();

    // Null is an accepted value and empties the property. The following read gives an empty
    // pointer; a USB is not created on demand.
    ASSERT_EQ(root->putref_USB(nullptr), S_OK);
    EXPECT_FALSE(Get(root.get(), &_ZunarComPort::get_USB));
}

TEST_F(BusCom, SetByReferenceRefusesAnObjectOfAnotherInterface) {
    Create();
    auto usb = Get(root.get(), &_ZunarComPort::get_USB);
    auto status = Get(Printer().get(), &_PrinterPort::get_StatusPort);
    // The call goes by name because the typed setter would not compile with a StatusPort. Passed
    // as a plain object, the wrong interface has to be refused at run time.
    EXPECT_TRUE(FAILED(CallByName(root.get(), u"USB", DISPATCH_PROPERTYPUTREF, {Object(status.get())}, nullptr)));
    // A refused assignment must leave the old child in place, not an empty property.
    EXPECT_EQ(Get(root.get(), &_ZunarComPort::get_USB).get(), usb.get());
}

TEST_F(BusCom, EmptiedPrinterPortEepromIsCreatedAfresh) {
    Create();
    auto printer = Printer();
    // Held until the end so that the new EEPROM cannot be given the address of the old one, which
    // would defeat the comparison below.
    auto first = Get(printer.get(), &_PrinterPort::get_EEPROM);
    ASSERT_EQ(printer->putref_EEPROM(nullptr), S_OK);
    // Reading the emptied property creates the replacement. The second read below returns the same
    // object, so creation happens once and the result is kept.
    auto fresh = Get(printer.get(), &_PrinterPort::get_EEPROM);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), first.get());
    EXPECT_EQ(Get(printer.get(), &_PrinterPort::get_EEPROM).get(), fresh.get());
    // The DataPort's EEPROM is not recreated.
    auto data = Get(printer.get(), &_PrinterPort::get_DataPort);
    ASSERT_EQ(data->putref_EEPROM(nullptr), S_OK);
    // Here an emptied property stays empty, unlike the EEPROM property of the PrinterPort.
    EXPECT_FALSE(Get(data.get(), &_DataPort::get_EEPROM));
}

// Records the final release of objects put into the tree.
template <class I>
class Spy : public I {
public:
    // The identifier, name and log are referred to, not copied, so they must outlive the spy. The
    // tests pass interface constants, string literals and a log declared before the spies are
    // made.
    Spy(const IID& iid, const char* name, std::vector<std::string>* log) : iid_(iid), name_(name), log_(log) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Answers for the two base interfaces and the one it stands in for, which lets the tree
        // accept it as a genuine child.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid_) {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The new count is copied first, because refs_ no longer exists once the object has
        // deleted itself.
        ULONG n = --refs_;
        if (n == 0) {
            // Logged just before deletion, so the order of the entries is the order in which final
            // references were dropped.
            log_->push_back(name_);
            delete this;
        }
        return n;
    }
    // The spies are put into the tree through typed setters, so the late-binding half of IDispatch
    // is left unimplemented.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

protected:
    // Protected, so outside code has to end a spy through Release; virtual, so that deleting
    // through this base also destroys the derived part.
    virtual ~Spy() = default;

private:
    const IID& iid_;
    const char* name_;
    std::vector<std::string>* log_;
    // Starts at one for the creator, who must release it after handing the spy over.
    ULONG refs_ = 1;
};

class UsbSpy final : public Spy<_USB> {
public:
    explicit UsbSpy(std::vector<std::string>* log) : Spy(IID__USB, "USB", log) {}
    HRESULT OpenUSBPort() override { return S_OK; }
    HRESULT CloseUSBPort() override { return S_OK; }
};

class SMBusSpy final : public Spy<_SMBus> {
public:
    explicit SMBusSpy(std::vector<std::string>* log) : Spy(IID__SMBus, "SMBus", log) {}
    // The methods of this spy report success and nothing else. Its getters do not write through
    // their pointers, which is enough for a test that watches releases and reads no values from
    // it.
    HRESULT PortWrite(BYTE, BYTE, BYTE) override { return S_OK; }
    HRESULT PortRead(BYTE, BYTE, BYTE*) override { return S_OK; }
    HRESULT put_SMBusBaseAddress(LONG) override { return S_OK; }
    HRESULT get_SMBusBaseAddress(LONG*) override { return S_OK; }
    HRESULT put_DeviceAddress(BYTE) override { return S_OK; }
    HRESULT get_DeviceAddress(BYTE*) override { return S_OK; }
    HRESULT put_FrameDelay(float) override { return S_OK; }
    HRESULT get_FrameDelay(float*) override { return S_OK; }
};

class DataPortSpy final : public Spy<_DataPort> {
public:
    explicit DataPortSpy(std::vector<std::string>* log) : Spy(IID__DataPort, "DataPort", log) {}
    HRESULT get_EEPROM(_EEPROM**) override { return S_OK; }
    HRESULT putref_EEPROM(_EEPROM*) override { return S_OK; }
    HRESULT put_Value(BYTE) override { return S_OK; }
    HRESULT get_Value(BYTE*) override { return S_OK; }
};

// One template covers both the status and the control register, since each interface adds just the
// Value pair to IDispatch.
template <class I>
class ValueSpy final : public Spy<I> {
public:
    ValueSpy(const IID& iid, const char* name, std::vector<std::string>* log) : Spy<I>(iid, name, log) {}
    HRESULT put_Value(BYTE) override { return S_OK; }
    HRESULT get_Value(BYTE*) override { return S_OK; }
};

// Puts a logging spy into five child slots, drops the root and compares the order of final
// releases. The PrinterPort itself is not replaced, so its own teardown order is covered along
// with that of the root.
TEST_F(BusCom, ReleasingTheRootReleasesChildrenInOrder) {
    Create();
    std::vector<std::string> log;
    // The setter takes a reference for the tree, raising the count from 1 to 2, and the Release
    // below brings it back to 1. After that, the spy dies exactly when the tree lets go of it.
    auto hand = [&](auto* spy, auto putref) {
        EXPECT_EQ(putref(spy), S_OK);
        spy->Release();  // the tree holds the only reference now
    };
    {
        // Scoped so that this pointer is gone before the root is dropped. If it were still held,
        // the PrinterPort would survive the root and its three spies would be absent from the log.
        auto printer = Printer();
        hand(new ValueSpy<_ControlPort>(IID__ControlPort, "ControlPort", &log),
             [&](_ControlPort* p) { return printer->putref_ControlPort(p); });
        hand(new ValueSpy<_StatusPort>(IID__StatusPort, "StatusPort", &log),
             [&](_StatusPort* p) { return printer->putref_StatusPort(p); });
        hand(new DataPortSpy(&log), [&](_DataPort* p) { return printer->putref_DataPort(p); });
    }
    hand(new SMBusSpy(&log), [&](_SMBus* p) { return root->putref_SMBus(p); });
    hand(new UsbSpy(&log), [&](_USB* p) { return root->putref_USB(p); });
    // Guards against a spy that died while being handed over, which would put an early entry in
    // the log.
    ASSERT_TRUE(log.empty());
    root.reset();
    // USB and SMBus come first because the root's destructor resets them before the PrinterPort,
    // which then releases its three register objects.
    EXPECT_EQ(log, (std::vector<std::string>{"USB", "SMBus", "DataPort", "StatusPort", "ControlPort"}));
}

TEST_F(BusCom, PortTypeIsStored) {
    Create();
    // Starts at -1 so that reading 0 proves the getter wrote the default.
    SHORT type = -1;
    ASSERT_EQ(root->get_PortType(&type), S_OK);
    EXPECT_EQ(type, 0);
    ASSERT_EQ(root->put_PortType(1), S_OK);
    ASSERT_EQ(root->get_PortType(&type), S_OK);
    EXPECT_EQ(type, 1);
}

// ---- PrinterPort --------------------------------------------------------------------------------

TEST_F(BusCom, PrinterPortsDetectedIsAskedAfreshWhilePortCountKeepsTheOldCount) {
    Create();
    auto printer = Printer();
    // Added after the root was created, so the count taken at that time is still two while the
    // machine now has three ports.
    hwsim::machine().addPort(0x3BC);
    BYTE detected = 0;
    ASSERT_EQ(printer->get_PrinterPortsDetected(&detected), S_OK);
    EXPECT_EQ(detected, 3);

    // The third port lies beyond the count of the last detection: the index alone is stored.
    ASSERT_EQ(printer->put_PortAddressIndex(2), S_OK);
    SHORT address = 0;
    ASSERT_EQ(printer->get_PortAddress(&address), S_OK);
    EXPECT_EQ(address, 0x378);

    // Writing PortAddress refreshes the count, and the kit is asked for the address afresh.
    ASSERT_EQ(printer->put_PortAddress(0x3BC), S_OK);
    ASSERT_EQ(printer->get_PortAddress(&address), S_OK);
    EXPECT_EQ(address, 0x3BC);
    BYTE index = 0;
    ASSERT_EQ(printer->get_PortAddressIndex(&index), S_OK);
    EXPECT_EQ(index, 2);
}

TEST_F(BusCom, PortAddressIndexOneOnAOnePortMachineLeavesPortAddress) {
    // The port has to go before the root is created, so that detection counts a single port.
    hwsim::machine().removePort(0x278);
    Create();
    auto printer = Printer();
    ASSERT_EQ(printer->put_PortAddressIndex(1), S_OK);
    BYTE index = 0;
    SHORT address = 0;
    ASSERT_EQ(printer->get_PortAddressIndex(&index), S_OK);
    ASSERT_EQ(printer->get_PortAddress(&address), S_OK);
    // The index reads back as 1 although the one port present has index 0, so index and address
    // can disagree after such a write.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(address, 0x378);
}

TEST_F(BusCom, PortAddressIndexSelectsADetectedPort) {
    Create();
    auto printer = Printer();
    ASSERT_EQ(printer->put_PortAddressIndex(1), S_OK);
    SHORT address = 0;
    ASSERT_EQ(printer->get_PortAddress(&address), S_OK);
    // Index 0 is the port at 0x378 and index 1 the one at 0x278.
    EXPECT_EQ(address, 0x278);
}

TEST_F(BusCom, PortAddressWithoutAMatchKeepsTheSelection) {
    Create();
    auto printer = Printer();
    ASSERT_EQ(printer->put_PortAddress(0x278), S_OK);
    // This machine has no port at 0x3BC. The write still returns S_OK, so a caller learns that
    // nothing matched only by reading the address back.
    ASSERT_EQ(printer->put_PortAddress(0x3BC), S_OK);
    SHORT address = 0;
    BYTE index = 0;
    ASSERT_EQ(printer->get_PortAddress(&address), S_OK);
    ASSERT_EQ(printer->get_PortAddressIndex(&index), S_OK);
    // The address of the indexed port (PortAddressIndex + 1 asked of the kit) stays selected.
    EXPECT_EQ(address, 0x278);
    EXPECT_EQ(index, 1);
}

// Values written on the PrinterPort are read back through its SMBusProtocall child, which shows
// that both objects see the same state.
TEST_F(BusCom, DeviceAddressAndDataInvertedAreSharedWithTheMaster) {
    Create();
    auto printer = Printer();
    auto protocol = Get(printer.get(), &_PrinterPort::get_SMBusProtocall);
    ASSERT_EQ(printer->put_DeviceAddress(0x5A), S_OK);
    BYTE device = 0;
    ASSERT_EQ(protocol->get_DeviceAddress(&device), S_OK);
    EXPECT_EQ(device, 0x5A);

    struct Case {
        VARIANT_BOOL written;
        VARIANT_BOOL read;
    };
    // Whatever is written, one of the two standard values comes back: 1 reads as VARIANT_TRUE,
    // which is -1. The value 0x100 is not zero but its low byte is, and it reads as false.
    for (Case c : {Case{VARIANT_TRUE, VARIANT_TRUE}, Case{VARIANT_FALSE, VARIANT_FALSE}, Case{1, VARIANT_TRUE},
                   Case{0x100, VARIANT_FALSE}}) {
        ASSERT_EQ(printer->put_DataInverted(c.written), S_OK);
        // Neither standard boolean equals 7, so a getter that left its output untouched would be
        // noticed.
        VARIANT_BOOL viaPrinter = 7, viaMaster = 7;
        ASSERT_EQ(printer->get_DataInverted(&viaPrinter), S_OK);
        ASSERT_EQ(protocol->get_DataInverted(&viaMaster), S_OK);
        EXPECT_EQ(viaPrinter, c.read) << c.written;
        EXPECT_EQ(viaMaster, c.read) << c.written;
    }
}

// ---- Register objects ---------------------------------------------------------------------------

struct Registers {
    // These pointers own their objects, so the registers stay usable after the temporary
    // PrinterPort pointer passed to RegistersOf has gone.
    com::Ptr<_DataPort> data;
    com::Ptr<_StatusPort> status;
    com::Ptr<_ControlPort> control;
};

Registers RegistersOf(_PrinterPort* printer) {
    return {Get(printer, &_PrinterPort::get_DataPort), Get(printer, &_PrinterPort::get_StatusPort),
            Get(printer, &_PrinterPort::get_ControlPort)};
}

TEST_F(BusCom, RegisterObjectsReachTheSelectedPortsRegisters) {
    Create();
    auto regs = RegistersOf(Printer().get());
    auto& port = hwsim::machine().port(0);

    ASSERT_EQ(regs.data->put_Value(0x5A), S_OK);
    // Checked on the simulated port itself, so a value merely remembered by the register object
    // would not pass.
    EXPECT_EQ(port.data(), 0x5A);
    BYTE value = 0;
    ASSERT_EQ(regs.data->get_Value(&value), S_OK);
    EXPECT_EQ(value, 0x5A);

    ASSERT_EQ(regs.control->put_Value(0x0C), S_OK);
    // Offset 2 from the base address is the control register.
    EXPECT_EQ(port.in(2), 0x0C);
    ASSERT_EQ(regs.control->get_Value(&value), S_OK);
    EXPECT_EQ(value, 0x0C);

    // SDA is read back, inverted, on status bit 4 at base + 1: on the inverted board data bit 1
    // pulls SDA low.
    for (BYTE drive : {BYTE{0x02}, BYTE{0x00}}) {
        ASSERT_EQ(regs.data->put_Value(drive), S_OK);
        ASSERT_EQ(regs.status->get_Value(&value), S_OK);
        EXPECT_EQ(value, port.status());
        // Driving 0x02 pulls SDA low and the inverted bit reads 1, giving 0x10. Driving 0x00 lets
        // SDA rise and gives 0x00.
        EXPECT_EQ(value & 0x10, drive ? 0x10 : 0x00);
    }
}

TEST_F(BusCom, RegisterObjectsFollowTheSelection) {
    Create();
    auto printer = Printer();
    // Index 1 selects the second simulated port, so the write below must land there and leave the
    // first port alone.
    ASSERT_EQ(printer->put_PortAddressIndex(1), S_OK);
    auto regs = RegistersOf(printer.get());
    ASSERT_EQ(regs.data->put_Value(0x81), S_OK);
    EXPECT_EQ(hwsim::machine().port(1).data(), 0x81);
    EXPECT_NE(hwsim::machine().port(0).data(), 0x81);
}

TEST_F(BusCom, EachRegisterAccessClaimsAndReleasesOnce) {
    // Set before Create, because creating the PrinterPort runs detection on whichever version is
    // emulated at that moment.
    UseWindows("2000");
    Create();
    auto regs = RegistersOf(Printer().get());
    auto& port = hwsim::machine().port(0);
    // Clears claims made during creation, so the counts below belong to the three register
    // accesses alone.
    port.clearClaimStats();
    BYTE value = 0;
    ASSERT_EQ(regs.data->put_Value(0x01), S_OK);
    ASSERT_EQ(regs.status->get_Value(&value), S_OK);
    ASSERT_EQ(regs.control->get_Value(&value), S_OK);
    // One write and two reads make three claims. Equal releases and no remaining holder show that
    // the port is not kept between accesses.
    EXPECT_EQ(port.claimStats().claims, 3);
    EXPECT_EQ(port.claimStats().releases, 3);
    EXPECT_EQ(port.holder(), hwsim::Port::Holder::None);
}

TEST_F(BusCom, RegisterAccessWithoutThePortReadsZeroAndDropsTheWrite) {
    UseWindows("2000");
    Create();
    auto regs = RegistersOf(Printer().get());
    auto& port = hwsim::machine().port(0);
    // Leaves a known value in the register while the port is still free, for comparison at the
    // end.
    ASSERT_EQ(regs.control->put_Value(0x04), S_OK);
    port.setHeldByOther(true);
    port.clearClaimStats();
    // The call returns S_OK even though the port cannot be claimed, so the result code does not
    // tell the caller that the write was lost.
    ASSERT_EQ(regs.control->put_Value(0x08), S_OK);
    // Preset to a nonzero value so that the zero read below must have been written by the getter.
    BYTE value = 0xEE;
    ASSERT_EQ(regs.control->get_Value(&value), S_OK);
    EXPECT_EQ(value, 0);
    // A failed claim must not be followed by a release, since the port belongs to someone else.
    EXPECT_EQ(port.claimStats().releases, 0);
    port.setHeldByOther(false);
    // The register still holds 0x04 from before; the 0x08 never reached it.
    EXPECT_EQ(port.in(2), 0x04);
}

TEST_F(BusCom, RegisterAccessWithNoPortAtAll) {
    // Emptied before creation: finding no port is not an error, and the whole tree is still built.
    hwsim::machine().clear();
    Create();
    auto regs = RegistersOf(Printer().get());
    BYTE detected = 9;
    ASSERT_EQ(Printer()->get_PrinterPortsDetected(&detected), S_OK);
    EXPECT_EQ(detected, 0);
    // With no port to reach, the write is accepted and has no effect, and the status read below
    // gives zero.
    ASSERT_EQ(regs.data->put_Value(0x03), S_OK);
    BYTE value = 0xEE;
    ASSERT_EQ(regs.status->get_Value(&value), S_OK);
    EXPECT_EQ(value, 0);
}

// ---- USB ----------------------------------------------------------------------------------------

TEST_F(BusCom, UsbOperationsSucceedAndDoNothing) {
    Create();
    auto usb = Get(root.get(), &_ZunarComPort::get_USB);
    // Drops the traffic recorded while the tree was created, so that any entry left would come
    // from the USB calls.
    hwsim::machine().port(0).clearTrace();
    EXPECT_EQ(usb->OpenUSBPort(), S_OK);
    EXPECT_EQ(usb->CloseUSBPort(), S_OK);
    EXPECT_TRUE(hwsim::machine().port(0).trace().entries.empty());
}

// ---- The serial EEPROM through the tree ---------------------------------------------------------

TEST_F(BusCom, EepromByteWrittenAndReadBackThroughBothEngines) {
    Create();
    auto printer = Printer();
    ASSERT_EQ(printer->put_DeviceAddress(0xA0), S_OK);
    auto* model = hwsim::machine().port(0).eeprom();
    ASSERT_NE(model, nullptr);
    auto viaPrinter = Get(printer.get(), &_PrinterPort::get_EEPROM);
    // A different object from the one above. Writing through one and reading through the other
    // shows that both reach the same simulated chip.
    auto viaData = Get(Get(printer.get(), &_PrinterPort::get_DataPort).get(), &_DataPort::get_EEPROM);
    // The first two arguments are the high and low address bytes, so 0x01 and 0x23 address 0x0123.
    ASSERT_EQ(viaPrinter->WriteByte(0x01, 0x23, 0x5A), S_OK);
    EXPECT_EQ(model->peek(0x0123), 0x5A);
    BYTE value = 0;
    ASSERT_EQ(viaData->ReadByte(0x01, 0x23, &value), S_OK);
    EXPECT_EQ(value, 0x5A);
}

TEST_F(BusCom, EepromBlockWriteOfFourBytesIsStored) {
    Create();
    auto printer = Printer();
    ASSERT_EQ(printer->put_DeviceAddress(0xA0), S_OK);
    auto eeprom = Get(printer.get(), &_PrinterPort::get_EEPROM);
    // Six bytes are supplied but the count below is 4, so the test can tell whether the count or
    // the array size limits the write.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 6);
    ASSERT_NE(bytes, nullptr);
    const BYTE values[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // The const_cast is needed because SafeArrayPutElement takes a non-const pointer, although it
    // just copies the element.
    for (LONG i = 0; i < 6; ++i) ASSERT_EQ(SafeArrayPutElement(bytes, &i, const_cast<BYTE*>(&values[i])), S_OK);
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_ARRAY | VT_UI1;
    data.parray = bytes;
    BYTE count = 4;
    ASSERT_EQ(eeprom->BlockWrite(0x01, 0x00, &count, &data), S_OK);
    // The variant owns the array since it was stored in parray, so this call frees it and no
    // separate destroy is needed.
    VariantClear(&data);
    auto* model = hwsim::machine().port(0).eeprom();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model->peek(static_cast<uint16_t>(0x0100 + i)), values[i]) << i;
    // The fifth byte, 0x55, was not written: its cell still holds 0xFF.
    EXPECT_EQ(model->peek(0x0104), 0xFF);
}

// ---- Late binding -------------------------------------------------------------------------------

TEST_F(BusCom, OneMemberByNameOnEveryInterface) {
    Create();
    auto printer = Printer();
    auto data = Get(printer.get(), &_PrinterPort::get_DataPort);
    VARIANT r;

    ASSERT_EQ(CallByName(root.get(), u"PortType", DISPATCH_PROPERTYPUT, {Short(1)}, nullptr), S_OK);
    // Written in lower case on purpose, because name lookup ignores case.
    ASSERT_EQ(CallByName(root.get(), u"porttype", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I2);
    EXPECT_EQ(r.iVal, 1);

    ASSERT_EQ(CallByName(root.get(), u"PrinterPort", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(static_cast<void*>(r.pdispVal), static_cast<void*>(printer.get()));
    // An object result carries a reference that must be released here. The other results in this
    // test are plain numbers and need no clearing.
    VariantClear(&r);

    ASSERT_EQ(CallByName(printer.get(), u"PrinterPortsDetected", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_UI1);
    EXPECT_EQ(r.bVal, 2);

    auto protocol = Get(printer.get(), &_PrinterPort::get_SMBusProtocall);
    // Just the two inputs are passed. The byte that the typed method returns through its last
    // pointer arrives in r instead.
    ASSERT_EQ(CallByName(protocol.get(), u"PortRead", DISPATCH_METHOD, {Byte(0x5C), Byte(0x3E)}, &r), S_OK);
    EXPECT_EQ(r.bVal, 0x41);

    auto smbus = Get(root.get(), &_ZunarComPort::get_SMBus);
    ASSERT_EQ(CallByName(smbus.get(), u"PortRead", DISPATCH_METHOD, {Byte(0x2D), Byte(0x3E)}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_UI1);
    EXPECT_EQ(r.bVal, 0x41);

    ASSERT_EQ(printer->put_DeviceAddress(0xA0), S_OK);
    // Placed straight into the chip at 0x0042, so the read below by bytes 0x00 and 0x42 depends on
    // no earlier bus write.
    hwsim::machine().port(0).eeprom()->poke(0x0042, 0x99);
    auto eeprom = Get(printer.get(), &_PrinterPort::get_EEPROM);
    ASSERT_EQ(CallByName(eeprom.get(), u"ReadByte", DISPATCH_METHOD, {Byte(0x00), Byte(0x42)}, &r), S_OK);
    EXPECT_EQ(r.bVal, 0x99);

    ASSERT_EQ(CallByName(data.get(), u"Value", DISPATCH_PROPERTYPUT, {Byte(0x02)}, nullptr), S_OK);
    EXPECT_EQ(hwsim::machine().port(0).data(), 0x02);

    auto status = Get(printer.get(), &_PrinterPort::get_StatusPort);
    ASSERT_EQ(CallByName(status.get(), u"Value", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.bVal, hwsim::machine().port(0).status());

    auto control = Get(printer.get(), &_PrinterPort::get_ControlPort);
    ASSERT_EQ(CallByName(control.get(), u"Value", DISPATCH_PROPERTYPUT, {Byte(0x0A)}, nullptr), S_OK);
    EXPECT_EQ(hwsim::machine().port(0).in(2), 0x0A);

    auto usb = Get(root.get(), &_ZunarComPort::get_USB);
    EXPECT_EQ(CallByName(usb.get(), u"CloseUSBPort", DISPATCH_METHOD, {}, nullptr), S_OK);
    // An unknown name fails at lookup, before any member is called.
    EXPECT_EQ(CallByName(usb.get(), u"NoSuchMember", DISPATCH_METHOD, {}, nullptr), DISP_E_UNKNOWNNAME);
}

// ---- Creation failures (each in a process of its own, where nothing is loaded yet) --------------

class BusComFresh : public BusCom {
protected:
    // The threadsafe style runs the test program again for each death test. A plain fork would
    // inherit libraries the parent had already loaded, and blocking them would then come too late.
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Blocking and creation both happen in the child process, so the parent keeps its libraries. The
// child exits with 0 only if creation failed and the pointer stayed empty.
TEST_F(BusComFresh, RootCreationFailsWithoutTheKit) {
    EXPECT_EXIT(
        {
            winapi_SetLibraryBlocked("parport2k", 1);
            com::Ptr<_ZunarComPort> r;
            HRESULT hr = CreateRoot(r);
            std::exit(FAILED(hr) && !r ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The root returns the first failure among its children and hands out no object, so both the
// result code and the pointer are checked.
TEST_F(BusComFresh, RootCreationFailsWithoutTheHostControllerLibraryOn98) {
    EXPECT_EXIT(
        {
            winapi_SetLibraryBlocked("smbus", 1);
            com::Ptr<_ZunarComPort> r;
            HRESULT hr = CreateRoot(r);
            std::exit(FAILED(hr) && !r ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Registration -------------------------------------------------------------------------------

std::string DefaultValue(const std::string& key) {
    HKEY k = nullptr;
    // Two markers keep the failures apart: this one for a key that cannot be opened, the one at
    // the end for a key whose default value cannot be read.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k) != ERROR_SUCCESS) return "<missing>";
    char buffer[512] = {};
    // One byte is held back so that the zero-filled buffer stays terminated even if the stored
    // text lacks its own terminator.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    // A null value name asks for the key's default value.
    LONG rc = RegQueryValueExA(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

// The text form with braces is 38 characters, plus a terminator, which fits in 40. The copy takes
// exactly 38 and so leaves the terminator out; narrowing loses nothing, as the characters are
// plain ASCII.
std::string GuidText(REFGUID g) {
    OLECHAR text[40] = {};
    StringFromGUID2(g, text, 40);
    return std::string(text, text + 38);
}

TEST_F(BusCom, RegistrationWritesEveryClassInterfaceAndTheTypeLibrary) {
    struct Entry {
        const CLSID& clsid;
        const IID& iid;
        const char* name;
    };
    const Entry entries[] = {
        {CLSID_ZunarComPort, IID__ZunarComPort, "ZunarComPort"},
        {CLSID_PrinterPort, IID__PrinterPort, "PrinterPort"},
        {CLSID_SMBusProtocall, IID__SMBusProtocall, "SMBusProtocall"},
        {CLSID_SMBus, IID__SMBus, "SMBus"},
        {CLSID_EEPROM, IID__EEPROM, "EEPROM"},
        {CLSID_DataPort, IID__DataPort, "DataPort"},
        {CLSID_StatusPort, IID__StatusPort, "StatusPort"},
        {CLSID_ControlPort, IID__ControlPort, "ControlPort"},
        {CLSID_USB, IID__USB, "USB"},
    };
    char real[4096];
    // Both paths are resolved before comparing, since the registered path may name the same
    // library through a link or a relative form.
    ASSERT_NE(realpath(ServerPath().c_str(), real), nullptr);
    for (const Entry& e : entries) {
        const std::string clsid = GuidText(e.clsid);
        char buffer[4096];
        const std::string server = DefaultValue("CLSID\\" + clsid + "\\InprocServer32");
        ASSERT_NE(realpath(server.c_str(), buffer), nullptr) << e.name << ": " << server;
        EXPECT_STREQ(buffer, real) << e.name;
        EXPECT_EQ(DefaultValue("Interface\\" + GuidText(e.iid)), std::string("_") + e.name);
        // Widened character by character, which is correct because the class names are ASCII.
        const std::u16string progId = u"ZunarCOMPort01." + std::u16string(e.name, e.name + std::strlen(e.name));
        CLSID found{};
        ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &found), S_OK) << e.name;
        EXPECT_TRUE(found == e.clsid) << e.name;
    }
    EXPECT_EQ(DefaultValue("TypeLib\\" + GuidText(LIBID_ZunarCom) + "\\2.1"), "ZunarCom");
}

TEST_F(BusCom, UnregisteringRemovesTheClasses) {
    // With RTLD_NOLOAD this yields a handle only if the server is already in the process, so the
    // functions below belong to the copy in use. It also adds a reference, which dlclose gives
    // back at the end.
    void* server = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(server, nullptr);
    auto unreg = reinterpret_cast<PFN_DllUnregisterServer>(dlsym(server, "DllUnregisterServer"));
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(server, "DllRegisterServer"));
    auto getClass = reinterpret_cast<PFN_DllGetClassObject>(dlsym(server, "DllGetClassObject"));
    ASSERT_TRUE(unreg && reg && getClass);

    ASSERT_EQ(unreg(), S_OK);
    com::Ptr<_ZunarComPort> r;
    // The library is still loaded, yet creation fails, because the class is looked up in the
    // registry first.
    EXPECT_EQ(CreateRoot(r), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(DefaultValue("TypeLib\\" + GuidText(LIBID_ZunarCom) + "\\2.1"), "<missing>");
    // Registers again so that creation works for the rest of this test and for whatever runs after
    // it.
    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(CreateRoot(r), S_OK);

    com::Ptr<IClassFactory> factory;
    // A valid identifier that names the type library, not a class, so the server must refuse to
    // supply a factory for it.
    EXPECT_EQ(getClass(LIBID_ZunarCom, IID_IClassFactory, factory.putVoid()), CLASS_E_CLASSNOTAVAILABLE);
    dlclose(server);
}

TEST_F(BusCom, EveryClassIsCreatableByItsIdentifier) {
    struct Entry {
        const CLSID& clsid;
        const IID& iid;
    };
    for (const Entry& e : {Entry{CLSID_PrinterPort, IID__PrinterPort}, Entry{CLSID_SMBusProtocall, IID__SMBusProtocall},
                           Entry{CLSID_SMBus, IID__SMBus}, Entry{CLSID_EEPROM, IID__EEPROM},
                           Entry{CLSID_DataPort, IID__DataPort}, Entry{CLSID_StatusPort, IID__StatusPort},
                           Entry{CLSID_ControlPort, IID__ControlPort}, Entry{CLSID_USB, IID__USB}}) {
        com::Ptr<IDispatch> object;
        // All the interfaces requested derive from IDispatch, so one pointer type can hold any of
        // them. It is declared inside the loop, so each object is released before the next is
        // created.
        ASSERT_EQ(CoCreateInstance(e.clsid, nullptr, CLSCTX_INPROC_SERVER, e.iid, object.putVoid()), S_OK);
        EXPECT_TRUE(object);
    }
}

}  // namespace
