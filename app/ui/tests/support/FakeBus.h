// A scripted stand-in for the bus library's root and the children the wizard uses: records
// every probe and answers from a script, so that the search can be driven where the simulated
// machine has no such device (a chip answering under both polarities, failing calls).
#pragma once

#include <ZunarCom/ZunarCom.h>
#include <com/ptr.h>

#include <functional>
#include <memory>
#include <vector>

class FakeBus {
public:
    FakeBus();
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    struct Probe {
        int port;
        bool inverted;
        BYTE device;
        BYTE reg;
        bool operator==(const Probe&) const = default;
    };

    // Script.
    std::vector<SHORT> ports{0x378};
    std::function<BYTE(int port, bool inverted, BYTE device)> printerAnswer = [](int, bool, BYTE) { return 0xFF; };
    std::function<BYTE(BYTE device)> smbusAnswer = [](BYTE) { return 0xFF; };
    HRESULT readFailure = S_OK;  // when set, every PortRead fails with it

    // Record and state.
    std::vector<Probe> printerProbes;
    std::vector<Probe> smbusProbes;
    BYTE index = 0;
    VARIANT_BOOL inverted = VARIANT_FALSE;
    BYTE protocolDevice = 0;
    BYTE smbusDevice = 0;
    SHORT portType = -1;
    LONG base = 0x5000;

    // A reference to the root (the objects live as long as the FakeBus).
    com::Ptr<_ZunarComPort> root();

    struct Root;
    struct Printer;
    struct Protocol;
    struct Smbus;

private:
    struct Objects;
    std::shared_ptr<Objects> objects_;
};
