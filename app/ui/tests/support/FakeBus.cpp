/*
 * Implements the bus library's interfaces on top of the plain fields of one FakeBus. The root
 * hands out the printer port and the SMBus, and the printer port hands out the protocol object;
 * setters store into the FakeBus that all of them refer to. A read on either path first records a
 * probe, then returns the scripted failure or the scripted answer. Calls outside this small set
 * return E_NOTIMPL, and the objects live in one block owned by the FakeBus.
 */
#include "FakeBus.h"

#include <memory>

namespace {

// IUnknown and IDispatch of an object whose lifetime the FakeBus owns.
template <class I>
struct Unknown : I {
    // Answers each interface id with this same object and leaves the count alone, as AddRef does.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    // The count is a constant, so Release never deletes and pointers may be dropped in any order.
    // In return, no pointer may be used once the FakeBus is gone.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// Completes a declaration with override and a body, so the compiler still checks each signature
// against the interface. The caller gets a failure code and its output argument stays untouched.
#define NI \
    override { return E_NOTIMPL; }

}  // namespace

// The SMBus path has neither port index nor polarity, so its probes carry -1 and false in those
// places.
struct FakeBus::Smbus : Unknown<_SMBus> {
    FakeBus& bus;
    explicit Smbus(FakeBus& b) : bus(b) {}
    HRESULT PortWrite(BYTE, BYTE, BYTE) NI;
    HRESULT PortRead(BYTE device, BYTE reg, BYTE* result) override {
        // Recorded before the failure check, so a read that is made to fail still counts as a
        // probe. On failure *result is not written.
        bus.smbusProbes.push_back({-1, false, device, reg});
        if (FAILED(bus.readFailure)) return bus.readFailure;
        *result = bus.smbusAnswer(device);
        return S_OK;
    }
    HRESULT put_SMBusBaseAddress(LONG v) override {
        bus.base = v;
        return S_OK;
    }
    HRESULT get_SMBusBaseAddress(LONG* v) override {
        *v = bus.base;
        return S_OK;
    }
    // Kept apart from protocolDevice, so that a test can tell which of the two paths was given the
    // address.
    HRESULT put_DeviceAddress(BYTE v) override {
        bus.smbusDevice = v;
        return S_OK;
    }
    HRESULT get_DeviceAddress(BYTE* v) override {
        *v = bus.smbusDevice;
        return S_OK;
    }
    HRESULT put_FrameDelay(float) NI;
    HRESULT get_FrameDelay(float*) NI;
};

// PortRead receives only device and register; the port and the polarity come from bus.index and
// bus.inverted. A caller therefore has to select both before reading, and the probe shows what was
// in force at that moment.
struct FakeBus::Protocol : Unknown<_SMBusProtocall> {
    FakeBus& bus;
    explicit Protocol(FakeBus& b) : bus(b) {}
    HRESULT put_Delay(float) NI;
    HRESULT get_Delay(float*) NI;
    HRESULT put_RepeatedStart(VARIANT_BOOL) NI;
    HRESULT get_RepeatedStart(VARIANT_BOOL*) NI;
    HRESULT Portin(SHORT, BYTE*) NI;
    HRESULT Portout(SHORT, BYTE) NI;
    HRESULT put_AddressPointer(BYTE) NI;
    HRESULT get_AddressPointer(BYTE*) NI;
    // Accepted but not kept: the caller sees success, and neither the probes nor the answers
    // depend on the value.
    HRESULT put_BitsToStayHigh(BYTE) override { return S_OK; }
    HRESULT get_BitsToStayHigh(BYTE*) NI;
    HRESULT put_TotalSpeed(SHORT) NI;
    HRESULT get_TotalSpeed(SHORT*) NI;
    HRESULT put_ThereWasNoAck(VARIANT_BOOL) NI;
    HRESULT get_ThereWasNoAck(VARIANT_BOOL*) NI;
    HRESULT put_PortAddress(SHORT) NI;
    // Turns the selected index into its base address, for example index 0 into 0x378 with the
    // default script. It needs at least one scripted port, because at() throws on an empty list.
    HRESULT get_PortAddress(SHORT* v) override {
        *v = bus.ports.at(bus.index);
        return S_OK;
    }
    HRESULT put_DeviceAddress(BYTE v) override {
        bus.protocolDevice = v;
        return S_OK;
    }
    HRESULT get_DeviceAddress(BYTE* v) override {
        *v = bus.protocolDevice;
        return S_OK;
    }
    // Stores any nonzero value as VARIANT_TRUE, which is -1, so a caller passing 1 still reads
    // back a value that compares equal to VARIANT_TRUE.
    HRESULT put_DataInverted(VARIANT_BOOL v) override {
        bus.inverted = v ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_DataInverted(VARIANT_BOOL* v) override {
        *v = bus.inverted;
        return S_OK;
    }
    HRESULT put_CheckForAck(VARIANT_BOOL) NI;
    HRESULT get_CheckForAck(VARIANT_BOOL*) NI;
    HRESULT put_OrBits(BYTE) NI;
    HRESULT get_OrBits(BYTE*) NI;
    HRESULT Ack() NI;
    HRESULT PortRead(BYTE device, BYTE reg, BYTE* result) override {
        // Holds the index into ports, not the base address, and polarity as a plain bool, matching
        // the arguments given to printerAnswer.
        bus.printerProbes.push_back({bus.index, bus.inverted != 0, device, reg});
        if (FAILED(bus.readFailure)) return bus.readFailure;
        *result = bus.printerAnswer(bus.index, bus.inverted != 0, device);
        return S_OK;
    }
    HRESULT NAck() NI;
    HRESULT PortWrite(BYTE, BYTE*, BYTE*) NI;
    HRESULT PreStart() NI;
    HRESULT ReadData(BYTE*) NI;
    HRESULT StartBit() NI;
    HRESULT StopBit() NI;
    HRESULT WriteData(BYTE*) NI;
    HRESULT Detect(SHORT, SHORT*) NI;
    HRESULT put_RelativeDelayOn(VARIANT_BOOL) NI;
    HRESULT get_RelativeDelayOn(VARIANT_BOOL*) NI;
    HRESULT put_FrameDelay(float) NI;
    HRESULT get_FrameDelay(float*) NI;
};

// Holds the same protocol object that it hands out, so the address read here and the one read
// there cannot differ.
struct FakeBus::Printer : Unknown<_PrinterPort> {
    FakeBus& bus;
    Protocol& protocol;
    Printer(FakeBus& b, Protocol& p) : bus(b), protocol(p) {}
    HRESULT get_EEPROM(_EEPROM**) NI;
    HRESULT putref_EEPROM(_EEPROM*) NI;
    HRESULT put_DeviceAddress(BYTE) NI;
    HRESULT get_DeviceAddress(BYTE*) NI;
    HRESULT put_DataInverted(VARIANT_BOOL) NI;
    HRESULT get_DataInverted(VARIANT_BOOL*) NI;
    HRESULT put_PortAddress(SHORT) NI;
    HRESULT get_PortAddress(SHORT* v) override { return protocol.get_PortAddress(v); }
    // Lends the pointer without AddRef, which would change nothing because the count is constant.
    HRESULT get_SMBusProtocall(_SMBusProtocall** v) override {
        *v = &protocol;
        return S_OK;
    }
    HRESULT putref_SMBusProtocall(_SMBusProtocall*) NI;
    HRESULT get_DataPort(_DataPort**) NI;
    HRESULT putref_DataPort(_DataPort*) NI;
    HRESULT get_StatusPort(_StatusPort**) NI;
    HRESULT putref_StatusPort(_StatusPort*) NI;
    HRESULT get_ControlPort(_ControlPort**) NI;
    HRESULT putref_ControlPort(_ControlPort*) NI;
    HRESULT get_PrinterPortsDetected(BYTE* v) override {
        *v = static_cast<BYTE>(bus.ports.size());
        return S_OK;
    }
    // Refuses an index past the list and keeps the earlier selection: with one port, 0 is accepted
    // and 1 fails. With an empty list even 0 fails.
    HRESULT put_PortAddressIndex(BYTE v) override {
        if (v >= bus.ports.size()) return E_INVALIDARG;
        bus.index = v;
        return S_OK;
    }
    HRESULT get_PortAddressIndex(BYTE* v) override {
        *v = bus.index;
        return S_OK;
    }
};

struct FakeBus::Root : Unknown<_ZunarComPort> {
    FakeBus& bus;
    Printer& printer;
    Smbus& smbus;
    Root(FakeBus& b, Printer& p, Smbus& s) : bus(b), printer(p), smbus(s) {}
    HRESULT get_PrinterPort(_PrinterPort** v) override {
        *v = &printer;
        return S_OK;
    }
    HRESULT putref_PrinterPort(_PrinterPort*) NI;
    HRESULT get_USB(_USB**) NI;
    HRESULT putref_USB(_USB*) NI;
    HRESULT get_SMBus(_SMBus** v) override {
        *v = &smbus;
        return S_OK;
    }
    HRESULT putref_SMBus(_SMBus*) NI;
    // Stored without a check; portType starts at -1, so a test can see whether it was ever set.
    HRESULT put_PortType(SHORT v) override {
        bus.portType = v;
        return S_OK;
    }
    HRESULT get_PortType(SHORT* v) override {
        *v = bus.portType;
        return S_OK;
    }
};

// Members are built in the order of declaration. The protocol stands before the printer and both
// before the root, so each reference binds to an object that already exists; keep that order.
struct FakeBus::Objects {
    Smbus smbus;
    Protocol protocol;
    Printer printer;
    Root root;
    explicit Objects(FakeBus& b) : smbus(b), protocol(b), printer(b, protocol), root(b, printer, smbus) {}
};

// The objects keep references to this FakeBus, which is why it cannot be copied. The shared_ptr
// picks up its deleter here, where Objects is complete, so the header can do with a forward
// declaration.
FakeBus::FakeBus() : objects_(std::make_shared<Objects>(*this)) {}

// The returned pointer owns nothing: its Release on the root has no effect, and the FakeBus must
// outlive it.
com::Ptr<_ZunarComPort> FakeBus::root() { return com::Ptr<_ZunarComPort>::attach(&objects_->root); }
