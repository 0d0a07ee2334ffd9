// Creation of the library's objects; each returns the object's default interface with one
// reference held by the caller.
#pragma once

#include <ZunarCom/ZunarCom.h>

namespace bus {

HRESULT CreateZunarComPort(_ZunarComPort** out);
HRESULT CreatePrinterPort(_PrinterPort** out);
HRESULT CreateSMBusProtocall(_SMBusProtocall** out);
HRESULT CreateSMBus(_SMBus** out);
HRESULT CreateEEPROM(_EEPROM** out);
HRESULT CreateDataPort(_DataPort** out);
HRESULT CreateStatusPort(_StatusPort** out);
HRESULT CreateControlPort(_ControlPort** out);
HRESULT CreateUSB(_USB** out);

}  // namespace bus
