// A software bus master that sends exactly the line sequences of the bus library's parallel-port
// master and EEPROM engine, straight into the simulated machine's port.
#pragma once

#include <hwsim/hwsim.h>

#include <cstdint>
#include <vector>

namespace hwsim_test {

// Drives a two-wire bus by writing line levels to a port's data register and sampling the data
// line through the status register one address above. The four level values picked at construction
// carry the polarity; start, stop, acknowledge and byte methods are built from them, and the
// register and EEPROM transactions chain those together. Acknowledges are clocked but not checked,
// so an absent device shows only as 0xFF on a read. With capture set, the same sequences go into a
// vector and the machine is left alone.
class Master {
public:
    Master(std::uint16_t base, bool inverted) : base_(base) {
        if (inverted) {
            // Bit 0 is the clock and bit 1 the data line. Inverted polarity flips both, so each
            // value is 3 minus its plain counterpart: SL is 2 here and 1 below.
            BH = 0, SL = 2, BL = 3, CL = 1;
        } else {
            BH = 3, SL = 1, BL = 0, CL = 2;
        }
    }

    void setMask(std::uint8_t mask) { mask_ = mask; }
    void write(std::uint8_t level) {
        if (capture) {
            capture->push_back(level | mask_);
        } else {
            hwsim::machine().out(base_, level | mask_);
        }
    }
    std::uint8_t status() { return capture ? 0 : hwsim::machine().in(base_ + 1u); }
    // When set, writes are collected here instead of reaching the port.
    std::vector<std::uint8_t>* capture = nullptr;

    void StartBit() { write(BH), write(SL), write(BL); }
    void StopBit() { write(BL), write(SL), write(BH); }
    // SDA is released for the clock pulse, then pulled low before the clock falls. An
    // acknowledging slave already holds it low, so no edge appears; without one, SDA falls while
    // the clock is high, which the bus sees as a START.
    void Ack() { write(CL), write(BH), write(SL), write(BL); }
    void NAck() { write(CL), write(BH), write(CL), write(BL); }
    // The bit rows are the same for both engines (the EEPROM's bit 1 only has fewer delays).
    void WriteData(std::uint8_t data) {
        for (int k = 7; k >= 0; --k) {
            if (data & (1 << k)) {
                write(CL), write(BH), write(CL), write(BL);
            } else {
                write(BL), write(SL), write(BL), write(BL);
            }
        }
    }
    std::uint8_t ReadData() {
        write(BL);
        unsigned result = 0;
        for (int i = 7; i >= 0; --i) {
            write(CL), write(BH);
            std::uint8_t s = status();
            write(CL);
            if ((s & 0x10) == 0x10) result |= 1u << i;
        }
        // Status bit 4 is set while SDA is low, so the bits are collected complemented: 0x41
        // arrives as 0xBE. An undriven line collects 0x00 and returns 0xFF.
        return static_cast<std::uint8_t>(~result);
    }

    void PortWrite(std::uint8_t device, std::uint8_t reg, std::uint8_t data) {
        StartBit();
        WriteData(device), Ack();
        WriteData(reg), Ack();
        WriteData(data), Ack();
        StopBit();
    }
    std::uint8_t PortRead(std::uint8_t device, std::uint8_t reg, bool repeatedStart = false) {
        StartBit();
        WriteData(device), Ack();
        WriteData(reg), Ack();
        if (repeatedStart) {
            // SDA rises while the clock is still low, so no STOP forms before the next START.
            write(CL), write(BH);
        } else {
            StopBit();
        }
        StartBit();
        WriteData(device | 1), Ack();
        std::uint8_t result = ReadData();
        NAck();
        StopBit();
        return result;
    }

    // EEPROM transactions; dev is the 8-bit device address.
    void WriteByte(std::uint8_t dev, std::uint8_t high, std::uint8_t low, std::uint8_t data) {
        StartBit();
        WriteData(dev & 0xFE), Ack();
        WriteData(high), Ack();
        WriteData(low), Ack();
        WriteData(data), Ack();
        StopBit();
    }
    std::uint8_t ReadByte(std::uint8_t dev, std::uint8_t high, std::uint8_t low) {
        StartBit();
        WriteData(dev & 0xFE), Ack();
        WriteData(high), Ack();
        WriteData(low), Ack();
        StopBit();
        StartBit();
        WriteData(dev | 1), Ack();
        std::uint8_t result = ReadData();
        NAck();
        StopBit();
        return result;
    }
    void PageErase(std::uint8_t dev, std::uint8_t command, std::uint8_t high, std::uint8_t low) {
        StartBit();
        WriteData(dev & 0xFE), Ack();
        WriteData(command), Ack();
        WriteData(high), Ack();
        WriteData(low), Ack();
        StopBit();
    }
    void SetEEPROMAddress(std::uint8_t dev, std::uint8_t high, std::uint8_t low) {
        StartBit();
        WriteData(dev & 0xFE), Ack();
        WriteData(0), Ack();
        WriteData(high), Ack();
        WriteData(low), NAck();
        StopBit();
    }

    std::uint8_t BH, SL, BL, CL;

private:
    std::uint16_t base_;
    std::uint8_t mask_ = 0;
};

}  // namespace hwsim_test
