// The SMBus host controller: its devices and byte-data transfers, logged.
#include "controller.h"

namespace hwsim {

// Transfers run against a map from 7-bit address to device. A byte read or write looks the device
// up, plays the begin, receive, transmit and end calls a bus transaction would cause, and logs the
// result whether or not a device answered. A device is reached only when the caller's base equals
// base_; with any other base the transfer goes unanswered.
std::uint32_t ControllerImpl::queryBase() {
    ++queries_;
    return base_;
}

Qvm3650& ControllerImpl::addChip(std::uint8_t address7) {
    auto chip = std::make_shared<Qvm3650>(address7);
    Qvm3650& ref = *chip;
    devices_[address7] = std::move(chip);
    return ref;
}

void ControllerImpl::addDevice(std::uint8_t address7, std::shared_ptr<Device> device) {
    devices_[address7] = std::move(device);
}

Device* ControllerImpl::device(std::uint8_t address7) {
    auto it = devices_.find(address7);
    return it == devices_.end() ? nullptr : it->second.get();
}

std::uint8_t ControllerImpl::readByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg) {
    Device* d = base == base_ ? device(address7) : nullptr;
    // The value returned when nothing answers. A device may hold 0xFF too, so only the logged
    // answered flag tells the two cases apart.
    std::uint8_t value = 0xFF;
    if (d) {
        d->begin(false);
        d->receive(reg);
        d->end(Device::End::RepeatedStart);
        d->begin(true);
        value = d->transmit();
        d->transmitted(false);
        d->end(Device::End::Stop);
    }
    log({false, base, address7, reg, value, d != nullptr});
    return value;
}

bool ControllerImpl::writeByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg, std::uint8_t value) {
    Device* d = base == base_ ? device(address7) : nullptr;
    if (d) {
        d->begin(false);
        d->receive(reg);
        d->receive(value);
        d->end(Device::End::Stop);
    }
    log({true, base, address7, reg, value, d != nullptr});
    return d != nullptr;
}

void ControllerImpl::clearDevices() {
    devices_.clear();
    transfers_.clear();
    queries_ = 0;
}

void ControllerImpl::log(const Transfer& t) {
    // At the limit the older half goes in one step, so shifting the vector is not paid for on each
    // transfer: 262144 entries become 131072 before the new one is added.
    if (transfers_.size() >= kDefaultTraceLimit)
        transfers_.erase(transfers_.begin(), transfers_.begin() + transfers_.size() / 2);
    transfers_.push_back(t);
}

}  // namespace hwsim
