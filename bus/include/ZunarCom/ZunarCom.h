// Type library ZunarCom of the bus access library ZunarCOMPort01: the classes' identifiers and
// their default dual interfaces. Members are in slot order after the seven IDispatch slots.
#pragma once

#include <com/com.h>

// Declares the binary contract between the bus library and its clients: identifiers to create and
// query the objects, and abstract interfaces to call them through. A client creates the root
// object, asks it for a port object, and asks that for the protocol object that does register
// reads and writes. Results come back through the last pointer argument, while the HRESULT tells
// success or failure. Since calls go by slot number, inserting, removing or reordering a member
// breaks clients already compiled.
struct _ZunarComPort;
struct _PrinterPort;
struct _SMBusProtocall;
struct _SMBus;
struct _EEPROM;
struct _DataPort;
struct _StatusPort;
struct _ControlPort;
struct _USB;

// Type library {C0363C8F-B647-11D4-AB6C-00C04F7E5BFB}, version 2.1.
inline constexpr GUID LIBID_ZunarCom = {0xC0363C8F, 0xB647, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
// Type library lookup goes by LIBID together with the version, so these two numbers have to agree
// with the registered library.
inline constexpr WORD ZunarCom_MajorVersion = 2;
inline constexpr WORD ZunarCom_MinorVersion = 1;

// The CLSID names the class to create and the IID the interface wanted from it; CoCreateInstance
// takes both. Here they differ only in the last digit of the first field, BEE against BED, so they
// are easily swapped.
inline constexpr CLSID CLSID_ZunarComPort = {
    0x88F74BEE, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__ZunarComPort = {0x88F74BED, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr CLSID CLSID_PrinterPort = {
    0x88F74BEC, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
// This IID and those of _SMBusProtocall, _SMBus and _EEPROM differ from one another only in the
// first field, 1E91AE22 to 1E91AE25. They do not follow the pattern of their CLSIDs.
inline constexpr IID IID__PrinterPort = {0x1E91AE24, 0x4558, 0x11D5, {0xB9, 0x4C, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}};
inline constexpr CLSID CLSID_SMBusProtocall = {
    0x88F74BEA, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__SMBusProtocall = {
    0x1E91AE23, 0x4558, 0x11D5, {0xB9, 0x4C, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}};
inline constexpr CLSID CLSID_SMBus = {0x88F74BDE, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__SMBus = {0x1E91AE25, 0x4558, 0x11D5, {0xB9, 0x4C, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}};
inline constexpr CLSID CLSID_EEPROM = {0x88F74BE2, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__EEPROM = {0x1E91AE22, 0x4558, 0x11D5, {0xB9, 0x4C, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}};
inline constexpr CLSID CLSID_DataPort = {0x88F74BE4, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__DataPort = {0x88F74BE3, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr CLSID CLSID_StatusPort = {
    0x88F74BE6, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__StatusPort = {0x88F74BE5, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr CLSID CLSID_ControlPort = {
    0x88F74BE8, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__ControlPort = {0x88F74BE7, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr CLSID CLSID_USB = {0x88F74BE0, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};
inline constexpr IID IID__USB = {0x88F74BDF, 0xB96F, 0x11D4, {0xAB, 0x6C, 0x00, 0xC0, 0x4F, 0x7E, 0x5B, 0xFB}};

// IDispatch takes slots 0 to 6, so get_PrinterPort is slot 7. By COM rules, an interface pointer
// obtained from a get_ member carries a reference that the caller must release. Object properties
// are set with putref_, plain values with put_.
struct _ZunarComPort : IDispatch {
    virtual HRESULT get_PrinterPort(_PrinterPort** value) = 0;
    virtual HRESULT putref_PrinterPort(_PrinterPort* value) = 0;
    virtual HRESULT get_USB(_USB** value) = 0;
    virtual HRESULT putref_USB(_USB* value) = 0;
    virtual HRESULT get_SMBus(_SMBus** value) = 0;
    virtual HRESULT putref_SMBus(_SMBus* value) = 0;
    virtual HRESULT put_PortType(SHORT value) = 0;
    virtual HRESULT get_PortType(SHORT* value) = 0;
};

// A port can be chosen by address or by index. The count of detected ports has a getter only.
struct _PrinterPort : IDispatch {
    virtual HRESULT get_EEPROM(_EEPROM** value) = 0;
    virtual HRESULT putref_EEPROM(_EEPROM* value) = 0;
    virtual HRESULT put_DeviceAddress(BYTE value) = 0;
    virtual HRESULT get_DeviceAddress(BYTE* value) = 0;
    virtual HRESULT put_DataInverted(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DataInverted(VARIANT_BOOL* value) = 0;
    // SHORT is signed: 0x378 passes as 888, but an address above 0x7FFF becomes negative, such as
    // 0xEC00 as -5120. Widen it through an unsigned 16-bit type to get the address back.
    virtual HRESULT put_PortAddress(SHORT value) = 0;
    virtual HRESULT get_PortAddress(SHORT* value) = 0;
    virtual HRESULT get_SMBusProtocall(_SMBusProtocall** value) = 0;
    virtual HRESULT putref_SMBusProtocall(_SMBusProtocall* value) = 0;
    virtual HRESULT get_DataPort(_DataPort** value) = 0;
    virtual HRESULT putref_DataPort(_DataPort* value) = 0;
    virtual HRESULT get_StatusPort(_StatusPort** value) = 0;
    virtual HRESULT putref_StatusPort(_StatusPort* value) = 0;
    virtual HRESULT get_ControlPort(_ControlPort** value) = 0;
    virtual HRESULT putref_ControlPort(_ControlPort* value) = 0;
    virtual HRESULT get_PrinterPortsDetected(BYTE* value) = 0;
    virtual HRESULT put_PortAddressIndex(BYTE value) = 0;
    virtual HRESULT get_PortAddressIndex(BYTE* value) = 0;
};

// Offers whole register transfers, PortRead and PortWrite, next to the single steps they can be
// built from: start, stop, acknowledge and byte transfers. The settings are properties of the
// object, so they stay in force from one call to the next.
struct _SMBusProtocall : IDispatch {
    virtual HRESULT put_Delay(float value) = 0;
    virtual HRESULT get_Delay(float* value) = 0;
    virtual HRESULT put_RepeatedStart(VARIANT_BOOL value) = 0;
    virtual HRESULT get_RepeatedStart(VARIANT_BOOL* value) = 0;
    virtual HRESULT Portin(SHORT CurrentPortAddress, BYTE* result) = 0;
    virtual HRESULT Portout(SHORT CurrentPortAddress, BYTE Value) = 0;
    virtual HRESULT put_AddressPointer(BYTE value) = 0;
    virtual HRESULT get_AddressPointer(BYTE* value) = 0;
    virtual HRESULT put_BitsToStayHigh(BYTE value) = 0;
    virtual HRESULT get_BitsToStayHigh(BYTE* value) = 0;
    virtual HRESULT put_TotalSpeed(SHORT value) = 0;
    virtual HRESULT get_TotalSpeed(SHORT* value) = 0;
    virtual HRESULT put_ThereWasNoAck(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ThereWasNoAck(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_PortAddress(SHORT value) = 0;
    virtual HRESULT get_PortAddress(SHORT* value) = 0;
    virtual HRESULT put_DeviceAddress(BYTE value) = 0;
    virtual HRESULT get_DeviceAddress(BYTE* value) = 0;
    virtual HRESULT put_DataInverted(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DataInverted(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_CheckForAck(VARIANT_BOOL value) = 0;
    virtual HRESULT get_CheckForAck(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_OrBits(BYTE value) = 0;
    virtual HRESULT get_OrBits(BYTE* value) = 0;
    virtual HRESULT Ack() = 0;
    virtual HRESULT PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) = 0;
    virtual HRESULT NAck() = 0;
    // Unlike PortRead, this takes the register and the data by pointer, so a caller needs
    // variables for them and cannot pass constants directly.
    virtual HRESULT PortWrite(BYTE DeviceAddress, BYTE* AddressPointer, BYTE* Data) = 0;
    virtual HRESULT PreStart() = 0;
    virtual HRESULT ReadData(BYTE* result) = 0;
    virtual HRESULT StartBit() = 0;
    virtual HRESULT StopBit() = 0;
    virtual HRESULT WriteData(BYTE* Data) = 0;
    virtual HRESULT Detect(SHORT port, SHORT* result) = 0;
    virtual HRESULT put_RelativeDelayOn(VARIANT_BOOL value) = 0;
    virtual HRESULT get_RelativeDelayOn(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_FrameDelay(float value) = 0;
    virtual HRESULT get_FrameDelay(float* value) = 0;
};

// PortWrite takes plain values here and comes before PortRead, in slots 7 and 8. The same names in
// _SMBusProtocall have other slots, so a pointer to one interface cannot stand in for the other.
struct _SMBus : IDispatch {
    virtual HRESULT PortWrite(BYTE DeviceAddress, BYTE AddressPointer, BYTE Value) = 0;
    virtual HRESULT PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) = 0;
    // LONG holds any 16-bit I/O address without turning it negative, unlike the SHORT addresses of
    // the other interfaces.
    virtual HRESULT put_SMBusBaseAddress(LONG value) = 0;
    virtual HRESULT get_SMBusBaseAddress(LONG* value) = 0;
    virtual HRESULT put_DeviceAddress(BYTE value) = 0;
    virtual HRESULT get_DeviceAddress(BYTE* value) = 0;
    virtual HRESULT put_FrameDelay(float value) = 0;
    virtual HRESULT get_FrameDelay(float* value) = 0;
};

// Memory addresses are passed as two bytes, high byte first: 0x0123 goes in as 0x01, 0x23.
struct _EEPROM : IDispatch {
    virtual HRESULT SetAddress(BYTE HighByte, BYTE LowByte) = 0;
    // The caller owns the returned VARIANT and has to free it with VariantClear.
    virtual HRESULT BlockRead(BYTE HighByte, BYTE LowByte, VARIANT* result) = 0;
    virtual HRESULT BlockWrite(BYTE HighByte, BYTE LowByte, BYTE* ByteCount, VARIANT* Data) = 0;
    virtual HRESULT ReadByte(BYTE HighByte, BYTE LowByte, BYTE* result) = 0;
    virtual HRESULT WriteByte(BYTE HighByte, BYTE LowByte, BYTE Data) = 0;
    // VARIANT_TRUE is -1, not 1, so test the result against VARIANT_FALSE.
    virtual HRESULT PageErase(BYTE CommandByte, BYTE HighByte, BYTE LowByte, VARIANT_BOOL* result) = 0;
    virtual HRESULT put_DeviceAddress(BYTE value) = 0;
    virtual HRESULT get_DeviceAddress(BYTE* value) = 0;
    virtual HRESULT SetEEPROMAddress(BYTE HighByte, BYTE LowByte) = 0;
    // Port values are SHORT here but BYTE in _SMBusProtocall, so the two result pointers are not
    // interchangeable.
    virtual HRESULT Portin(SHORT CurrentPortAddress, SHORT* result) = 0;
    virtual HRESULT Portout(SHORT CurrentPortAddress, SHORT Value) = 0;
    virtual HRESULT put_DataInverted(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DataInverted(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_FrameDelay(float value) = 0;
    virtual HRESULT get_FrameDelay(float* value) = 0;
    // A whole number here, where _SMBusProtocall takes a float; a fraction is lost on the way in.
    virtual HRESULT put_Delay(SHORT value) = 0;
    virtual HRESULT get_Delay(SHORT* value) = 0;
    virtual HRESULT put_RelativeDelayOn(VARIANT_BOOL value) = 0;
    virtual HRESULT get_RelativeDelayOn(VARIANT_BOOL* value) = 0;
};

// The EEPROM pair comes first, which puts put_Value in slot 9; in _StatusPort and _ControlPort it
// is slot 7.
struct _DataPort : IDispatch {
    virtual HRESULT get_EEPROM(_EEPROM** value) = 0;
    virtual HRESULT putref_EEPROM(_EEPROM* value) = 0;
    virtual HRESULT put_Value(BYTE value) = 0;
    virtual HRESULT get_Value(BYTE* value) = 0;
};

struct _StatusPort : IDispatch {
    virtual HRESULT put_Value(BYTE value) = 0;
    virtual HRESULT get_Value(BYTE* value) = 0;
};

// Laid out exactly like _StatusPort, so only the IID tells the two apart.
struct _ControlPort : IDispatch {
    virtual HRESULT put_Value(BYTE value) = 0;
    virtual HRESULT get_Value(BYTE* value) = 0;
};

// Neither call returns a value, so the HRESULT is the only sign of failure.
struct _USB : IDispatch {
    virtual HRESULT OpenUSBPort() = 0;
    virtual HRESULT CloseUSBPort() = 0;
};
