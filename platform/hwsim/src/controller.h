// The motherboard SMBus host controller.
#pragma once

#include "internal.h"

#include <map>
#include <memory>
#include <vector>

namespace hwsim {

// Keeps the state behind the SMBus interface: the base address, the devices by 7-bit address, the
// transfer log and the number of base queries. Byte transfers and chip() both go through device(),
// so adding or removing a map entry takes effect on the next call.
class ControllerImpl final : public SmbusController {
public:
    std::uint32_t base() const override { return base_; }
    void setBase(std::uint32_t base) override { base_ = base; }
    std::uint32_t queryBase() override;
    int baseQueries() const override { return queries_; }

    Qvm3650& addChip(std::uint8_t address7) override;
    void addDevice(std::uint8_t address7, std::shared_ptr<Device> device) override;
    void removeDevice(std::uint8_t address7) override { devices_.erase(address7); }
    Device* device(std::uint8_t address7) override;
    // Null both when nothing sits at the address and when the device there is of another type.
    Qvm3650* chip(std::uint8_t address7) override { return dynamic_cast<Qvm3650*>(device(address7)); }

    std::uint8_t readByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg) override;
    bool writeByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg, std::uint8_t value) override;
    const std::vector<Transfer>& transfers() const override { return transfers_; }
    void clearTransfers() override { transfers_.clear(); }

    // Also empties the log and the query count, but leaves base_ alone; MachineImpl::reset() sets
    // that separately.
    void clearDevices();

private:
    void log(const Transfer& t);

    std::uint32_t base_ = 0x5000;
    std::map<std::uint8_t, std::shared_ptr<Device>> devices_;
    std::vector<Transfer> transfers_;
    int queries_ = 0;
};

}  // namespace hwsim
