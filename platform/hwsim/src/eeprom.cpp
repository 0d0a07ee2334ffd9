// The serial EEPROM: a two-byte memory address, page writes committed at STOP, sequential reads.
#include "internal.h"

#include <algorithm>

namespace hwsim {

// Behaves as a serial memory driven byte by byte. begin() opens a log entry, the first two
// received bytes set the pointer, later ones queue as writes, and end() commits the queue on a
// STOP. The pointer outlives the transaction, so a read without an address goes on from where the
// last access left it.
Eeprom::Eeprom(std::uint8_t address7) : address7_(address7), memory_(kSize, 0xFF) {}

std::uint8_t Eeprom::address7() const { return address7_; }

std::uint8_t Eeprom::peek(std::uint16_t address) const { return memory_[address % kSize]; }
void Eeprom::poke(std::uint16_t address, std::uint8_t value) { memory_[address % kSize] = value; }

const std::vector<Eeprom::Transaction>& Eeprom::transactions() const { return log_; }
void Eeprom::clearTransactions() { log_.clear(); }

void Eeprom::begin(bool read) {
    Transaction t;
    // The log holds the address byte as it is on the wire: 0x50 becomes 0xA0 for a write and 0xA1
    // for a read.
    t.address = static_cast<std::uint8_t>(address7_ << 1 | (read ? 1 : 0));
    log_.push_back(std::move(t));
    inTransaction_ = true;
    addressBytes_ = read ? 2 : 0;
    pending_.clear();
}

bool Eeprom::receive(std::uint8_t byte) {
    if (inTransaction_) {
        log_.back().bytes.push_back(byte);
        log_.back().acks.push_back(true);
    }
    if (addressBytes_ == 0) {
        // The mask wraps an address beyond the memory, which works as a modulo only while kSize is
        // a power of two.
        pointer_ = static_cast<std::uint16_t>(((byte << 8) | (pointer_ & 0xFF)) & (kSize - 1));
        addressBytes_ = 1;
    } else if (addressBytes_ == 1) {
        pointer_ = static_cast<std::uint16_t>((pointer_ & 0xFF00) | byte);
        addressBytes_ = 2;
    } else {
        // Entries are applied in order at STOP, so when a write wraps round its page the later
        // byte for an address wins.
        pending_.emplace_back(pointer_, byte);
        // A page write wraps inside its page.
        pointer_ = static_cast<std::uint16_t>((pointer_ & ~(kPage - 1)) | ((pointer_ + 1) & (kPage - 1)));
    }
    return true;
}

std::uint8_t Eeprom::transmit() {
    std::uint8_t value = memory_[pointer_];
    pointer_ = static_cast<std::uint16_t>((pointer_ + 1) & (kSize - 1));
    if (inTransaction_) log_.back().bytes.push_back(value);
    return value;
}

void Eeprom::transmitted(bool ack) {
    if (inTransaction_) log_.back().acks.push_back(ack);
}

void Eeprom::end(End how) {
    if (inTransaction_) log_.back().end = how;
    inTransaction_ = false;
    // The write cycle starts only at STOP.
    if (how == End::Stop)
        for (auto [address, value] : pending_) memory_[address] = value;
    // After a repeated START or an abort the queued bytes are dropped here unwritten.
    pending_.clear();
}

}  // namespace hwsim
