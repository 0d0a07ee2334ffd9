// The program's one bus-library object and the two register routines over the shared register
// context and bus selection (Declarations).
#pragma once

#include <com/com.h>
#include <com/ptr.h>
#include <ZunarCom/ZunarCom.h>

#include <stdexcept>

// A failure status of a bus-library call, or a register context value outside 0..255.
class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT hr, const char* what = "bus library call failed");
    HRESULT hr() const { return hr_; }

private:
    HRESULT hr_;
};

namespace LinkNewComPort {

// Empty until first use; then the one root object, kept until the program ends.
extern com::Ptr<_ZunarComPort>& ComPort;

// Creates the root when ComPort holds none (throws ComError on failure) and returns it.
_ZunarComPort* Root();

// Reads register RegisterAddress of the chip at ChipAddress on BusMedium into ValueRead.
void ReadRegister();
// Writes ValueToWrite to register RegisterAddress of the chip at ChipAddress on BusMedium.
void WriteRegister();

// RegisterAddress := reg, then ReadRegister: the byte lands in ValueRead.
void ReadRegisterAt(int reg);
// RegisterAddress := reg, ValueToWrite := value, then WriteRegister. A value that is no byte
// is refused by WriteRegister, not cut down to one.
void WriteRegisterAt(int reg, int value);

}  // namespace LinkNewComPort
