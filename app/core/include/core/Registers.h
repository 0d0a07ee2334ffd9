// The QVM3650's registers by name, and the bits of them that the program acts on.
#pragma once

#include <cstdint>

namespace QVM3650 {

// ---- Register addresses --------------------------------------------------------------------------
constexpr uint8_t IntTempTripPoint = 0x13;  // internal temperature hardware trip point
constexpr uint8_t ExtTempTripPoint = 0x14;  // external temperature hardware trip point
constexpr uint8_t Test = 0x15;
constexpr uint8_t ChannelMode = 0x16;
constexpr uint8_t IntTempTrip = 0x17;  // internal temperature hardware trip
constexpr uint8_t ExtTempTrip = 0x18;  // external temperature hardware trip
constexpr uint8_t AnalogOutput = 0x19;
constexpr uint8_t Ain1Low = 0x1A;
constexpr uint8_t Ain2Low = 0x1B;

// Measured values.
constexpr uint8_t V2V5 = 0x20;  // +2.5V, or External 2 with the second remote diode on
constexpr uint8_t Vccp1 = 0x21;
constexpr uint8_t Vcc = 0x22;
constexpr uint8_t V5 = 0x23;
constexpr uint8_t V12 = 0x24;
constexpr uint8_t Vccp2 = 0x25;
constexpr uint8_t ExtTemp = 0x26;
constexpr uint8_t IntTemp = 0x27;
constexpr uint8_t Fan1Ain1 = 0x28;  // fan 1 count, or AIN1
constexpr uint8_t Fan2Ain2 = 0x29;  // fan 2 count, or AIN2

// Limits. The +2.5V limits serve External 2, the AIN high limits the fan count limits.
constexpr uint8_t V2V5High = 0x2B;
constexpr uint8_t V2V5Low = 0x2C;
constexpr uint8_t Vccp1High = 0x2D;
constexpr uint8_t Vccp1Low = 0x2E;
constexpr uint8_t VccHigh = 0x2F;
constexpr uint8_t VccLow = 0x30;
constexpr uint8_t V5High = 0x31;
constexpr uint8_t V5Low = 0x32;
constexpr uint8_t V12High = 0x33;
constexpr uint8_t V12Low = 0x34;
constexpr uint8_t Vccp2High = 0x35;
constexpr uint8_t Vccp2Low = 0x36;
constexpr uint8_t ExtTempHigh = 0x37;
constexpr uint8_t ExtTempLow = 0x38;
constexpr uint8_t IntTempHigh = 0x39;
constexpr uint8_t IntTempLow = 0x3A;
constexpr uint8_t Fan1Ain1High = 0x3B;
constexpr uint8_t Fan2Ain2High = 0x3C;

// Identification, configuration and interrupts.
constexpr uint8_t CompanyId = 0x3E;
constexpr uint8_t Revision = 0x3F;
constexpr uint8_t Config1 = 0x40;
constexpr uint8_t IntStatus1 = 0x41;
constexpr uint8_t IntStatus2 = 0x42;
constexpr uint8_t IntMask1 = 0x43;
constexpr uint8_t IntMask2 = 0x44;
constexpr uint8_t ChassisClear = 0x46;
constexpr uint8_t VidFanDivisor = 0x47;  // VID 0-3 and both fan divisors
constexpr uint8_t Vid4 = 0x49;
constexpr uint8_t Config2 = 0x4A;
constexpr uint8_t IntStatusMirror1 = 0x4C;
constexpr uint8_t IntStatusMirror2 = 0x4D;

// ---- Values and bits ---------------------------------------------------------------------------
constexpr uint8_t CompanyIdValue = 0x41;  // what CompanyId reads on a QVM3650

// ChannelMode
constexpr uint8_t Fan1PinIsAin1 = 0x01;
constexpr uint8_t Fan2PinIsAin2 = 0x02;
constexpr uint8_t SecondDiode = 0x04;  // D2 on the 2.5V and Vccp2 pins
constexpr uint8_t VccOn5V = 0x08;      // clear: Vcc on the 3.3 V scale

// IntStatus2 and IntMask2
constexpr uint8_t Int12V = 0x01;
constexpr uint8_t IntVccp2 = 0x02;
constexpr uint8_t IntReserved2 = 0x04;
// IntStatus2 and IntStatusMirror2
constexpr uint8_t IntChassis = 0x10;

// ChassisClear
constexpr uint8_t ClearChassis = 0x80;

// VidFanDivisor and Vid4
constexpr uint8_t Vid0To3 = 0x0F;
constexpr uint8_t Fan1DivisorBits = 0x30;
constexpr uint8_t Fan2DivisorBits = 0xC0;
constexpr uint8_t Vid4Bit = 0x01;

}  // namespace QVM3650
