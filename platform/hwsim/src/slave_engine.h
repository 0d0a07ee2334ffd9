// The SMBus slave engine: one device on the evaluation board's lines.
#pragma once

#include "internal.h"

namespace hwsim {

// The bit-level slave in front of one device. It sees only the line levels: bits are sampled on
// SCL rising edges, its own SDA output changes only after SCL falls, START and STOP are SDA edges
// while SCL is high, and it acknowledges only its own address.
//
// The master's acknowledge clock drives SDA low while SCL is still high after the clock. When
// the slave acknowledged, it is itself holding SDA low until SCL falls, so that write changes
// no line and is no START: the transfer goes on with the next byte, as on the real part. Only
// when nobody acknowledged does the line fall, and then every slave sees a START, which is what
// the wires carry.
class SlaveEngine final {
public:
    explicit SlaveEngine(Device* device) : device_(device) {}

    bool holdsSda() const { return low_; }
    bool idle() const { return state_ == State::Idle && !active_; }

    void start();
    void stop() { reset(Device::End::Stop); }
    void abort() { reset(Device::End::Abort); }

    void rise(bool sda);

    void fall();

private:
    enum class State : std::uint8_t { Idle, Address, AddressAck, Receive, ReceiveAck, Transmit, MasterAck, Done };

    void load();
    void finish(Device::End how);
    void reset(Device::End how);

    Device* device_;
    State state_ = State::Idle;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t out_ = 0;
    bool low_ = false;
    bool reading_ = false;
    bool active_ = false;
    bool masterAck_ = false;
};

}  // namespace hwsim
