// The bit-level SMBus slave: line edges in, device calls out.
#include "slave_engine.h"

namespace hwsim {

// Turns line edges into device calls. A START opens the address byte; rising clocks sample or
// count bits, and falling clocks act on whole bytes and set low_, the slave's hold on SDA. After a
// matching address the states alternate between Receive and ReceiveAck, or Transmit and MasterAck.
// The active_ flag pairs a device's begin() with one end().
void SlaveEngine::start() {
    finish(Device::End::RepeatedStart);
    state_ = State::Address;
    bits_ = 0;
    shift_ = 0;
    low_ = false;
}

void SlaveEngine::rise(bool sda) {
    switch (state_) {
    case State::Address:
    case State::Receive:
        if (bits_ < 8) {
            shift_ = static_cast<std::uint8_t>(shift_ << 1 | (sda ? 1 : 0));
            ++bits_;
        } else {
            reset(Device::End::Abort);  // a 9th clock nobody acknowledges
        }
        break;
    case State::Transmit: ++bits_; break;
    // An acknowledge is SDA low, sampled while the clock is high.
    case State::MasterAck: masterAck_ = !sda; break;
    default: break;
    }
}

void SlaveEngine::fall() {
    switch (state_) {
    case State::Address:
        // The fall that completes the START comes with bits_ at 0 and does nothing.
        if (bits_ == 8) {
            // The address is in the upper seven bits: 0x5D is a read from 0x2E.
            if ((shift_ >> 1) == device_->address7()) {
                reading_ = shift_ & 1;
                active_ = true;
                device_->begin(reading_);
                low_ = true;
                state_ = State::AddressAck;
            } else {
                state_ = State::Idle;  // not us: wait for the next START
            }
        }
        break;
    case State::Receive:
        if (bits_ == 8) {
            if (device_->receive(shift_)) {
                low_ = true;
                state_ = State::ReceiveAck;
            } else {
                // SDA stays released, so the master sees no acknowledge. active_ stays set, so the
                // STOP still reaches the device.
                state_ = State::Done;
            }
        }
        break;
    case State::AddressAck:
        low_ = false;
        if (reading_) {
            load();
        } else {
            state_ = State::Receive;
            bits_ = 0;
            shift_ = 0;
        }
        break;
    case State::ReceiveAck:
        low_ = false;
        state_ = State::Receive;
        bits_ = 0;
        shift_ = 0;
        break;
    case State::Transmit:
        if (bits_ >= 8) {
            low_ = false;  // the master's acknowledge bit
            state_ = State::MasterAck;
        } else {
            // bits_ counts the bits already clocked: after one, bit 6 goes out. A 0 bit holds the
            // line low.
            low_ = !((out_ >> (7 - bits_)) & 1);
        }
        break;
    case State::MasterAck:
        // The device learns of the acknowledge before load() asks it for another byte.
        device_->transmitted(masterAck_);
        if (masterAck_) {
            load();
        } else {
            state_ = State::Done;
        }
        break;
    default: break;
    }
}

void SlaveEngine::load() {
    out_ = device_->transmit();
    bits_ = 0;
    // The top bit has to be on the line at this fall, ahead of the first rising clock.
    low_ = !(out_ & 0x80);
    masterAck_ = false;
    state_ = State::Transmit;
}

void SlaveEngine::finish(Device::End how) {
    if (active_) device_->end(how);
    active_ = false;
}

void SlaveEngine::reset(Device::End how) {
    finish(how);
    state_ = State::Idle;
    low_ = false;
}

}  // namespace hwsim
