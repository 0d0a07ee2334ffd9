// The evaluation board: master levels, the wired-AND of SDA, START/STOP and the bus timeout.
#include "board.h"

namespace hwsim {

BoardImpl::BoardImpl(const BoardConfig& config, std::uint8_t data, Nanos now) : config_(config) {
    if (config.chipAddress) {
        chip_ = std::make_unique<Qvm3650>(config.chipAddress >> 1);
        engines_.emplace_back(chip_.get());
    }
    if (config.eeprom) {
        eeprom_ = std::make_unique<Eeprom>(config.eepromAddress >> 1);
        engines_.emplace_back(eeprom_.get());
    }
    masterLevels(data, masterScl_, masterSda_);
    scl_ = masterScl_;
    sda_ = masterSda_;
    lastChange_ = now;
}

bool BoardImpl::slaveHoldsSda() const {
    for (const auto& e : engines_)
        if (e.holdsSda()) return true;
    return false;
}

void BoardImpl::masterLevels(std::uint8_t data, bool& scl, bool& sda) const {
    bool bit0 = data & 1, bit1 = data & 2;
    scl = config_.inverted ? !bit0 : bit0;
    sda = config_.inverted ? !bit1 : bit1;
}

bool BoardImpl::checkTimeout(Nanos now, Nanos timeout) {
    if (now - lastChange_ <= timeout) return false;
    bool busy = false;
    for (const auto& e : engines_) busy = busy || !e.idle();
    if (!busy) return false;
    for (auto& e : engines_) e.abort();
    settle(now);
    return true;
}

void BoardImpl::write(std::uint8_t data, Nanos now) {
    bool scl, sda;
    masterLevels(data, scl, sda);
    bool masterSdaRose = sda && !masterSda_;
    masterScl_ = scl;
    masterSda_ = sda;
    // SCL changes first when both change.
    if (scl != scl_) {
        scl_ = scl;
        lastChange_ = now;
        if (scl) {
            for (auto& e : engines_) e.rise(sda_);
        } else {
            for (auto& e : engines_) e.fall();
        }
    }
    // A STOP from the master resets every slave, even one that holds SDA low (out of step
    // after garbage on the wires): no slave keeps SDA low once the master has sent STOP.
    if (scl_ && masterSdaRose && slaveHoldsSda())
        for (auto& e : engines_) e.stop();
    settle(now);
}

void BoardImpl::settle(Nanos now) {
    for (int guard = 0; guard < 4; ++guard) {
        bool sda = masterSda_ && !slaveHoldsSda();
        if (sda == sda_) return;
        sda_ = sda;
        lastChange_ = now;
        if (scl_) {
            if (sda) {
                for (auto& e : engines_) e.stop();
            } else {
                for (auto& e : engines_) e.start();
            }
        }
    }
}

}  // namespace hwsim
