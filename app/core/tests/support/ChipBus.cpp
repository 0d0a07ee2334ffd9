#include "ChipBus.h"

#include "core/Declarations.h"
#include "core/LinkNewComPort.h"

#include <stdexcept>

namespace chipbus {

namespace {
void check(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
}

com::Ptr<_SMBusProtocall> protocol() {
    com::Ptr<_PrinterPort> printer;
    check(LinkNewComPort::Root()->get_PrinterPort(printer.put()));
    com::Ptr<_SMBusProtocall> smb;
    check(printer->get_SMBusProtocall(smb.put()));
    return smb;
}
}  // namespace

int16_t selectedPort() {
    SHORT v = 0;
    check(protocol()->get_PortAddress(&v));
    return v;
}

void resetMachine() {
    hwsim::machine().reset();
    boardChip().setLive(false);
    motherboardChip().setLive(false);
    Declarations::Reset();
    // The wizard's Finish: the board's data lines are inverted.
    com::Ptr<_SMBusProtocall> smb = protocol();
    check(smb->put_PortAddress(PortBase));
    check(smb->put_DataInverted(VARIANT_TRUE));
    selectBoard();
    port().clearTrace();
    smbus().clearTransfers();
}

void selectBoard() {
    Declarations::BusMedium = 1;
    Declarations::PrinterPortAddress = PortBase;
    Declarations::ChipAddress = BoardChip;
}

void selectMotherboard() {
    Declarations::BusMedium = 0;
    Declarations::ChipAddress = MotherboardChip;
}

hwsim::Qvm3650& boardChip() {
    auto* c = hwsim::machine().chipOnPort(PortBase);
    if (!c) throw std::logic_error("no chip on the board");
    return *c;
}

hwsim::Qvm3650& motherboardChip() {
    auto* c = hwsim::machine().chipOnSmbus(MotherboardChip);
    if (!c) throw std::logic_error("no chip on the SMBus");
    return *c;
}

hwsim::Port& port() { return *hwsim::machine().findPort(PortBase); }
hwsim::SmbusController& smbus() { return hwsim::machine().smbus(); }
hwsim::Qvm3650& chip() { return Declarations::BusMedium == 1 ? boardChip() : motherboardChip(); }

}  // namespace chipbus
