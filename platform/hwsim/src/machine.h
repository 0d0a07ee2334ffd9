// The machine: its ports, the SMBus controller, time and the VCD writer.
#pragma once

#include "controller.h"
#include "port.h"
#include "vcd.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hwsim {

class MachineImpl final : public Machine {
public:
    MachineImpl();

    void reset() override;

    void clear() override;

    std::size_t portCount() const override { return ports_.size(); }
    Port& port(std::size_t index) override { return *ports_.at(index); }
    Port* findPort(std::uint16_t base) override;
    Port& addPort(std::uint16_t base) override;
    void removePort(std::uint16_t base) override;

    void out(std::uint32_t address, std::uint8_t value) override;
    std::uint8_t in(std::uint32_t address) override;

    SmbusController& smbus() override { return controller_; }

    Qvm3650* chipOnPort(std::uint16_t base) override;
    Qvm3650* chipOnSmbus(std::uint8_t address7) override { return controller_.chip(address7); }

    Nanos now() const override { return std::max(lastTick_, clockNow()); }
    void advance(Nanos delta) override;
    void setRealTime(bool on) override;
    bool realTime() const override { return realTime_; }
    void setBusTimeout(Nanos timeout) override { busTimeout_ = timeout; }
    Nanos busTimeout() const override { return busTimeout_; }

    bool startVcd(const std::string& path) override;
    void stopVcd() override { vcd_.close(now()); }
    void flushVcd() override { vcd_.flush(); }
    Port* portAt(std::uint32_t address, unsigned& offset) override { return route(address, offset); }

    // The bus time of the next port access. On real time it is the clock's (a little later than
    // the access before): simulated accesses are quicker than 1 us, and time running ahead of the
    // clock would stop the chip measuring until the clock caught up. With the clock stopped each
    // access takes 1 us.
    Nanos tick();
    VcdWriter& vcd() { return vcd_; }

private:
    Nanos clockNow() const;

    PortImpl* route(std::uint32_t address, unsigned& offset);
    void forgetRoute();

    std::vector<std::unique_ptr<PortImpl>> ports_;
    PortImpl* lastPort_ = nullptr;
    ControllerImpl controller_;
    Nanos wall0_ = 0;
    Nanos offset_ = 0;
    Nanos lastTick_ = 0;
    bool realTime_ = true;
    Nanos busTimeout_ = 35 * kMillisecond;
    VcdWriter vcd_;
};

}  // namespace hwsim
