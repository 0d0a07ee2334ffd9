#include "core/LinkNewComPort.h"

#include "core/Declarations.h"

using namespace Declarations;

ComError::ComError(HRESULT hr, const char* what) : std::runtime_error(what), hr_(hr) {}

namespace LinkNewComPort {

// Never destroyed: the root outlives every static of the program and of the libraries.
com::Ptr<_ZunarComPort>& ComPort = *new com::Ptr<_ZunarComPort>;

namespace {

void check(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
}

// A register context value must fit a byte before it may reach the bus.
BYTE narrow(int16_t v, const char* what) {
    if (v < 0 || v > 255) throw ComError(DISP_E_OVERFLOW, what);
    return static_cast<BYTE>(v);
}

// ComPort.PrinterPort.SMBusProtocall, fetched anew; both children released by the caller's Ptr.
com::Ptr<_SMBusProtocall> protocol() {
    com::Ptr<_PrinterPort> printer;
    check(Root()->get_PrinterPort(printer.put()));
    if (!printer) throw ComError(E_POINTER);
    com::Ptr<_SMBusProtocall> smb;
    check(printer->get_SMBusProtocall(smb.put()));
    if (!smb) throw ComError(E_POINTER);
    return smb;
}

com::Ptr<_SMBus> smbus() {
    com::Ptr<_SMBus> bus;
    check(Root()->get_SMBus(bus.put()));
    if (!bus) throw ComError(E_POINTER);
    return bus;
}

void selectPrinterPort() { check(protocol()->put_PortAddress(PrinterPortAddress)); }

}  // namespace

_ZunarComPort* Root() {
    if (!ComPort) {
        com::Ptr<_ZunarComPort> root;
        check(CoCreateInstance(CLSID_ZunarComPort, nullptr, CLSCTX_INPROC_SERVER, IID__ZunarComPort, root.putVoid()));
        if (!root) throw ComError(E_POINTER);
        ComPort = root;
    }
    return ComPort.get();
}

void ReadRegister() {
    const BYTE chip = narrow(ChipAddress, "ChipAddress outside 0..255");
    const BYTE reg = narrow(RegisterAddress, "RegisterAddress outside 0..255");
    BYTE result = 0;
    if (BusMedium == 1) {
        selectPrinterPort();
        check(protocol()->PortRead(chip, reg, &result));
    } else {
        check(smbus()->PortRead(chip, reg, &result));
    }
    ValueRead = result;
}

void WriteRegister() {
    const BYTE chip = narrow(ChipAddress, "ChipAddress outside 0..255");
    // Private copies: the callee may change what it is given by reference.
    BYTE data = narrow(ValueToWrite, "ValueToWrite outside 0..255");
    BYTE reg = narrow(RegisterAddress, "RegisterAddress outside 0..255");
    if (BusMedium == 1) {
        selectPrinterPort();
        check(protocol()->PortWrite(chip, &reg, &data));
    } else {
        check(smbus()->PortWrite(chip, reg, data));
    }
}

void ReadRegisterAt(int reg) {
    RegisterAddress = static_cast<int16_t>(reg);
    ReadRegister();
}

void WriteRegisterAt(int reg, int value) {
    RegisterAddress = static_cast<int16_t>(reg);
    ValueToWrite = static_cast<int16_t>(value);
    WriteRegister();
}

}  // namespace LinkNewComPort
